/*
 * Adapts the script editor to Lua MIDI processors. Applying a script builds a LuaMidiProcessor
 * from the file and installs it in the controller's slot 0. The console reads from that processor
 * host's output queue, and a Panic button joins the tab row. Construction selects the default
 * script, creating it from the template when the list lacks it. Destruction drops the interface
 * view before the machine member goes, then asks the controller to discover machines again.
 */
#include "Gui/Editors/MidiMachineMode.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/TWMidiKeyboardComponent.h"
#include "Gui/TWButton.h"
#include "Patches/FactoryScripts.h"

namespace corvane
{
MidiMachineMode::MidiMachineMode (MainComponent& main, TarnwickInterface& c)
    : LuaEditorAbstractMode (main, c, folderName)
{
    panicButton = addButton (this, "Panic", "Send note off events for all notes");
    // Placed in the tab row after Apply.
    addExtraButton (*panicButton);
    setName ("Midi Machine");

    auto file = getScriptsFolder().getChildFile (juce::String (defaultScriptName) + ".lua");
    // createNewScript returns the file it actually wrote, which may carry a "(2)"-style suffix, so
    // the row is looked up from its return value.
    if (indexOf (file) < 0)
        file = createNewScript();
    selectRow (indexOf (file));
}

MidiMachineMode::~MidiMachineMode()
{
    // The view's widgets point into the machine, which goes with this object.
    removeInterfaceView();
    // Runs after the view is gone, so the controller sees the scripts folder as it was left.
    controller->rediscoverMidiMachines();
}

juce::String MidiMachineMode::getTemplate()
{
    // midiMachinesPageAddress is spliced into info.link, so a new script's link button points at
    // that address.
    return juce::String ("\r\n"
                         "my_parameter_1 = 50\r\n"
                         "my_parameter_2 = 1\r\n"
                         "\n"
                         "function OnNote(channel, pitch, velocity)\n"
                         "\t-- for any note played, send out the exact same note\n"
                         "\tNote(channel, pitch, velocity)\n"
                         "end\r\n"
                         "\n"
                         "function OnFrame(notes)\n"
                         "end\n"
                         "\n"
                         "function OnStart(info)\n"
                         "\t-- assign a description to be displayed in the header\n"
                         "\tinfo.description = \"Midi Machine can do *anything you want* as long as its in the midi domain\"\n"
                         "\tinfo.link = \"")
           + midiMachinesPageAddress
           + "\"\n"
             "\n"
             "\t-- create widgets in the user interface\n"
             "\tKnob(\"my_parameter_1\", 0, 0,100,1)\n"
             "\tList(\"my_parameter_2\", 1, \"option 1\",\"option 2\",\"option 3\")\n"
             "end\n"
             "\n";
}

bool MidiMachineMode::readOutputLine (juce::String& line)
{
    // Each step short-circuits: no machine or no host means no line.
    return machine != nullptr && machine->getHost() != nullptr && machine->getHost()->popOutput (line);
}

void MidiMachineMode::applyScript (const juce::File& file, const juce::String&, const juce::String&, const juce::String&)
{
    removeInterfaceView();
    // The view and the processor pointer are cleared before machine is reassigned, since the view
    // refers to the processor.
    setScriptProcessor (nullptr);

    juce::String error;
    // No file gives no machine and an empty error; a failed build fills error and leaves machine
    // null.
    machine = file != juce::File() ? LuaMidiProcessor::createFromFile (file, getScriptsFolder(), error) : nullptr;
    setScriptProcessor (machine.get());
    auto& slot = controller->getSlot (0);
    if (machine != nullptr)
        slot.setProcessor (machine, controller->getPlayer()->getPitchBendRange());
    else
        slot.clear();

    if (machine != nullptr)
        LuaEditorAbstractMode::applyScript (file, file.getFileNameWithoutExtension(), machine->getDescriptiveName(),
                                            machine->getLink());

    // Nothing runs without a file: the console then says nothing rather than "Running...".
    const auto status = error.isNotEmpty() ? "Line " + error : machine != nullptr ? juce::String ("Running...") : juce::String();
    // A build error is prefixed with "Line ".
    getConsole().setText (status, true);
}

juce::File MidiMachineMode::createNewScript() { return createScript (defaultScriptName, getTemplate()); }

void MidiMachineMode::buttonClicked (juce::Button* button)
{
    if (button == panicButton.get())
    {
        // Panic is handled here alone and never reaches the base handler.
        controller->allNotesOff();
        return;
    }
    LuaEditorAbstractMode::buttonClicked (button);
}

juce::Button& MidiMachineMode::getPanicButton() const { return *panicButton; }

HelpComponent* MidiMachineMode::createHelpComponent (int firstPageIndex)
{
    HelpPageList pages;
    addHelpPage (79, pages, &getInterfaceTab());
    addHelpPage (80, pages, &getScriptTab());
    addHelpPage (81, pages, &getApplyButton());
    addHelpPage (82, pages, panicButton.get());
    addHelpPage (83, pages, &getNewButton());
    addHelpPage (84, pages, &getRenameButton());
    addHelpPage (85, pages, &getDeleteButton());
    addHelpPage (86, pages, &getCodeEditor());
    addHelpPage (87, pages, &getFileList());
    addHelpPage (88, pages, &getConsole());
    addHelpPage (89, pages, &getKeyboard());
    // The Script tab is switched on with a synchronous notification, so the script view is showing
    // while the help pages point at its parts.
    getScriptTab().setToggleState (true, juce::sendNotificationSync);

    if (firstPageIndex < 0)
        firstPageIndex += pages.size();
    const int screenClass = controller->getPlatformKind();
    // A small screen has no room beside the explained part: its texts take the whole width.
    const int width = screenClass == 1 ? mainComponent.getWidth() : 2 * mainComponent.getWidth() / 3;
    return TWComponent::createHelpComponent ("MIDI Machine, Interactive Help Pages", width, pages, firstPageIndex,
                                             screenClass);
}
} // namespace corvane
