/*
 * Maps a processed slot index to its patch key and browser category through two parallel tables in
 * enum order; any index outside 0..13, including the unused slot 14, yields an empty string.
 */
#include "Engine/Processors/ModuleSlot.h"

namespace corvane
{
namespace
{
// Indexed by ModuleSlot value, so entry i must stay in step with enum value i in both tables.
constexpr const char* patchKeys[numProcessedSlots] = {
    "midimachine1", "midimachine2", "midimachine3", "midimachine4",
    "tool", "instrument", "instrument-effect", "stomp-effect",
    "amp", "amp-effect", "amp-cabinet", "master-effect",
    "reverb-cabinet", "reverb"
};

constexpr const char* categoryNames[numProcessedSlots] = {
    "MIDI Machines", "MIDI Machines", "MIDI Machines", "MIDI Machines",
    "Tools", "Instruments", "Effects", "Effects",
    "Amps", "Effects", "Amp Cabinets", "Effects",
    "Cabinets", "Reverbs"
};
} // namespace

juce::String getSlotPatchKey (int slot)
{
    return (slot >= 0 && slot < numProcessedSlots) ? juce::String (patchKeys[slot]) : juce::String();
}

juce::String getSlotCategoryName (int slot)
{
    return (slot >= 0 && slot < numProcessedSlots) ? juce::String (categoryNames[slot]) : juce::String();
}
} // namespace corvane
