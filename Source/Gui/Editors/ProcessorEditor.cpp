/*
 * Builds the part shared by every column editor. It keeps the slot's processor and takes its name,
 * and it adds a program list only when the processor reports more than one program; a choice in
 * that list sets the program and calls refresh.
 */
#include "Gui/Editors/ProcessorEditor.h"

#include "Application/TarnwickInterface.h"
#include "Gui/TWProgramList.h"

namespace corvane
{
ProcessorEditor::ProcessorEditor (MainComponentBase& main, TarnwickInterface& c, int s)
    : TWComponent (c.getResources()), mainComponent (main), controller (c), slot (s),
      processor (c.getSlotProcessor (s))
{
    // Children still receive clicks, while the editor's own empty area passes them to what lies
    // behind.
    setInterceptsMouseClicks (false, true);
    if (processor == nullptr)
        return;
    setName (processor->getName());
    juce::StringArray programs;
    processor->getProgramNames (programs);
    if (programs.size() > 1)
    {
        programList = std::make_unique<TWProgramList> (main, c.getSlot (s));
        programList->setRepaintsOnMouseActivity (false);
        programList->setTooltip ("Select a program");
        addOnTop (*programList);
    }
}

ProcessorEditor::~ProcessorEditor()
{
    programList.reset();
    ownedChild.reset();
}

void ProcessorEditor::resized()
{
    if (programList == nullptr)
        return;
    const int w = getWidth(), g = getGap();
    // The selector starts 3 gaps right of the middle and ends one gap before the right edge.
    programList->setBounds (w / 2 + 3 * g, g, w / 2 - 4 * g, getRowHeight());
}

void ProcessorEditor::listChanged (TWList* list)
{
    if (processor == nullptr || list == nullptr)
        return;
    // Item ids count from 1 and program indices from 0, so id 3 selects program 2.
    processor->setCurrentProgram (list->getSelectedId() - 1);
    refresh();
}
} // namespace corvane
