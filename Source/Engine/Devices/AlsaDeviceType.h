#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace corvane
{
/** The "ALSA" device type: the machine's ALSA PCMs as the system lists them
    (`aplay -L`), "default" first and the PulseAudio plug-in after it, under
    the names and in the order the framework's own ALSA type uses, so that a
    saved device choice keeps its meaning. Its devices are AlsaDevice, which
    never hang their caller on a PCM that delivers nothing.

    Message thread only.
*/
class AlsaDeviceType : public juce::AudioIODeviceType
{
public:
    AlsaDeviceType();
    ~AlsaDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    /** Lists the PCMs afresh at the next scan; the list is otherwise made once,
        since listing opens PCMs. */
    void forgetScan() noexcept { hasScanned = false; }

    /** The PCM name behind a listed device name, "" when it is not listed. */
    juce::String getPcmId (const juce::String& deviceName, bool input) const;

private:
    void addHintedPcms();
    void addIfItOpens (const juce::String& id, const juce::String& outputName, const juce::String& inputName);
    void putFirst (const juce::String& id);

    juce::StringArray inputNames, outputNames, inputIds, outputIds;
    bool hasScanned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlsaDeviceType)
};
} // namespace corvane
