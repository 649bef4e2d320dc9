#pragma once

#include "Engine/Processors/VSTHostProcessor.h"
#include "Gui/TWComponent.h"
#include "Gui/TWList.h"

#include <memory>

namespace corvane
{
class MainComponentBase;
class TWProgramList;
class TarnwickInterface;

/** Base of every editor shown in a module column: bound to one slot of the
    player, named after the module the slot held when it was built (and
    keeping that module alive), with the module's program selector on the
    right half of its top band when the module has two or more programs.

    The editor itself takes no clicks, only its children do, so clicks on its
    empty top band reach the column's title strip behind it. It never looks
    at the slot again: the column is rebuilt, editor and all, when the slot
    changes. Only the editors of generated modules, which install each new
    module themselves, move their reference along.

    Message thread only.
*/
class ProcessorEditor : public TWComponent,
                        public TWListListener
{
public:
    ProcessorEditor (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~ProcessorEditor() override;

    /** The width in pixels the editor wants at `height` pixels; a square by default. */
    virtual int getPreferredWidth (int height) { return height; }

    /** Re-reads the module's values into the widgets. */
    virtual void refresh() {}

    /** Places the program selector (when there is one) on the right half of the top band. */
    void resized() override;

    /** Makes the program of the chosen item current (ids count from 1). */
    void listChanged (TWList* list) override;

    int getSlot() const noexcept { return slot; }
    VSTHostProcessor* getProcessor() const noexcept { return processor.get(); }
    TWProgramList* getProgramList() const noexcept { return programList.get(); }

protected:
    MainComponentBase& mainComponent;
    TarnwickInterface& controller;
    const int slot;
    VSTHostProcessor::Ptr processor;
    std::unique_ptr<TWProgramList> programList;
    /** One more child that a subclass may hand to the base to own. */
    std::unique_ptr<juce::Component> ownedChild;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorEditor)
};
} // namespace corvane
