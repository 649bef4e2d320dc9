#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace corvane
{
/** Which MIDI controller (CC number) steers which control, and the control that
    waits for the next controller message to be learned.

    At most one control per CC number, and learning keeps at most one number per
    control. The map belongs to the patch: it is rebuilt from the patch's
    "midilearn" child on every patch apply (a later table row wins where a file
    names one CC twice); the armed control stays armed across a patch apply.

    Message thread.
*/
class MidiLearnMap
{
public:
    static constexpr int noArmedControl = 16;

    /** The control a CC number steers, or -1. */
    int controlFor (int cc) const;

    /** The smallest CC number mapped to a control, or -1. */
    int getLearnedController (int controlId) const;

    /** Maps cc to the control, dropping the control's previous number (the
        first in CC order) and whatever control cc served. */
    void learn (int cc, int controlId);

    void forget (int cc) { map.erase (cc); }

    /** Rebuilds from a patch's "midilearn" child (invalid tree: empty map). */
    void load (const juce::ValueTree& midiLearn);

    void arm (int controlId) { armed = controlId; }
    int getArmedControl() const noexcept { return armed; }
    bool isArmed() const noexcept { return armed != noArmedControl; }

    const std::map<int, int>& getMap() const noexcept { return map; }

private:
    std::map<int, int> map;
    int armed = noArmedControl;
};
} // namespace corvane
