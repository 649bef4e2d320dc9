/*
 * Shows the MIDI-machine script editor inside a main component on a controller of its own. The
 * constructor clears the saved script and builds the main component with its timer stopped. The
 * first resized() opens the editor as the main content, runs a short script whose Print calls fill
 * the console, ticks the editor once and, when asked, switches to the Interface tab.
 */
#include "ScriptEditorScreens.h"

#include "Gui/Editors/MidiMachineMode.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "ScreenController.h"

namespace corvane::screenshots
{
namespace
{
class ScriptEditorScreen : public juce::Component
{
public:
    // juce::File::deleteFile also succeeds when the file does not exist, so a first run needs no
    // check before the main component is built.
    ScriptEditorScreen (UIResources& resources, bool interface) : interfaceTab (interface), controller (resources)
    {
        // A new script from the template is what the editor opens on.
        controller.get().getUserFolder ("MIDIMachines").getChildFile ("My MIDI Machine.lua").deleteFile();
        main = std::make_unique<MainComponent> (controller.get(), ModeList(), nullptr, factory);
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    // The main component is released first, before the factory and the controller it was built on.
    ~ScriptEditorScreen() override { main.reset(); }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        // Once a section is in place, later layouts return here, so the editor is created and the
        // script runs only on the first layout that finds no section.
        if (main->getSection() != nullptr)
            return;
        main->setMainContent (factory.createScriptEditor (*main, controller.get()), false);
        auto* editor = dynamic_cast<MidiMachineMode*> (main->getSection());
        // Each link must exist before the script can run; if one is missing, the editor is shown
        // without console lines.
        if (editor == nullptr || editor->getMachine() == nullptr || editor->getMachine()->getHost() == nullptr)
            return;
        // What a script prints while it plays, as the console shows it.
        juce::String error;
        // Any error text goes into error and is not looked at.
        editor->getMachine()->getHost()->runScript ("Print(\"blue Started\") Print(\"Note 40 velocity 96\") "
                                                    "Print(\"Note 43 velocity 88\") Print(\"red Knob at 50\")",
                                                    error);
        // The main component's timer is stopped, so the editor is ticked once by hand after the
        // script has printed.
        editor->timerCallback();
        // The synchronous notification finishes the tab switch before the snapshot is taken.
        if (interfaceTab)
            editor->getInterfaceTab().setToggleState (true, juce::sendNotificationSync);
    }

private:
    const bool interfaceTab;
    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makeScriptEditorScreen (UIResources& resources, bool interfaceTab)
{
    return std::make_unique<ScriptEditorScreen> (resources, interfaceTab);
}
} // namespace corvane::screenshots
