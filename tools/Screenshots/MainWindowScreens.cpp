/*
 * Shows the full main component in one of several states for a screenshot. The constructor builds
 * a MainComponent over its own controller and stops its timer. resized then sets the bounds and
 * drives the ticks by hand: one tick, the box or picker the state asks for, a second tick, and
 * last the help mode or a help page.
 */
#include "MainWindowScreens.h"

#include "Engine/Music/Tuning.h"
#include "Gui/HelpComponent.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "Gui/TWList.h"
#include "HelpTourSection.h"
#include "ScreenController.h"

namespace corvane::screenshots
{
namespace
{
class MainWindowScreen : public juce::Component
{
public:
    MainWindowScreen (UIResources& resources, MainWindowState s)
        : state (s), controller (resources, ScreenController::RunningDevice { ProductKinds::bass })
    {
        // The stored value is removed before the main component is created, so the component reads
        // the settings without it.
        if (state == MainWindowState::agreement)
            controller.get().getSettingsFile().removeValue ("eula-standalone");
        main = std::make_unique<MainComponent> (controller.get(), ModeList(), nullptr, factory);
        // With the timer stopped, the only ticks are the explicit timerCallback calls in resized.
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    ~MainWindowScreen() override
    {
        main.reset();
        list.reset();
    }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        main->timerCallback();
        if (state == MainWindowState::errorBox)
            main->showMessageBox ("Error", "The patch \"Fat Bass\" could not be loaded: the file is damaged.", 0, nullptr);
        else if (state == MainWindowState::confirmBox)
            main->showConfirmBox ("Delete Patch", "Do you really want to delete the patch \"Fat Bass\"?", 1, nullptr);
        else if (state == MainWindowState::picker)
            showPicker();
        main->timerCallback();
        if (state == MainWindowState::settingsColumn)
            main->setHelpMode (true);
        if (state == MainWindowState::helpStandalone || state == MainWindowState::helpWidget)
            showHelpPage (state == MainWindowState::helpStandalone ? 1 : 2);
    }

private:
    // Puts HelpTourSection in as the content, opens help and presses Next index times: 1 lands on
    // the second page, the stand-alone set-up, and 2 lands on the third, the knob page.
    void showHelpPage (int index)
    {
        main->setMainContent (std::make_unique<HelpTourSection> (main->getResources()), false);
        main->showHelp();
        if (auto* help = dynamic_cast<HelpComponent*> (main->getHelpOverlay()))
            for (int i = 0; i < index; ++i)
                help->buttonClicked (help->getNextButton());
    }

    /** A list of twelve effects opened as the user clicks it, its fourth item chosen. */
    void showPicker()
    {
        // Items get IDs 1 to 12 from the running count, and index 3 selects "Flanger".
        list = std::make_unique<TWList> (*main, "Select Effect", false, false);
        for (const auto* name : { "None", "Chorus", "Delay", "Flanger", "Tube Amp", "Solid State Amp", "VD1 Overdrive",
                                  "VS9 Screamer", "Octaver", "Phaser", "Tremolo", "Wah" })
            list->addItem (name, list->getNumItems() + 1);
        list->setSelectedIndex (3, false);
        list->openPicker();
    }

    const MainWindowState state;
    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<TWList> list;
};
} // namespace

std::unique_ptr<juce::Component> makeMainWindowScreen (UIResources& resources, MainWindowState state)
{
    return std::make_unique<MainWindowScreen> (resources, state);
}
} // namespace corvane::screenshots
