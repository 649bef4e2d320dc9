/*
 * Maps CC numbers to control ids. learn edits the map in memory, and load rebuilds it from a
 * patch's "midilearn" tree by walking the control table. When one CC appears twice, the later
 * table row overwrites the earlier one.
 */
#include "Application/MidiLearnMap.h"

#include "Application/ControlInfo.h"
#include "Patches/PatchTree.h"

namespace corvane
{
int MidiLearnMap::controlFor (int cc) const
{
    const auto found = map.find (cc);
    return found != map.end() ? found->second : -1;
}

int MidiLearnMap::getLearnedController (int controlId) const
{
    for (const auto& [cc, control] : map)
        if (control == controlId)
            return cc;
    return -1;
}

void MidiLearnMap::learn (int cc, int controlId)
{
    // Only this control's first entry in CC order is dropped; assigning cc then replaces whatever
    // control cc steered.
    for (auto entry = map.begin(); entry != map.end(); ++entry)
        if (entry->second == controlId)
        {
            map.erase (entry);
            break;
        }
    map[cc] = controlId;
}

void MidiLearnMap::load (const juce::ValueTree& midiLearn)
{
    map.clear();
    if (! midiLearn.isValid())
        return;
    for (const auto& row : ControlInfo::getRows())
    {
        const auto element = getChildTree (midiLearn, makeMidiLearnKey (row.name));
        if (element.isValid())
            map[(int) PatchTree::parseInteger (element.getProperty ("value").toString())] = row.id;
    }
}
} // namespace corvane
