#pragma once

#include "Effects/ButterworthFilter.h"
#include "Effects/Circuits/ToneStackCoefficients.h"
#include "Effects/Circuits/TanhFilter.h"
#include "Effects/Circuits/TransistorClassAFilter.h"
#include "Effects/Circuits/Triode2Filter.h"
#include "Effects/Oversampler2x.h"

#include <array>

namespace corvane
{
/** The amplifier's signal chain, holding every filter whatever the kind:

        k = 2: high-pass 60 Hz -> 2x oversampler -> stage -> low-pass 17 kHz
               (order 3) -> keep one sample in two -> tone stack
        k = 1: high-pass 60 Hz -> stage -> tone stack

    The stage is the kind's: 0 the tanh shaper, 1 the triode, 2 the class-A
    transistor (any other kind runs as 0). The chain computes in double
    between its float ends; the tone stack runs in single precision.

    configure() re-rates everything in place for a sample rate and an
    oversampling factor: stages fully set up at the inner rate, every filter
    state cleared, the tone knobs re-applied. Nothing here allocates, so the
    audio thread may configure and run it. Owned by the amplifier effect;
    only the audio thread touches it once the effect is constructed.
*/
class AmpSetup
{
public:
    static constexpr int maximumBlock = 1024;

    explicit AmpSetup (int kind) noexcept;

    /** Sample rate in Hz, oversampling factor 1 or 2. */
    void configure (int sampleRate, int factor) noexcept;

    /** Knob positions already checked to lie in [0, 1]; runs the tone set-up once. */
    void setTone (float low, float middle, float high) noexcept;

    /** n samples (at most maximumBlock) through the chain; the arrays may be the same. */
    void run (const float* input, float* output, int n) noexcept;

    int getKind() const noexcept { return kind; }
    int getSampleRate() const noexcept { return sampleRate; }
    int getFactor() const noexcept { return factor; }

    TanhFilter tanh;
    ButterworthFilter highPass;
    Oversampler2x oversampler;
    Triode2Filter triode;
    TransistorClassAFilter classA;
    ButterworthFilter lowPass;
    Decimator decimator;
    ToneStackCoefficients toneStack;

private:
    void runStage (double* samples, int n) noexcept;

    const int kind;
    int sampleRate = 0;
    int factor = 1;
    std::array<double, maximumBlock> outer {};
    std::array<double, 2 * maximumBlock> inner {};
};
} // namespace corvane
