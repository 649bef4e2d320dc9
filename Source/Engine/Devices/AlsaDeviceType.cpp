/*
 * Builds this type's device list and turns chosen names into AlsaDevice objects. A scan fills four
 * lists kept index-aligned, names and PCM ids for each direction, from the system's PCM hints,
 * then adds "default" and "pulse" when unlisted and they open, moves both to the front and numbers
 * duplicate names. The list is kept until forgetScan clears the flag. createDevice maps names back
 * to ids through getPcmId, and ALSA's error printing stays silenced while the type exists.
 */
#include "Engine/Devices/AlsaDeviceType.h"

#include "Engine/Devices/AlsaDevice.h"
#include "Engine/Devices/AlsaPcm.h"

#include <alsa/asoundlib.h>

namespace corvane
{
namespace
{
// ALSA prints its complaints about absent plug-ins (pulse, jack) to stderr;
// failures reach the user through the texts we return instead.
void quietAlsaErrors (const char*, int, const char*, int, const char*, ...) {}

juce::String hint (const void* h, const char* field)
{
    // The hint comes back as a heap copy that the caller owns, so it is freed once converted.
    char* text = snd_device_name_get_hint (h, field);
    const auto s = juce::String::fromUTF8 (text);
    ::free (text);
    return s;
}
} // namespace

AlsaDeviceType::AlsaDeviceType() : juce::AudioIODeviceType ("ALSA") { snd_lib_error_set_handler (&quietAlsaErrors); }

AlsaDeviceType::~AlsaDeviceType() { snd_lib_error_set_handler (nullptr); }

void AlsaDeviceType::scanForDevices()
{
    if (hasScanned)
        return;
    hasScanned = true;
    inputNames.clear();
    outputNames.clear();
    inputIds.clear();
    outputIds.clear();

    addHintedPcms();

    // Not every configuration lists these two, but they are what most users want.
    if (! outputIds.contains ("default"))
        addIfItOpens ("default", "Default ALSA Output", "Default ALSA Input");
    if (! outputIds.contains ("pulse"))
        addIfItOpens ("pulse", "Pulseaudio output", "Pulseaudio input");

    // Order matters: "default" moved last ends up first, e.g. ids [hw:0, pulse, default] become
    // [pulse, hw:0, default] and then [default, pulse, hw:0].
    putFirst ("pulse");
    putFirst ("default");

    // Unique names let getPcmId's indexOf find each entry; the id lists are untouched, so
    // alignment holds.
    inputNames.appendNumbersToDuplicates (false, true);
    outputNames.appendNumbersToDuplicates (false, true);
}

void AlsaDeviceType::addHintedPcms()
{
    void** hints = nullptr;
    // Card -1 asks for every card's hints. On failure the lists stay empty here, but the "default"
    // and "pulse" fallbacks are still tried.
    if (snd_device_name_hint (-1, "pcm", &hints) != 0 || hints == nullptr)
        return;

    for (void** h = hints; *h != nullptr; ++h)
    {
        const auto id = hint (*h, "NAME");
        const auto description = hint (*h, "DESC");
        const auto ioid = hint (*h, "IOID");

        // The card-specific aliases of what is listed anyway, and the PCM that swallows everything.
        if (id.isEmpty() || id.startsWith ("default:") || id.startsWith ("sysdefault:") || id.startsWith ("plughw:")
            || id == "null")
            continue;

        const auto name = description.isNotEmpty() ? description.replace ("\n", "; ") : id;
        // dmix only plays and dsnoop only records, whatever their hints say.
        const bool isInput = ioid != "Output" && ! id.startsWith ("dmix");
        const bool isOutput = ioid != "Input" && ! id.startsWith ("dsnoop");
        if (isInput)
        {
            inputNames.add (name);
            inputIds.add (id);
        }
        if (isOutput)
        {
            outputNames.add (name);
            outputIds.add (id);
        }
    }
    snd_device_name_free_hint (hints);
}

void AlsaDeviceType::addIfItOpens (const juce::String& id, const juce::String& outputName, const juce::String& inputName)
{
    const auto out = AlsaPcm::probe (id, false);
    const auto in = AlsaPcm::probe (id, true);
    // A PCM that reports no sample rate in either direction is taken as one that does not open,
    // and is left out.
    if (out.sampleRates.isEmpty() && in.sampleRates.isEmpty())
        return;
    if (in.maxChannels > 0)
    {
        inputNames.add (inputName);
        inputIds.add (id);
    }
    if (out.maxChannels > 0)
    {
        outputNames.add (outputName);
        outputIds.add (id);
    }
}

void AlsaDeviceType::putFirst (const juce::String& id)
{
    for (auto* list : { &inputIds, &outputIds })
    {
        // Names move with their ids so both lists keep the same index; an id at index 0, or absent
        // (-1), is left where it is.
        auto& names = list == &inputIds ? inputNames : outputNames;
        const int index = list->indexOf (id);
        if (index > 0)
        {
            list->move (index, 0);
            names.move (index, 0);
        }
    }
}

juce::StringArray AlsaDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputNames : outputNames;
}

int AlsaDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    // With no "default" entry indexOf gives -1, clamped to 0: the first listed device.
    return juce::jmax (0, (forInput ? inputIds : outputIds).indexOf ("default"));
}

int AlsaDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (auto* d = dynamic_cast<AlsaDevice*> (device))
        return asInput ? inputIds.indexOf (d->inputId) : outputIds.indexOf (d->outputId);
    return -1;
}

juce::String AlsaDeviceType::getPcmId (const juce::String& deviceName, bool input) const
{
    const int index = (input ? inputNames : outputNames).indexOf (deviceName);
    return index >= 0 ? (input ? inputIds : outputIds)[index] : juce::String();
}

juce::AudioIODevice* AlsaDeviceType::createDevice (const juce::String& outputDeviceName,
                                                   const juce::String& inputDeviceName)
{
    const auto inId = getPcmId (inputDeviceName, true);
    const auto outId = getPcmId (outputDeviceName, false);
    if (inId.isEmpty() && outId.isEmpty())
        return nullptr;
    // The device takes the output's name when there is an output, else the input's.
    return new AlsaDevice (outId.isNotEmpty() ? outputDeviceName : inputDeviceName, getTypeName(), inId, outId);
}
} // namespace corvane
