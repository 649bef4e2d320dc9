#pragma once

#include "Gui/Panels/RackPanel.h"

#include <array>
#include <memory>

namespace corvane
{
class TWPluginList;

/** The rack panel "MIDI Machines": the modules of the four MIDI-machine
    slots of player 0, which run as a chain after the velocity and legato
    stages. Each list offers "None", the item that opens the script editor,
    then the catalogue's machines, and handles its own picks; the panel only
    re-reads the lists in `refresh`.

    Message thread only.
*/
class MIDIMachineComponent : public RackPanel
{
public:
    static constexpr int numMachines = 4;

    MIDIMachineComponent (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~MIDIMachineComponent() override;

    void refresh() override;
    int getNumRows() override { return numMachines; }
    void resized() override;
    TWList* getSlotList (int slot) override;

    TWPluginList& getList (int machine) const { return *lists[(size_t) machine]; }

private:
    // Kept apart from the section's owned children, so that the background
    // bands run down the whole panel.
    std::array<std::unique_ptr<juce::Label>, numMachines> labels;
    std::array<std::unique_ptr<TWPluginList>, numMachines> lists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMachineComponent)
};
} // namespace corvane
