/*
 * Two music helpers. The first guesses a chord's root by scoring each of the twelve pitch classes
 * from the bass and from the fifths, fourths and thirds among the lowest notes. The second turns a
 * fretted tab note into a MIDI note message on channel 1.
 */
#include "MidiProcessors/ChordAnalysis.h"

#include <algorithm>
#include <array>

namespace corvane
{
int estimateChordRoot (PitchMask mask) noexcept
{
    const auto notes = mask.lowestNotes (6);
    if (notes.isEmpty())
        return -1;

    std::array<bool, 12> present {};
    notes.forEachNote ([&present] (int note) { present[(size_t) (note % 12)] = true; });
    const int bass = notes.lowest() % 12;
    auto has = [&present] (int pitchClass) { return present[(size_t) (pitchClass % 12)]; };

    std::array<int, 12> score {};
    for (int c = 0; c < 12; ++c)
    {
        if (c == bass)
            score[(size_t) c] = 2;
        else if (has (c) && (has (c + 7) || (c + 4) % 12 == bass || (c + 3) % 12 == bass))
            score[(size_t) c] = 1;
    }

    // A fourth above a scoring class is the likelier root (the class is its fifth).
    for (int c = 0; c < 12; ++c)
    {
        if (score[(size_t) c] > 0 && has (c + 5))
        {
            score[(size_t) c] -= 1;
            if (c == bass)
                score[(size_t) ((c + 5) % 12)] += 1;
        }
    }

    for (int c = 0; c < 12; ++c)
    {
        const int aboveBass = ((c - bass) % 12 + 12) % 12;
        if (score[(size_t) c] == 0 && has (c + 7) && aboveBass != 2 && aboveBass != 5 && aboveBass != 8 && ! has (c + 11))
            score[(size_t) c] = 1;
        if (has (c) && has (c + 7) && (has (c + 4) || has (c + 3)))
            score[(size_t) c] += 1;
    }

    // This picks the first highest score, so ties go to the lower pitch class. For E G C, present
    // is {0,4,7} and the bass is 4. Class 4 scores 2 as the bass. Class 0 scores 1, then gains 1
    // for its full triad. The tie at 2 returns C.
    return (int) (std::max_element (score.begin(), score.end()) - score.begin());
}

juce::MidiMessage makeTabNoteMessage (const TabNote& note, const Tuning& tuning)
{
    // For example, open note 40, transpose 0, fret 5 and offset 0 give note 45; a sum of 130 wraps
    // to 2.
    const int number = (tuning.getRawOpenNote (note.string) + tuning.getTranspose() + note.fret + tuning.getExtraOffset()) % 128;
    if (note.velocity == 0)
        return juce::MidiMessage::noteOff (1, number, (juce::uint8) 0);
    return juce::MidiMessage::noteOn (1, number, (juce::uint8) std::min<int> (note.velocity, 127));
}
} // namespace corvane
