#pragma once

#include <array>

namespace corvane
{
/** The nine diatonic modes the arpeggiator plays in, the qualities of the
    triads on their degrees and the chord tones of each quality.

    Modes, in parameter order: Ionian, Dorian, Phrygian, Lydian, Mixolydian,
    Aeolian, Locrian, Melodic, Harmonic, each as the seven semitone steps from
    degree to degree. The triad on degree d of mode m has the quality of the
    major-scale pattern's entry (m + d) mod 7; the melodic and harmonic modes
    reuse the rotations of the first two.

    Constant tables and pure functions: safe on any thread.
*/
struct ScaleModeTable
{
    static constexpr int numModes = 9;
    static constexpr int numDegrees = 7;
    static constexpr int numChordTones = 6;

    enum Quality
    {
        major = 0,
        minor = 1,
        diminished = 2
    };

    using TriadQualities = std::array<int, numDegrees>;

    /** The sharp name of a pitch's class: "C", "C#", ... "B". */
    static const char* pitchClassName (int pitch) noexcept;

    /** The mode's name ("Ionian" ...); empty outside 0..8. */
    static const char* modeName (int mode) noexcept;

    /** The semitones from degree to the next; mode in 0..8. */
    static const std::array<int, numDegrees>& modeSteps (int mode) noexcept;

    /** The qualities of the triads on the seven degrees of mode (0..8). */
    static TriadQualities buildTriadQualities (int mode) noexcept;

    /** The degree 0..6 of the pitch's class in the key of tonic (0..11) and
        mode (0..8), or -1 when the class is not in the scale. */
    static int degreeOfPitchClass (int pitch, int tonic, int mode) noexcept;

    /** Semitones of chord tone i (0..5, rising over two octaves) above the
        root of a triad of quality (0..2). */
    static int chordInterval (int quality, int tone) noexcept;
};
} // namespace corvane
