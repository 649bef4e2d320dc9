#include "FrameScreens.h"

#include "Gui/MainComponent.h"
#include "Gui/Panels/FooterComponent.h"
#include "Gui/Panels/HelpRackComponent.h"
#include "Gui/Panels/LogoAreaComponent.h"
#include "Gui/Panels/MessageOverlay.h"
#include "Gui/Panels/TopRightComponent.h"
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

        footer = std::make_unique<FooterComponent> (*main, c);
        helpRack = std::make_unique<HelpRackComponent> (*main, c);
        topRight = std::make_unique<TopRightComponent> (*main, c);
        logoArea = std::make_unique<LogoAreaComponent> (c);
        overlay = std::make_unique<MessageOverlay> (resources);
        for (juce::Component* part : { (juce::Component*) helpRack.get(), (juce::Component*) topRight.get(),
                                       (juce::Component*) footer.get(), (juce::Component*) logoArea.get() })
            frame.addAndMakeVisible (part);
        frame.addChildComponent (*overlay);
    }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        main->timerCallback();
        auto* section = main->getSection();
        section->addAndMakeVisible (frame);
        frame.setBounds (section->getLocalBounds());
        layoutFrame();

        UpdateMessage::List messages;
        if (state == FrameState::updateAvailable)
            messages.add (new UpdateCheckerNewVersionMessage ("dl.vennor.example", "1.3.0", { "Faster tracking" }));
        else if (state == FrameState::failedCheck)
            messages.add (new UpdateCheckerFailedMessage ("Could not download version file: "));
        if (! messages.isEmpty())
            main->handleUpdateMessages (messages);
        footer->refresh();
        helpRack->getTooltip().showTipOf (nullptr, true);
        if (state == FrameState::message)
            overlay->showMessage ("Fat Bass");
    }

private:
    /** Where the Advanced screen puts the frame with the settings column hidden. */
    void layoutFrame()
    {
        const int w = frame.getWidth(), r = main->getRowHeight(), g = r / 6;
        const int e = (w - 5 * g) / 4;
        footer->setBounds (0, 0, w, (int) ((float) r * 1.3f));
        int x = g + e + g;
        logoArea->setBounds (x, 0, 2 * e + g, 2 * r);
        helpRack->setBounds (x, 2 * r, 2 * e + g, (int) ((float) r * 1.4f));
        x += 2 * (e + g);
        topRight->setBounds (x - g, 0, w - x + g, (int) (2.5f * (float) g) + 2 * r);
        logoArea->layoutChildren();
    }

    const FrameState state;
    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
    juce::Component frame;
    std::unique_ptr<FooterComponent> footer;
    std::unique_ptr<HelpRackComponent> helpRack;
    std::unique_ptr<TopRightComponent> topRight;
    std::unique_ptr<LogoAreaComponent> logoArea;
    std::unique_ptr<MessageOverlay> overlay;
};
} // namespace

std::unique_ptr<juce::Component> makeFrameScreen (UIResources& resources, FrameState state)
{
    return std::make_unique<FrameScreen> (resources, state);
}
} // namespace corvane::screenshots
