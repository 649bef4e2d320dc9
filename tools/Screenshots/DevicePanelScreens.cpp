/*
 * Builds two screenshot screens that place real settings panels over a ScreenController set up as
 * a running device of a given edition kind. PanelScreen owns the controller, a SilentMainComponent
 * and every panel added through add(). Subclasses add their panels in the constructor and lay them
 * out in resized(). The typed pointers that subclasses keep point into the panels vector, so they
 * stay valid until the destructor clears it.
 */
#include "DevicePanelScreens.h"

#include "Application/TarnwickInterface.h"
#include "Gui/Panels/AudioDeviceSettingsComponent.h"
#include "Gui/Panels/MIDIRoutingComponent.h"
#include "Gui/Panels/RecognitionComponent2.h"
#include "Gui/Panels/TuningComponent.h"
#include "ScreenController.h"

namespace corvane::screenshots
{
namespace
{
/** A screen over a controller of the edition and its running interface. */
class PanelScreen : public juce::Component
{
public:
    // The order of the members matters here: controller is taken from screenController, which is
    // declared first and so is built first.
    PanelScreen (UIResources& resources, int kind, juce::Colour background, const juce::String& deviceProblem = {})
        : screenController (resources, ScreenController::RunningDevice { kind, deviceProblem }),
          controller (screenController.get()),
          main (&resources),
          colour (background)
    {
        // Each screen sets the shared resources to 26-pixel rows, so any layout that uses the row
        // height starts from that value.
        resources.setRowHeight (26);
    }

    // Destroys the panels while main and the controller they were built with still exist.
    ~PanelScreen() override { panels.clear(); }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

protected:
    // Hands ownership to the panels vector and returns a reference typed as the concrete panel, so
    // the caller can keep a typed pointer to it.
    template <typename Panel>
    Panel& add (std::unique_ptr<Panel> panel)
    {
        addAndMakeVisible (*panel);
        auto& added = *panel;
        panels.push_back (std::move (panel));
        return added;
    }

    ScreenController screenController;
    TarnwickInterface& controller;
    SilentMainComponent main;
    std::vector<std::unique_ptr<juce::Component>> panels;
    const juce::Colour colour;
};

class TuningPageScreen final : public PanelScreen
{
public:
    explicit TuningPageScreen (UIResources& resources) : PanelScreen (resources, ProductKinds::guitar, juce::Colour (0xff3c3c3c))
    {
        page = &add (std::make_unique<TuningComponent> (main, controller));
    }

    void resized() override { page->setBounds (getLocalBounds()); }

private:
    TuningComponent* page = nullptr;
};

class DevicePanelsScreen final : public PanelScreen
{
public:
    DevicePanelsScreen (UIResources& resources, int kind, const juce::String& deviceProblem)
        : PanelScreen (resources, kind, juce::Colour (0xff242424), deviceProblem)
    {
        audio = &add (std::make_unique<AudioDeviceSettingsComponent> (main, controller));
        midi = &add (std::make_unique<MIDIRoutingComponent> (main, controller));
        tracking = &add (std::make_unique<RecognitionComponent2> (main, controller));
    }

    // Example: with a row of 26 and a width of 800, gap is 4, top is (int) 36.4 = 36 and each
    // column is (800 - 12) / 2 = 394 wide.
    void resized() override
    {
        // The settings column beside the patch column, as on the Advanced screen.
        const int row = audio->getRowHeight(), gap = row / 6;
        const int width = (getWidth() - 3 * gap) / 2;
        const int top = (int) ((float) row * 1.4f);
        // The returned height is used so that the MIDI panel sits one gap below the audio panel.
        const int audioHeight = audio->setBoundsInRows (gap, top, width, 3);
        midi->setBoundsInRows (gap, top + audioHeight + gap, width, 1);
        // The tracking column starts one gap to the right of the first column, at 2 * 4 + 394 =
        // 402 in the example.
        tracking->setBoundsInRows (2 * gap + width, top, width, 4);
        tracking->update();
    }

private:
    AudioDeviceSettingsComponent* audio = nullptr;
    MIDIRoutingComponent* midi = nullptr;
    RecognitionComponent2* tracking = nullptr;
};
} // namespace

std::unique_ptr<juce::Component> makeTuningPageScreen (UIResources& resources)
{
    return std::make_unique<TuningPageScreen> (resources);
}

std::unique_ptr<juce::Component> makeDevicePanelsScreen (UIResources& resources, int kind,
                                                         const juce::String& deviceProblem)
{
    return std::make_unique<DevicePanelsScreen> (resources, kind, deviceProblem);
}
} // namespace corvane::screenshots
