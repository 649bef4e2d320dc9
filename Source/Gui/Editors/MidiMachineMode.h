#pragma once

#include "Gui/Editors/LuaEditorAbstractMode.h"
#include "MidiProcessors/Lua/LuaMidiProcessor.h"

namespace corvane
{
/** The script editor for Lua MIDI machines: its scripts live in the user
    folder "MIDIMachines", applying one runs it as a LuaMidiProcessor in the
    first MIDI-machine slot, the console shows what the script prints, and
    "Panic" ends every sounding note.

    The mode holds its own reference to the running machine, so the interface
    view's widgets stay valid even when the slot is given another module. The
    machine keeps running in the slot after the editor closes; closing
    rebuilds the controller's list of MIDI machines.

    Message thread only.
*/
class MidiMachineMode : public LuaEditorAbstractMode
{
public:
    static constexpr const char* folderName = "MIDIMachines";
    static constexpr const char* defaultScriptName = "My MIDI Machine";

    MidiMachineMode (MainComponent& main, TarnwickInterface& controller);
    ~MidiMachineMode() override;

    /** The text of a new script. */
    static juce::String getTemplate();

    bool readOutputLine (juce::String& line) override;
    void applyScript (const juce::File& file, const juce::String& name, const juce::String& description,
                      const juce::String& link) override;
    juce::File createNewScript() override;
    void buttonClicked (juce::Button* button) override;

    bool hasHelpPages() override { return true; }
    HelpComponent* createHelpComponent (int firstPageIndex) override;

    juce::Button& getPanicButton() const;
    LuaMidiProcessor* getMachine() const noexcept { return machine.get(); }

private:
    std::unique_ptr<TWButton> panicButton;
    LuaMidiProcessor::Ptr machine;

    JUCE_DECLARE_NON_COPYABLE (MidiMachineMode)
};
} // namespace corvane
