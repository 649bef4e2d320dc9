/*
 * Builds the four MIDI-machine choosers, each bound to a consecutive module slot from
 * midiMachine1Slot, and lays them out one per row. The lists handle their own picks. The panel
 * only re-reads them and maps a slot number back to its list.
 */
#include "Gui/Panels/MIDIMachineComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Gui/TWPluginList.h"

namespace corvane
{
MIDIMachineComponent::MIDIMachineComponent (MainComponentBase& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "MIDI Machines", juce::Colour (0xff000000), 0.75f)
{
    for (int machine = 0; machine < numMachines; ++machine)
    {
        // The first machine gets the guitar's MIDI and each later one gets the output of the one
        // before. For machine 2 the tooltip names Midi Machine 2, which is the 1-based name of the
        // previous list.
        const auto tooltip = machine == 0 ? juce::String ("Select a Midi Machine processor. This will process the midi "
                                                          "output of your guitar.")
                                          : "Select a Midi Machine processor. This will process the output of Midi "
                                            "Machine "
                                                + juce::String (machine) + ".";
        labels[(size_t) machine] = addLabel ("MIDI FX");
        lists[(size_t) machine] = addSlotPluginList (main, c, "Select MIDI Machine", midiMachine1Slot + machine,
                                                     nullptr, nullptr, true, true, tooltip);
    }
    refresh();
}

MIDIMachineComponent::~MIDIMachineComponent() = default;

void MIDIMachineComponent::refresh()
{
    for (auto& list : lists)
        list->refreshItems();
}

TWList* MIDIMachineComponent::getSlotList (int slot)
{
    // Maps a slot back to its list. For example, midiMachine1Slot + 2 gives list 2, and any slot
    // outside the four gives null.
    const int machine = slot - midiMachine1Slot;
    return machine >= 0 && machine < numMachines ? lists[(size_t) machine].get() : nullptr;
}

void MIDIMachineComponent::resized()
{
    RackPanel::resized();
    const auto grid = computePanelGrid (getWidth(), getRowHeight());
    int y = getFirstRowY();
    for (int machine = 0; machine < numMachines; ++machine)
    {
        placeRow (grid, y, labels[(size_t) machine].get(), lists[(size_t) machine].get());
        // Rows step down by one row height plus one gap.
        y += getRowHeight() + getGap();
    }
}
} // namespace corvane
