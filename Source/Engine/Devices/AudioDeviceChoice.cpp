/*
 * Keeps the user's audio device choice apart from the juce::AudioDeviceManager and drives the
 * manager to open it, or default devices in its place. openAtStart and reopen both go through
 * openChosen. openChosen opens the chosen type's devices through selectType, scan and apply, and
 * on failure calls fallBack, which walks typesToTry with openFirstDefaults. Panel changes pass
 * through chooseDevices, changeChannels and changeTiming to applyToChosen or applyToFallback, and
 * both end in apply. The error strings, failedDevice and failedDefaults gathered along the way
 * feed describeOpening and logOpening, while createStateXml writes the chosen setup with the
 * attribute names savedSetup reads.
 */
#include "Engine/Devices/AudioDeviceChoice.h"

#include "Engine/Devices/AlsaDevice.h"
#include "Engine/Devices/AlsaDeviceType.h"
#include "Engine/Devices/JackDeviceType.h"

#include <optional>
#include <tuple>

namespace corvane
{
namespace
{
using Setup = AudioDeviceChoice::Setup;

// True when either direction names a device; a setup with both names empty means nothing was
// chosen, so openChosen takes the defaults as the choice.
bool namesDevices (const Setup& setup)
{
    return setup.inputDeviceName.isNotEmpty() || setup.outputDeviceName.isNotEmpty();
}

// Compares names only, ignoring rate, buffer size and channels, so defaults that equal the chosen
// names are skipped whatever their settings.
bool sameDevices (const Setup& a, const Setup& b)
{
    return a.inputDeviceName == b.inputDeviceName && a.outputDeviceName == b.outputDeviceName;
}

/** The setup a saved state asks for, read as the device manager reads it. */
Setup savedSetup (const juce::XmlElement& state, Setup setup)
{
    // A single audioDeviceName attribute, when present, names both directions and wins over the
    // separate input and output attributes.
    const auto both = state.getStringAttribute ("audioDeviceName");
    setup.inputDeviceName = both.isNotEmpty() ? both : state.getStringAttribute ("audioInputDeviceName");
    setup.outputDeviceName = both.isNotEmpty() ? both : state.getStringAttribute ("audioOutputDeviceName");
    // A rate or buffer size missing from the state keeps the value already in `setup`, which is
    // the preferred one.
    setup.bufferSize = state.getIntAttribute ("audioDeviceBufferSize", setup.bufferSize);
    setup.sampleRate = state.getDoubleAttribute ("audioDeviceRate", setup.sampleRate);
    // With no channel attribute, "11" parsed in base 2 sets channels 0 and 1; the use-default
    // flags below then mark them as defaults rather than a saved pick.
    setup.inputChannels.parseString (state.getStringAttribute ("audioDeviceInChans", "11"), 2);
    setup.outputChannels.parseString (state.getStringAttribute ("audioDeviceOutChans", "11"), 2);
    setup.useDefaultInputChannels = ! state.hasAttribute ("audioDeviceInChans");
    setup.useDefaultOutputChannels = ! state.hasAttribute ("audioDeviceOutChans");
    return setup;
}

// Asks for input (true) and output (false) names; a type listing devices in either direction
// counts.
bool listsDevices (const juce::AudioIODeviceType& type)
{
    return ! type.getDeviceNames (true).isEmpty() || ! type.getDeviceNames (false).isEmpty();
}

// The name shown for a setup: the output device, or the input one for an input-only setup; empty
// when neither is named.
juce::String deviceName (const Setup& setup)
{
    return setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : setup.inputDeviceName;
}
} // namespace

// The manager is held by reference, so it must outlive this object.
AudioDeviceChoice::AudioDeviceChoice (juce::AudioDeviceManager& m, LogWriter l) : manager (m), log (std::move (l)) {}

//==============================================================================
juce::String AudioDeviceChoice::openAtStart (const juce::XmlElement* savedState, const Setup& preferred)
{
    // Only an element tagged DEVICESETUP counts as a saved state; any other element is treated
    // like null and is not kept in loadedState.
    const bool stateSaved = savedState != nullptr && savedState->hasTagName ("DEVICESETUP");
    if (stateSaved)
        loadedState = std::make_unique<juce::XmlElement> (*savedState);
    stateAsLoaded = stateSaved;
    // Saved attributes override `preferred` field by field, so attributes missing from the state
    // fall back to the preferred settings.
    chosen.setup = stateSaved ? savedSetup (*savedState, preferred) : preferred;
    // Preferred settings that already name devices also count as an explicit choice, which
    // createStateXml then writes out.
    chosenExplicitly = namesDevices (chosen.setup);

    // A saved type this machine lacks (a state from another system) becomes
    // the type that lists the saved devices; with no type saved, the first
    // that lists any device, as the manager would pick.
    const auto& types = manager.getAvailableDeviceTypes();
    const auto savedType = stateSaved ? savedState->getStringAttribute ("deviceType") : juce::String();
    // Gives the name of the first type, in the manager's order, that satisfies `wanted`, or an
    // empty name when none does.
    const auto typeWhere = [&types] (auto&& wanted) {
        for (auto* type : types)
            if (wanted (*type))
                return type->getTypeName();
        return juce::String();
    };
    chosen.type = typeWhere ([&savedType] (auto& t) { return t.getTypeName() == savedType; });
    // Example: a state saved with type "ALSA" on a machine whose types do not include it finds no
    // type by name; if the JACK type lists the saved output, JACK becomes the chosen type.
    if (chosen.type.isEmpty() && chosenExplicitly)
        chosen.type = typeWhere ([this] (auto& t) {
            return t.getDeviceNames (true).contains (chosen.setup.inputDeviceName)
                   || t.getDeviceNames (false).contains (chosen.setup.outputDeviceName);
        });
    if (chosen.type.isEmpty())
        chosen.type = typeWhere (listsDevices);
    // As a last resort the first type is taken even though it lists nothing; with no types at all
    // chosen.type stays empty and selectType later returns null.
    if (chosen.type.isEmpty() && ! types.isEmpty())
        chosen.type = types.getFirst()->getTypeName();

    // The manager has just listed every type's devices.
    return openChosen (false);
}

// A reset scans each type again, since cards may have been plugged in or servers started since the
// last listing.
juce::String AudioDeviceChoice::reopen() { return openChosen (true); }

juce::String AudioDeviceChoice::openChosen (bool scanAgain)
{
    // Everything describing the last attempt is cleared first, so describeOpening and logOpening
    // report only this attempt, and openingLogged false lets logOpening write once more.
    fallingBack = false;
    chosenError.clear();
    failedDevice.clear();
    failedDefaults.clear();
    missingInputChannel = -1;
    openingLogged = false;

    // With no names chosen, the defaults become the choice and no fallback state is set.
    if (! namesDevices (chosen.setup))
        return openDefaultsAsChoice (scanAgain);

    const auto error = openDevices (chosen, scanAgain);
    if (error.isEmpty())
    {
        noteOpened();
        return {};
    }
    // chosenError and failedDevice are recorded before fallBack so the fallback messages can name
    // the chosen device; the chosen device's error is returned even when a fallback plays.
    chosenError = error;
    failedDevice = failedChosenDevice (error);
    fallBack (scanAgain);
    return error;
}

juce::String AudioDeviceChoice::openDevices (const Devices& devices, bool scanAgain)
{
    // selectType closes whatever plays, so each open starts from a closed device; a type the
    // manager lacks yields an error string.
    auto* type = selectType (devices.type);
    if (type == nullptr)
        return "No such device type: " + devices.type;
    if (scanAgain)
        scan (*type);
    return apply (devices.setup);
}

void AudioDeviceChoice::fallBack (bool scanAgain)
{
    // Passing failedDefaults, cleared in openChosen, lets describeOpening and logOpening list each
    // default tried that failed.
    if (const auto opened = openFirstDefaults (scanAgain, true, failedDefaults))
    {
        // The fallback and its channel picks stay stored even after fallingBack ends, so
        // defaultDevices can reuse those picks when the same devices play in place again.
        fallback = *opened;
        fallingBack = true;
        openError.clear();
        return;
    }
    // Nothing plays: the panel shows the chosen type, where the reset will look.
    selectType (chosen.type);
    openError = chosenError;
}

juce::String AudioDeviceChoice::openDefaultsAsChoice (bool scanAgain)
{
    // Failures here stay local and failedDefaults stays empty, so only the first failure is
    // reported, as the chosen device's own error.
    juce::Array<FailedDefault> failures;
    if (const auto opened = openFirstDefaults (scanAgain, false, failures))
    {
        // The opened defaults, channels included, replace the choice, but chosenExplicitly stays
        // false, so createStateXml does not save them.
        chosen = *opened;
        noteOpened();
        return {};
    }
    // With no device listed anywhere there is no error, only no device.
    if (! failures.isEmpty())
    {
        // The first failure stands in for the chosen device, with its type, name and error.
        chosen.type = failures.getReference (0).type;
        failedDevice = failures.getReference (0).name;
        chosenError = failures.getReference (0).error;
    }
    selectType (chosen.type);
    openError = chosenError;
    return chosenError;
}

std::optional<AudioDeviceChoice::Devices> AudioDeviceChoice::openFirstDefaults (bool scanAgain, bool chosenTried,
                                                                                 juce::Array<FailedDefault>& failures)
{
    for (const auto& typeName : typesToTry())
    {
        // The dereference relies on typesToTry listing the chosen type only when findType finds
        // it, and otherwise only the manager's own types.
        auto& type = *findType (typeName);
        // The chosen type was looked at when its devices were tried, and its
        // defaults are not tried again when they are the chosen devices.
        const bool triedType = chosenTried && typeName == chosen.type;
        if (scanAgain && ! triedType)
            scan (type);
        const auto candidate = defaultDevices (type);
        // Types listing no devices give empty names and are skipped with no failure entry, as are
        // the chosen type's defaults when they equal the devices just tried.
        if (! namesDevices (candidate.setup) || (triedType && sameDevices (candidate.setup, chosen.setup)))
            continue;

        // scanAgain is false here because the scan, when asked for, has already been done above.
        const auto error = openDevices (candidate, false);
        // An empty error alone is not enough: a device that reports success but is not open counts
        // as a failure with its own message.
        if (error.isEmpty() && deviceIsOpen())
            return candidate;
        failures.add ({ deviceName (candidate.setup), typeName,
                        error.isNotEmpty() ? error : juce::String ("it opened no channels") });
    }
    return std::nullopt;
}

AudioDeviceChoice::Devices AudioDeviceChoice::defaultDevices (juce::AudioIODeviceType& type) const
{
    // Starts from the chosen setup so the chosen rate and buffer size carry over; only names and
    // channels are replaced.
    Devices defaults { type.getTypeName(), chosen.setup };
    auto& setup = defaults.setup;
    // When the default index falls outside the list, juce::StringArray's operator[] yields an
    // empty string, which namesDevices treats as no device.
    const auto defaultName = [&type] (bool input) { return type.getDeviceNames (input)[type.getDefaultDeviceIndex (input)]; };
    setup.inputDeviceName = defaultName (true);
    setup.outputDeviceName = defaultName (false);

    // The chosen channels may not exist on other devices; what was picked on
    // these devices while they played in the chosen ones' place is theirs.
    const bool playedBefore = fallback.type == defaults.type && sameDevices (fallback.setup, setup);
    setup.useDefaultInputChannels = playedBefore ? fallback.setup.useDefaultInputChannels : true;
    setup.useDefaultOutputChannels = playedBefore ? fallback.setup.useDefaultOutputChannels : true;
    setup.inputChannels = playedBefore ? fallback.setup.inputChannels : juce::BigInteger();
    setup.outputChannels = playedBefore ? fallback.setup.outputChannels : juce::BigInteger();
    return defaults;
}

//==============================================================================
juce::String AudioDeviceChoice::chooseDevices (const juce::String& inputName, const juce::String& outputName)
{
    // The panel shows the manager's current type, which may be the fallback's, so that type
    // decides how the given names are read.
    auto* type = manager.getCurrentDeviceTypeObject();
    auto setup = chosen.setup;
    if (fallingBack)
    {
        // The panel shows the fallback's devices, but the direction not given
        // keeps the chosen device where this type lists it.
        setup = fallback.setup;
        if (type != nullptr && type->getTypeName() == chosen.type)
            for (const auto& [input, name] : { std::tuple (true, chosen.setup.inputDeviceName),
                                               std::tuple (false, chosen.setup.outputDeviceName) })
                if (name.isNotEmpty() && type->getDeviceNames (input).contains (name))
                    (input ? setup.inputDeviceName : setup.outputDeviceName) = name;
    }

    // With no current type, only the directions given are replaced.
    if (type == nullptr)
    {
        if (inputName.isNotEmpty())
            setup.inputDeviceName = inputName;
        if (outputName.isNotEmpty())
            setup.outputDeviceName = outputName;
    }
    else if (type->hasSeparateInputsAndOutputs())
    {
        // With separate lists, a missing direction takes the other name only when this type lists
        // it in that direction; otherwise the previous name stays.
        if (inputName.isNotEmpty())
            setup.inputDeviceName = inputName;
        else if (type->getDeviceNames (true).contains (outputName))
            setup.inputDeviceName = outputName;

        if (outputName.isNotEmpty())
            setup.outputDeviceName = outputName;
        else if (type->getDeviceNames (false).contains (inputName))
            setup.outputDeviceName = inputName;
    }
    else
    {
        // A type with one device for both directions gets the given name in both.
        setup.inputDeviceName = inputName.isNotEmpty() ? inputName : outputName;
        setup.outputDeviceName = outputName.isNotEmpty() ? outputName : inputName;
    }

    // A new device starts at 44100 Hz and 256 samples with default channels; noteOpened then
    // records what the manager actually runs.
    setup.sampleRate = 44100.0;
    setup.bufferSize = 256;
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;

    // A new choice: on the type the panel shows, and the fallback ends.
    if (type != nullptr)
        chosen.type = type->getTypeName();
    // Cleared before applying, so a failure leaves openError set with nothing playing, and no
    // fallback is tried.
    fallingBack = false;
    return applyToChosen ([&setup] (Setup& s) { s = setup; });
}

juce::String AudioDeviceChoice::changeChannels (const std::function<void (Setup&)>& change)
{
    // While a fallback plays, the chosen devices keep their own channels, which may not exist on
    // the fallback.
    return fallingBack ? applyToFallback (change) : applyToChosen (change);
}

juce::String AudioDeviceChoice::changeTiming (const std::function<void (Setup&)>& change)
{
    if (! fallingBack)
        return applyToChosen (change);
    // While falling back, the timing change is written into the chosen setup without opening it
    // and marks the choice for saving; the same change then goes to the fallback.
    change (chosen.setup);
    chosenExplicitly = true;
    stateAsLoaded = false;
    return applyToFallback (change);
}

juce::String AudioDeviceChoice::applyToChosen (const std::function<void (Setup&)>& change)
{
    change (chosen.setup);
    chosenExplicitly = true;
    stateAsLoaded = false;
    // Reports of the previous attempt are cleared, so a failure here is reported only through
    // openError.
    chosenError.clear();
    failedDevice.clear();
    failedDefaults.clear();
    const auto error = apply (chosen.setup);
    if (error.isEmpty())
        noteOpened();
    else
    {
        missingInputChannel = -1;
        openError = error;
    }
    return error;
}

juce::String AudioDeviceChoice::applyToFallback (const std::function<void (Setup&)>& change)
{
    // The change is tried on a copy; fallback.setup is updated only when the manager accepts it.
    auto setup = fallback.setup;
    change (setup);
    const auto error = apply (setup);
    if (error.isEmpty())
    {
        fallback.setup = setup;
        return {};
    }
    // The fallback is gone too; the reset tries the chosen devices again.
    fallingBack = false;
    openError = error;
    return error;
}

juce::String AudioDeviceChoice::apply (const Setup& setup)
{
    // An ALSA device that stopped for good, or did not open while its card
    // was away, opens afresh even for the same setup, which the manager would
    // otherwise take as nothing to do.
    if (auto* alsa = dynamic_cast<AlsaDevice*> (manager.getCurrentAudioDevice());
        alsa != nullptr && (! alsa->isOpen() || alsa->getFailure().isNotEmpty()))
        manager.closeAudioDevice();
    // The JACK type offers the manager only sound cards as inputs unless told.
    if (auto* jack = dynamic_cast<JackDeviceType*> (manager.getCurrentDeviceTypeObject()))
        jack->keepInput (setup.inputDeviceName);
    // As chosen, the manager's own state follows what plays, which it reopens
    // by itself when the device leaves its type's list.
    return manager.setAudioDeviceSetup (setup, true);
}

void AudioDeviceChoice::noteOpened()
{
    // Runs after each successful open of the chosen devices and clears reports left by an earlier
    // failure.
    openError.clear();
    missingInputChannel = -1;
    auto* device = manager.getCurrentAudioDevice();
    if (device == nullptr)
        return;

    // The state names what runs: the manager takes the nearest rate and size the device offers.
    stateAsLoaded = false;
    const auto running = manager.getAudioDeviceSetup();
    chosen.setup.sampleRate = running.sampleRate;
    chosen.setup.bufferSize = running.bufferSize;

    // Only an explicit input pick is checked, so wanted is -1 with default channels or no input
    // device; the highest set bit is the chosen input, e.g. bit 5 gives wanted 5, reported by
    // describeMissingInput as input 6.
    const int wanted = chosen.setup.useDefaultInputChannels || chosen.setup.inputDeviceName.isEmpty()
                           ? -1
                           : chosen.setup.inputChannels.getHighestBit();
    if (wanted >= 0 && device->isOpen() && ! device->getActiveInputChannels()[wanted])
        missingInputChannel = wanted;
}

//==============================================================================
juce::AudioIODeviceType* AudioDeviceChoice::selectType (const juce::String& typeName)
{
    // Switching the type through the manager would open that type's last
    // devices first (and wait 1.5 s when a device was open); read from a
    // state of the type alone, it opens nothing.
    manager.closeAudioDevice();
    juce::XmlElement typeOnly ("DEVICESETUP");
    typeOnly.setAttribute ("deviceType", typeName);
    manager.initialise (1, 2, &typeOnly, false);
    auto* type = manager.getCurrentDeviceTypeObject();
    // Null when the manager did not take the type, such as a name it does not offer; openDevices
    // turns that into an error.
    return type != nullptr && type->getTypeName() == typeName ? type : nullptr;
}

juce::AudioIODeviceType* AudioDeviceChoice::findType (const juce::String& typeName)
{
    // Looks up a type without changing the manager's current one, unlike selectType.
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == typeName)
            return type;
    return nullptr;
}

void AudioDeviceChoice::scan (juce::AudioIODeviceType& type)
{
    // The ALSA type lists its PCMs once unless told, since listing opens them.
    if (auto* alsa = dynamic_cast<AlsaDeviceType*> (&type))
        alsa->forgetScan();
    type.scanForDevices();
}

juce::StringArray AudioDeviceChoice::typesToTry()
{
    // The chosen type goes first; addIfNotAlreadyThere keeps it from being tried twice when the
    // manager lists it too.
    juce::StringArray names;
    if (findType (chosen.type) != nullptr)
        names.add (chosen.type);
    for (auto* type : manager.getAvailableDeviceTypes())
        names.addIfNotAlreadyThere (type->getTypeName());
    return names;
}

bool AudioDeviceChoice::deviceIsOpen() const
{
    auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> AudioDeviceChoice::createStateXml() const
{
    // Until a choice is explicit, or while it has neither opened nor changed, a copy of the loaded
    // state is returned, so saving again keeps it unchanged.
    if (! chosenExplicitly || stateAsLoaded)
        return loadedState != nullptr ? std::make_unique<juce::XmlElement> (*loadedState) : nullptr;

    const auto& setup = chosen.setup;
    auto state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    state->setAttribute ("deviceType", chosen.type);
    state->setAttribute ("audioOutputDeviceName", setup.outputDeviceName);
    state->setAttribute ("audioInputDeviceName", setup.inputDeviceName);
    // A zero or negative rate or size is left out, so loading the state back uses the preferred
    // values.
    if (setup.sampleRate > 0)
        state->setAttribute ("audioDeviceRate", setup.sampleRate);
    if (setup.bufferSize > 0)
        state->setAttribute ("audioDeviceBufferSize", setup.bufferSize);
    // Channels are written only when explicitly picked, as base-2 strings that savedSetup parses
    // back; without them a later load uses default channels.
    if (! setup.useDefaultInputChannels)
        state->setAttribute ("audioDeviceInChans", setup.inputChannels.toString (2));
    if (! setup.useDefaultOutputChannels)
        state->setAttribute ("audioDeviceOutChans", setup.outputChannels.toString (2));
    return state;
}

juce::String AudioDeviceChoice::failedChosenDevice (const juce::String& error) const
{
    const auto& in = chosen.setup.inputDeviceName;
    const auto& out = chosen.setup.outputDeviceName;
    // A single device, or the same device for both directions, is named as it is.
    if (in.isEmpty() || out.isEmpty() || in == out)
        return deviceName (chosen.setup);

    // Two devices: the one the type no longer lists, else the one the error names.
    auto* type = manager.getCurrentDeviceTypeObject();
    const bool inListed = type != nullptr && type->getDeviceNames (true).contains (in);
    const bool outListed = type != nullptr && type->getDeviceNames (false).contains (out);
    // Example: input listed but output not means the output is the failed device.
    if (inListed != outListed)
        return inListed ? out : in;
    // When both are listed, the one that only the error text names is chosen; otherwise both are
    // named together.
    if (inListed && error.contains (in) != error.contains (out))
        return error.contains (in) ? in : out;
    return in + " and " + out;
}

bool AudioDeviceChoice::namesTypes() const
{
    if (fallingBack && fallback.type != chosen.type)
        return true;
    for (const auto& d : failedDefaults)
        if (d.type != chosen.type)
            return true;
    return false;
}

juce::String AudioDeviceChoice::label (const juce::String& name, const juce::String& type) const
{
    return namesTypes() ? name + " (" + type + ")" : name;
}

juce::String AudioDeviceChoice::fallbackLabel() const
{
    // Names the device the manager has open, which is the fallback while it plays; with none open
    // the fallback setup's name is used.
    auto* device = manager.getCurrentAudioDevice();
    return label (device != nullptr ? device->getName() : deviceName (fallback.setup), fallback.type);
}

juce::String AudioDeviceChoice::describeOpening (bool deliversNoAudio) const
{
    if (openError.isNotEmpty())
    {
        auto text = "The audio device could not open: " + openError;
        for (const auto& d : failedDefaults)
            text << "; " << label (d.name, d.type) << " could not open in its place either: " << d.error;
        return text;
    }
    if (! fallingBack)
        return {};
    const auto inPlace = "plays in place of " + label (failedDevice, chosen.type) + ", which could not open: " + chosenError;
    return deliversNoAudio ? fallbackLabel() + " delivers no audio; it " + inPlace : fallbackLabel() + " " + inPlace;
}

juce::String AudioDeviceChoice::describeMissingInput() const
{
    // Nothing is reported while a fallback plays, since the chosen device is not the one open.
    if (missingInputChannel < 0 || fallingBack || ! deviceIsOpen())
        return {};
    return chosen.setup.inputDeviceName + " has no input " + juce::String (missingInputChannel + 1)
           + ", the input channel chosen for it: choose the input channel in the audio panel";
}

void AudioDeviceChoice::logOpening()
{
    // Returns without setting openingLogged when the chosen devices opened or no writer is set, so
    // a later failure still logs.
    if (openingLogged || chosenError.isEmpty() || log == nullptr)
        return;
    openingLogged = true;
    log ("Audio Device Error: " + label (failedDevice, chosen.type) + " could not open: " + chosenError);
    for (const auto& d : failedDefaults)
        log ("  - " + label (d.name, d.type) + " could not open in its place either: " + d.error);
    if (fallingBack)
        log ("  - " + fallbackLabel() + " plays in its place");
}
} // namespace corvane
