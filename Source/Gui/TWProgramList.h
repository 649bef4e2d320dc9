#pragma once

#include "Gui/TWList.h"

namespace corvane
{
class PluginManager;

/** Chooses the current program of the module in one slot, and follows
    program changes made elsewhere (MIDI, another panel) every 500 ms. Hidden
    unless the module has two or more programs.

    Message thread only.
*/
class TWProgramList : public TWList,
                      public TWListListener,
                      private juce::Timer
{
public:
    static constexpr int timerMilliseconds = 500;

    TWProgramList (MainComponentBase& mainComponent, PluginManager& slot);
    ~TWProgramList() override;

    /** Refills the items from the slot's module and shows its current program. */
    void refreshPrograms();

    void listChanged (TWList* list) override;
    void timerCallback() override;

    PluginManager& getSlot() const noexcept { return slot; }

private:
    PluginManager& slot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWProgramList)
};
} // namespace corvane
