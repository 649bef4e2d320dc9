/*
 * Keeps a program picker in step with the module in one slot. A pick selects a program by name,
 * and a 500 ms timer rewrites the shown name without refilling the items.
 */
#include "Gui/TWProgramList.h"

#include "Engine/Processors/PluginManager.h"
#include "Engine/Processors/ProcessorDescriptions.h"

namespace corvane
{
TWProgramList::TWProgramList (MainComponentBase& main, PluginManager& s)
    : TWList (main, "Select Program", false, true), slot (s)
{
    addListener (this);
    refreshPrograms();
    startTimer (timerMilliseconds);
}

TWProgramList::~TWProgramList() { stopTimer(); }

void TWProgramList::refreshPrograms()
{
    clear();
    const auto current = slot.getCurrentProgramName();
    if (const auto processor = slot.getProcessor())
    {
        juce::StringArray names;
        processor->getProgramNames (names);
        addItems (names);
    }
    setText (current);
    // Visible only with two or more items.
    setVisible (getNumItems() >= 2);
}

void TWProgramList::listChanged (TWList*)
{
    if (const auto processor = slot.getProcessor())
        selectProgramByName (processor.get(), getSelectedItemName());
}

void TWProgramList::timerCallback()
{
    // Follows program changes made elsewhere; the items stay as they are until refreshPrograms.
    if (const auto processor = slot.getProcessor())
        setText (processor->getCurrentProgramName());
}
} // namespace corvane
