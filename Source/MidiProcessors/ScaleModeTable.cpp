/*
 * Holds the arpeggiator's constant scale tables and answers lookups on them: mode names and steps,
 * triad qualities per degree, the scale degree of a pitch class and chord-tone intervals. Every
 * lookup that takes a mode clamps it to 0..8 through limitedMode, except modeName, which answers
 * empty instead.
 */
#include "MidiProcessors/ScaleModeTable.h"

#include <algorithm>

namespace corvane
{
namespace
{
    struct Mode
    {
        const char* name;
        std::array<int, ScaleModeTable::numDegrees> steps;
    };

    constexpr std::array<Mode, ScaleModeTable::numModes> modes { {
        { "Ionian", { 2, 2, 1, 2, 2, 2, 1 } },
        { "Dorian", { 2, 1, 2, 2, 2, 1, 2 } },
        { "Phrygian", { 1, 2, 2, 2, 1, 2, 2 } },
        { "Lydian", { 2, 2, 2, 1, 2, 2, 1 } },
        { "Mixolydian", { 2, 2, 1, 2, 2, 1, 2 } },
        { "Aeolian", { 2, 1, 2, 2, 1, 2, 2 } },
        { "Locrian", { 1, 2, 2, 1, 2, 2, 2 } },
        { "Melodic", { 2, 1, 2, 2, 2, 2, 1 } },
        { "Harmonic", { 2, 1, 2, 2, 1, 3, 1 } },
    } };

    // The triads of the major scale's degrees: major, minor, minor, major, major, minor, diminished.
    constexpr std::array<int, ScaleModeTable::numDegrees> majorScaleQualities { 0, 1, 1, 0, 0, 1, 2 };

    // Rows follow the Quality enum, and each row holds root, third and fifth, then the same three
    // an octave up: minor gives 0, 3, 7, 12, 15, 19.
    constexpr std::array<std::array<int, ScaleModeTable::numChordTones>, 3> chordIntervals { {
        { 0, 4, 7, 12, 16, 19 },
        { 0, 3, 7, 12, 15, 19 },
        { 0, 3, 6, 12, 15, 18 },
    } };

    constexpr const char* pitchClassNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    int limitedMode (int mode) noexcept { return std::clamp (mode, 0, ScaleModeTable::numModes - 1); }
} // namespace

// The double modulo keeps negative pitches in range: -1 gives (-1 % 12 + 12) % 12 = 11, "B".
const char* ScaleModeTable::pitchClassName (int pitch) noexcept { return pitchClassNames[(pitch % 12 + 12) % 12]; }

const char* ScaleModeTable::modeName (int mode) noexcept
{
    return mode >= 0 && mode < numModes ? modes[(size_t) mode].name : "";
}

const std::array<int, ScaleModeTable::numDegrees>& ScaleModeTable::modeSteps (int mode) noexcept
{
    return modes[(size_t) limitedMode (mode)].steps;
}

ScaleModeTable::TriadQualities ScaleModeTable::buildTriadQualities (int mode) noexcept
{
    const int m = limitedMode (mode);
    TriadQualities qualities {};
    for (int d = 0; d < numDegrees; ++d)
        qualities[(size_t) d] = majorScaleQualities[(size_t) ((m + d) % numDegrees)];
    return qualities;
}

int ScaleModeTable::degreeOfPitchClass (int pitch, int tonic, int mode) noexcept
{
    const int pitchClass = (pitch % 12 + 12) % 12;
    const auto& steps = modeSteps (mode);
    int sum = 0;
    // Walks the scale up from the tonic, adding one step per degree: with tonic 0 in Ionian the
    // degrees sit at 0, 2, 4, ..., so pitch 64 (class 4) is degree 2.
    for (int d = 0; d < numDegrees; ++d)
    {
        if (pitchClass == ((tonic + sum) % 12 + 12) % 12)
            return d;
        sum += steps[(size_t) d];
    }
    return -1;
}

int ScaleModeTable::chordInterval (int quality, int tone) noexcept
{
    // An out-of-range quality or tone is clamped, not rejected, so quality 5 reads the diminished
    // row and tone 9 reads tone 5.
    return chordIntervals[(size_t) std::clamp (quality, 0, 2)][(size_t) std::clamp (tone, 0, numChordTones - 1)];
}
} // namespace corvane
