/*
 * Builds the main window on its Advanced section in one of four states for screenshots. The
 * constructor sets help-visited before MainComponent is built, 0 for the first start and 2
 * otherwise, then stops main's timer. resized() sizes main and runs one timer pass by hand. If the
 * section is an AdvancedControlComponent, it then feeds it the update message or program change
 * that the state asks for.
 */
#include "FrameScreens.h"

#include "Gui/MainComponent.h"
#include "Gui/Panels/AdvancedControlComponent.h"
#include "Gui/Panels/HelpRackComponent.h"
#include "Gui/SectionFactory.h"
#include "ScreenController.h"

namespace corvane::screenshots
{
namespace
{
class FrameScreen : public juce::Component
{
public:
    FrameScreen (UIResources& resources, FrameState s) : state (s), controller (resources)
    {
        auto& c = controller.get();
        c.getSettingsFile().setValue ("help-visited", state == FrameState::firstStart ? 0 : 2);
        main = std::make_unique<MainComponent> (c, ModeList(), nullptr, factory);
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        main->timerCallback();
        auto* screen = dynamic_cast<AdvancedControlComponent*> (main->getSection());
        // When the shown section is not the Advanced screen, no state-specific content is added.
        if (screen == nullptr)
            return;

        UpdateMessage::List messages;
        if (state == FrameState::updateAvailable)
            messages.add (new UpdateCheckerNewVersionMessage ("dl.vennor.example", "1.3.0", { "Faster tracking" }));
        else if (state == FrameState::failedCheck)
            messages.add (new UpdateCheckerFailedMessage ("Could not download version file: "));
        // Only the two check states add a message, so the other states skip handleUpdateMessages.
        if (! messages.isEmpty())
            main->handleUpdateMessages (messages);
        screen->getHelpRack().getTooltip().showTipOf (nullptr, true);
        if (state == FrameState::message)
            screen->programChangeReceived ("Fat Bass");
    }

private:
    const FrameState state;
    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makeFrameScreen (UIResources& resources, FrameState state)
{
    return std::make_unique<FrameScreen> (resources, state);
}
} // namespace corvane::screenshots
