#include "ScreenController.h"

#include "Engine/Devices/MidiPortSystem.h"
#include "Engine/Music/Tuning.h"

#include <cstdlib>

namespace corvane::screenshots
{
namespace
{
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
    FixedLoadAudioSystem (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* saved,
                          juce::Logger* log, float averageLoad, float peakLoad)
        : JuceAudioSystem (engine, name, saved, log, [] (auto&) {}, std::make_unique<NoPorts>()),
          average (averageLoad),
          peak (peakLoad)
    {
    }

    float getCpuLoad (bool wantPeak) override { return wantPeak ? peak : average; }

private:
    const float average, peak;
};
} // namespace

ScreenController::ScreenController (UIResources& resources, float averageLoad, float peakLoad)
    : home (juce::File::createTempFile ("screens"))
{
    ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    controller = std::make_unique<TarnwickInterface> (
        ProductKinds::bass, "Corvane", "1.2.1", false, "Standalone",
        [=] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* saved, juce::Logger* log) {
            return std::make_unique<FixedLoadAudioSystem> (engine, name, saved, log, averageLoad, peakLoad);
        },
        &resources);
    // Past the agreement screen, which would stand in for every section; its own screen takes it back.
    controller->acceptEula();
}

ScreenController::~ScreenController()
{
    controller.reset();
    home.deleteRecursively();
}
} // namespace corvane::screenshots
