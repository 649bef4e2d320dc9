#include "MainWindowScreens.h"

#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "ScreenController.h"

namespace corvane::screenshots
{
namespace
{
class MainWindowScreen : public juce::Component
{
public:
    MainWindowScreen (UIResources& resources, MainWindowState s) : state (s), controller (resources)
    {
        main = std::make_unique<MainComponent> (controller.get(), ModeList(), nullptr, factory);
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    ~MainWindowScreen() override
    {
        main.reset();
    }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        main->timerCallback();
        if (state == MainWindowState::errorBox)
            main->showMessageBox ("Error", "The patch \"Fat Bass\" could not be loaded: the file is damaged.", 0, nullptr);
        else if (state == MainWindowState::confirmBox)
            main->showConfirmBox ("Delete Patch", "Do you really want to delete the patch \"Fat Bass\"?", 1, nullptr);
        main->timerCallback();
    }

private:
    const MainWindowState state;
    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makeMainWindowScreen (UIResources& resources, MainWindowState state)
{
    return std::make_unique<MainWindowScreen> (resources, state);
}
} // namespace corvane::screenshots
