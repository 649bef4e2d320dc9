#include "RackFrameScreens.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Devices/MidiPortSystem.h"
#include "Gui/Panels/CPUComponent.h"
#include "Gui/Panels/LogoAreaComponent.h"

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

/** A device layer without devices that reports a fixed CPU load. */
class FixedLoadAudioSystem final : public JuceAudioSystem
{
public:
    FixedLoadAudioSystem (VorlanEngine& engine, const juce::String& name, juce::Logger* log, float avg, float top)
        : JuceAudioSystem (engine, name, nullptr, log, [] (auto&) {}, std::make_unique<NoPorts>()),
          average (avg),
          peak (top)
    {
    }

    float getCpuLoad (bool wantPeak) override { return wantPeak ? peak : average; }

private:
    const float average, peak;
};

/** A screen over a controller of its own in a temporary user folder. */
class ControllerScreen : public juce::Component
{
public:
    ControllerScreen (UIResources& resources, float averageLoad, float peakLoad)
    {
        ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        controller = std::make_unique<TarnwickInterface> (
            ProductKinds::bass, "Corvane", "1.2.1", false, "Standalone",
            [=] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement*, juce::Logger* log) {
                return std::make_unique<FixedLoadAudioSystem> (engine, name, log, averageLoad, peakLoad);
            },
            &resources);
    }

    ~ControllerScreen() override
    {
        deleteAllChildren();
        controller.reset();
        home.deleteRecursively();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

protected:
    const juce::File home { juce::File::createTempFile ("screens") };
    std::unique_ptr<TarnwickInterface> controller;
};

class CpuScreen final : public ControllerScreen
{
public:
    CpuScreen (UIResources& resources, bool overloaded) : ControllerScreen (resources, 0.35f, overloaded ? 0.98f : 0.6f)
    {
        resources.setRowHeight (26);
        for (auto withCaption : { true, false })
        {
            auto* display = new CPUComponent (*controller, withCaption);
            addAndMakeVisible (display);
            display->update();
        }
    }

    void resized() override
    {
        getChildComponent (0)->setBounds (20, 20, 240, 40);
        getChildComponent (1)->setBounds (20, 80, 120, 20);
    }
};

class LogoScreen final : public ControllerScreen
{
public:
    explicit LogoScreen (UIResources& resources) : ControllerScreen (resources, 0.0f, 0.0f)
    {
        resources.setRowHeight (26);
        addAndMakeVisible (new LogoAreaComponent (*controller));
        addAndMakeVisible (new LogoComponent (*controller, false, "1.2.1"));
        addAndMakeVisible (new LogoComponent (*controller, false, "1.3.0beta"));
    }

    void resized() override
    {
        getChildComponent (0)->setBounds (20, 20, 634, 52);
        getChildComponent (1)->setBounds (20, 90, 634, 39);
        getChildComponent (2)->setBounds (20, 140, 634, 39);
    }
};
} // namespace

std::unique_ptr<juce::Component> makeCpuScreen (UIResources& resources, bool overloaded)
{
    return std::make_unique<CpuScreen> (resources, overloaded);
}

std::unique_ptr<juce::Component> makeLogoScreen (UIResources& resources)
{
    return std::make_unique<LogoScreen> (resources);
}
} // namespace corvane::screenshots
