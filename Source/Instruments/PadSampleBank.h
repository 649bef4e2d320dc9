#pragma once

#include "Engine/Music/SampleBank.h"
#include "Engine/Voices/Envelope.h"
#include "Instruments/MonoSound.h"

#include <cstdint>
#include <vector>

namespace corvane
{
/** A sample bank whose sounds are synthesised from a smooth harmonic
    spectrum: each harmonic spread over a narrow Gaussian band, each bin given
    a random phase, and one inverse real FFT of 262144 points turning the
    spectrum into a seamless loop of about 5.9 s at 44100 Hz. Where the bands
    of two harmonics overlap, a bin keeps the larger value.

    The phases come from a private 15-bit generator with a fixed seed, one
    draw per bin in bin order, so a bank built the same way is the same.

    Threads: built on one thread (the pad synthesiser's warm-up thread, a
    script call); read-only once shared. Generation allocates.
*/
class PadSampleBank : public SampleBank
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PadSampleBank>;

    static constexpr int spectrumBins = 131072;
    static constexpr int transformSize = 262144;
    static constexpr double sampleRate = 44100.0;

    PadSampleBank();
    ~PadSampleBank() override;

    /** Merges one Gaussian band of a harmonic (Hz, amplitude, bandwidth in
        cents) into spectrum: each bin keeps the larger of old and new value. */
    void addHarmonic (double frequency, double amplitude, double bandwidthCents);

    /** Divides spectrum by its largest value (nothing for an all-zero spectrum). */
    void normalizeSpectrum();

    /** Synthesises spectrum into a whole-loop sound for one note, appends it
        to the bank and returns it. */
    MonoSound::Ptr generateNoteSound (int note);

    std::vector<float> spectrum;           // magnitude per bin of 44100/262144 Hz
    int spectrumSize = spectrumBins;
    int sampleCount = transformSize;
    Envelope envelope;                     // copied into every generated sound

private:
    /** 0..32767, as the classic C library generator gives. */
    int nextRandom() noexcept;

    std::uint32_t randomState = 1;
};
} // namespace corvane
