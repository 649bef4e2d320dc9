#pragma once

#include <vector>

namespace corvane::test
{
/** A plucked bass string rendered by modal synthesis, for recognition tests.

    Each harmonic k sounds at k * f0 * sqrt (1 + B k^2) (slight stiffness
    inharmonicity) with the amplitude a triangle-shaped pluck at pluckPosition
    gives it (sin (k pi p) / k^2, smooth and with odd and even harmonics), decays
    faster the higher it is, and is damped quickly once the note is released.
    Unlike a noise-excited string, the harmonic amplitudes are smooth, as a real
    bass's are.
*/
struct PluckedString
{
    double sampleRate = 48000.0;
    double pluckPosition = 0.2;     // fraction of the string length from the bridge
    double inharmonicity = 0.0002;  // B
    double decaySeconds = 2.5;      // of the fundamental
    double releaseSeconds = 0.04;   // time constant once released
    int harmonics = 40;

    /** Adds one note into out (resized as needed) starting at onsetSample. */
    void addNote (std::vector<float>& out, double midiNote, double peak, int onsetSample, int lengthSamples,
                  int releaseTailSamples) const;

    static double midiNoteToHz (double note);
};
} // namespace corvane::test
