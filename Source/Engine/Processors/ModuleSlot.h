#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Index of a module slot in the player, in the order of the player's slot
    array. The patch key is the name under which a patch stores the slot's module.

    Slots 0-13 are processed in the player's fixed chain; the last slot is
    allocated with the others but no stage processes it and no patch stores it.
*/
enum ModuleSlot : int
{
    midiMachine1Slot = 0,
    midiMachine2Slot = 1,
    midiMachine3Slot = 2,
    midiMachine4Slot = 3,
    toolSlot = 4,
    instrumentSlot = 5,
    instrumentEffectSlot = 6,
    stompEffectSlot = 7,
    ampSlot = 8,
    ampEffectSlot = 9,
    ampCabinetSlot = 10,
    masterEffectSlot = 11,
    reverbCabinetSlot = 12,
    reverbSlot = 13,
    unusedSlot = 14
};

/** Every slot the player allocates. */
constexpr int numModuleSlots = 15;
/** The slots that the chain processes and patches store (0 to 13). */
constexpr int numProcessedSlots = 14;

/** "midimachine1" .. "reverb"; empty for the unused slot and any other index. */
juce::String getSlotPatchKey (int slot);

/** The browser's category title for a slot ("MIDI Machines", "Tools",
    "Instruments", "Effects", "Amps", "Amp Cabinets", "Cabinets", "Reverbs");
    empty for the unused slot and any other index. */
juce::String getSlotCategoryName (int slot);
} // namespace corvane
