/*
 * Adds one leading item to a slot list: in the MIDI-machine slots the script-editor entry,
 * elsewhere a link to more modules.
 */
#include "Gui/TWPluginListPopulatorHelp.h"

#include "Engine/Processors/ModuleSlot.h"
#include "Gui/MainComponentBase.h"

namespace corvane
{
TWPluginListPopulatorHelp::TWPluginListPopulatorHelp (MainComponentBase& main, int slot)
    : mainComponent (main), slotIndex (slot)
{
}

int TWPluginListPopulatorHelp::populate (juce::StringArray& names)
{
    if (slotIndex <= midiMachine4Slot)
        names.add (customMidiEffectsItem);
    else
        names.add ("Where to get more " + getSlotCategoryName (slotIndex) + " ?");
    return -1;
}

juce::String TWPluginListPopulatorHelp::choose (TWPluginList&, const juce::String& name)
{
    // Only slots past the MIDI machines open the page; an empty name comes from the "None" pick.
    if (name.isNotEmpty() && slotIndex > midiMachine4Slot)
        mainComponent.openPluginsPage();
    return {};
}
} // namespace corvane
