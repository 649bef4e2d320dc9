#include "ScreenController.h"

#include "Engine/Devices/MidiPortSystem.h"
#include "Engine/Music/Tuning.h"

#include <cstdlib>

namespace corvane::screenshots
{
namespace
{
// A MIDI port system with an empty output list; opening a port and creating its own port both
// yield null.
class NoPorts final : public MidiPortSystem
{
public:
    juce::Array<Port> listOutputs() override { return {}; }
    MidiOutputDevice::Ptr openOutput (const Port&) override { return nullptr; }
    bool canCreateOwnPort() override { return false; }
    MidiOutputDevice::Ptr createOwnPort (const juce::String&) override { return nullptr; }
};

/** No audio devices; the CPU load is what the screen shows. */
class FixedLoadAudioSystem final : public JuceAudioSystem
{
public:
    // The base gets a callback that does nothing and a NoPorts instance; the two loads are kept
    // for getCpuLoad.
    FixedLoadAudioSystem (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* saved,
                          juce::Logger* log, float averageLoad, float peakLoad)
        : JuceAudioSystem (engine, name, saved, log, [] (auto&) {}, std::make_unique<NoPorts>()),
          average (averageLoad),
          peak (peakLoad)
    {
    }

    // Returns the peak when wantPeak is true and the average otherwise, with no measuring.
    float getCpuLoad (bool wantPeak) override { return wantPeak ? peak : average; }

private:
    const float average, peak;
};
/** A device layer that reports one running interface and never opens anything. */
class ShownAudioSystem final : public AudioSystemManager
{
public:
    // The problem text is stored unchanged and handed back by getDeviceProblem().
    ShownAudioSystem (Processor2& engine, const juce::String& name, const juce::String& deviceProblem)
        : AudioSystemManager (engine, name, std::make_unique<NoPorts>()), problem (deviceProblem)
    {
    }

    // Returns null, so there is no device state for the caller to save.
    std::unique_ptr<juce::XmlElement> createStateXml() override { return nullptr; }
    juce::String startAudio() override { return {}; }
    juce::String stopAudio() override { return {}; }
    void restartAudio() override {}
    juce::String getDeviceTypeName() override { return "ALSA"; }
    // The current device name matches the first entry, so a device list shows it as chosen.
    juce::StringArray getDeviceNames (bool) override { return { "USB Audio Interface", "HDA Intel PCH" }; }
    juce::String getCurrentDeviceName (bool) override { return "USB Audio Interface"; }
    // Index 0 selects the first input and the first output pair of the fixed channel names.
    int getInputChannel() override { return 0; }
    int getOutputChannelPair() override { return 0; }
    juce::StringArray getInputChannelNames() override { return { "in 1", "in 2" }; }
    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2", "out 3", "out 4" }; }
    int getSampleRate() override { return 48000; }
    int getBufferSize() override { return 128; }
    // Each setter accepts its arguments and changes nothing, so the getters keep returning the
    // same fixed values.
    juce::String setDevices (const juce::String&, const juce::String&) override { return {}; }
    juce::String setInputChannel (int) override { return {}; }
    juce::String setOutputChannelPair (int) override { return {}; }
    juce::String setSampleRate (int, int) override { return {}; }
    juce::String setBufferSize (int) override { return {}; }
    juce::StringArray getMidiInputNames() override { return { "Midi Through Port-0", "Keys" }; }
    juce::String getMidiInputName() override { return "Keys"; }
    // Reports success for any name while the current input stays "Keys".
    bool setMidiInput (const juce::String&) override { return true; }
    juce::String getDeviceProblem() const override { return problem; }

private:
    const juce::String problem;
};
} // namespace

// [=] copies both loads into the lambda, so it stays valid when the factory is called after this
// constructor has returned.
ScreenController::ScreenController (UIResources& resources, float averageLoad, float peakLoad)
    : ScreenController (resources, ProductKinds::bass,
                        [=] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* saved, juce::Logger* log) {
                            return std::make_unique<FixedLoadAudioSystem> (engine, name, saved, log, averageLoad, peakLoad);
                        })
{
}

// The problem text is copied into the lambda; the saved state and the logger are ignored.
ScreenController::ScreenController (UIResources& resources, RunningDevice device)
    : ScreenController (resources, device.kind,
                        [problem = device.problem] (VorlanEngine& engine, const juce::String& name,
                                                    const juce::XmlElement*, juce::Logger*) {
                            return std::make_unique<ShownAudioSystem> (engine, name, problem);
                        })
{
}

// createTempFile gives a unique path in the system temporary folder, which becomes the user data
// home.
ScreenController::ScreenController (UIResources& resources, int kind, TarnwickInterface::AudioSystemFactory systems)
    : home (juce::File::createTempFile ("screens"))
{
    ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    // XDG_DATA_HOME is set just before this, with its overwrite flag on, so the interface finds
    // its user folders under home. The variable is process-wide and stays set after this
    // controller is destroyed.
    controller = std::make_unique<TarnwickInterface> (kind, "Corvane", "1.2.1", false, "Standalone", std::move (systems),
                                                      &resources);
    // Past the agreement screen, which would stand in for every section; its own screen takes it back.
    controller->acceptEula();
}

ScreenController::~ScreenController()
{
    // The controller goes first, so nothing that uses the user folder is still alive when the
    // folder is deleted.
    controller.reset();
    home.deleteRecursively();
}
} // namespace corvane::screenshots
