/*
 * Fills a slot list with the catalogue modules that slot offers and loads the picked one through
 * the controller. It also keeps the panel's edit button and program list in step with the slot.
 * showModuleWidgets runs after each populate and each choose, so the widgets follow whatever
 * module the slot holds after a refresh or a load, even a failed one.
 */
#include "Gui/TWPluginListPopulatorPlugin.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/Processors/ProcessorDescriptions.h"
#include "Gui/TWProgramList.h"

namespace corvane
{
TWPluginListPopulatorPlugin::TWPluginListPopulatorPlugin (MainComponentBase& main, TarnwickInterface& c, int slot,
                                                          juce::Button* edit, TWProgramList* programs)
    : mainComponent (main), controller (c), slotIndex (slot), editButton (edit), programList (programs)
{
}

bool TWPluginListPopulatorPlugin::isOfferedInSlot (const juce::String& moduleName, int slot)
{
    if (moduleName == "Direct")
        return slot == ampSlot;
    if (moduleName == "Zuvu Vaderiduz" || moduleName == "Rara Vevevuve RI")
        return slot == stompEffectSlot;
    if (moduleName == "Bassline only")
        return slot == midiMachine1Slot;
    // Names not listed above are offered in every slot.
    return true;
}

int TWPluginListPopulatorPlugin::populate (juce::StringArray& names)
{
    const auto current = controller.getSlot (slotIndex).getProcessorDisplayName();
    int position = -1;
    for (const auto& description : controller.getPluginListForSlot (slotIndex))
    {
        if (! isOfferedInSlot (description.name, slotIndex))
            continue;
        const auto name = formatPluginDisplayName (description);
        // Matching uses the formatted display name, the same form in which the slot reports its
        // module.
        if (name == current)
            position = names.size();
        names.add (name);
    }
    showModuleWidgets();
    return position;
}

void TWPluginListPopulatorPlugin::showModuleWidgets()
{
    const auto processor = controller.getSlot (slotIndex).getProcessor();
    if (editButton != nullptr)
        editButton->setVisible (processor != nullptr && processor->getEditorKind() != 0);
    if (programList != nullptr)
    {
        // With more than one program the list refills its items; with one program or none it is
        // hidden.
        if (processor != nullptr && processor->getNumPrograms() > 1)
            programList->refreshPrograms();
        else
            programList->setVisible (false);
    }
}

juce::String TWPluginListPopulatorPlugin::choose (TWPluginList&, const juce::String& name)
{
    const auto error = controller.loadModule (slotIndex, name, {});
    showModuleWidgets();
    return error;
}

juce::String TWPluginListPopulatorPlugin::clear (TWPluginList&)
{
    // Passes an empty module name, as the "None" pick also does through choose; here the widgets
    // are hidden directly instead of being re-derived.
    const auto error = controller.loadModule (slotIndex, {}, {});
    if (editButton != nullptr)
        editButton->setVisible (false);
    if (programList != nullptr)
        programList->setVisible (false);
    return error;
}
} // namespace corvane
