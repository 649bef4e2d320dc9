/*
 * Holds and runs the amplifier chain. A 60 Hz high-pass runs at the outer rate. Next comes either
 * the kind's nonlinear stage directly or, at factor 2, oversampling, the stage, a 17 kHz low-pass
 * and decimation at the doubled rate. The tone stack then runs on the float output. configure
 * re-rates every filter and clears its history, so it can run again without rebuilding.
 */
#include "Effects/AmpSetup.h"

namespace corvane
{
AmpSetup::AmpSetup (int k) noexcept : kind (k == 1 || k == 2 ? k : 0)
{
    configure (44100, 1);
}

void AmpSetup::configure (int newSampleRate, int newFactor) noexcept
{
    sampleRate = newSampleRate;
    // Any factor other than 2 becomes 1; e.g. 4 runs without oversampling.
    factor = newFactor == 2 ? 2 : 1;
    const int innerRate = factor * sampleRate;

    highPass.setup (ButterworthFilter::Kind::highPass, 60.0, 2, sampleRate);
    highPass.clear();
    oversampler.clear();
    triode.setSampleRate (innerRate);
    classA.setSampleRate (innerRate);
    lowPass.setup (ButterworthFilter::Kind::lowPass, 17000.0, 3, innerRate);
    lowPass.clear();
    decimator.setFactor (factor);
    toneStack.clearHistory();
    toneStack.setSampleRate (sampleRate);
}

void AmpSetup::setTone (float low, float middle, float high) noexcept
{
    toneStack.setKnobs (low, middle, high);
}

void AmpSetup::runStage (double* samples, int n) noexcept
{
    switch (kind)
    {
        case 1: triode.process (samples, samples, n); break;
        case 2: classA.process (samples, samples, n); break;
        default: tanh.process (samples, samples, n); break;
    }
}

void AmpSetup::run (const float* input, float* output, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        outer[(size_t) i] = input[i];

    highPass.process (outer.data(), n);

    if (factor == 2)
    {
        oversampler.process (outer.data(), inner.data(), n);
        // The stage and low-pass cover 2n samples at the doubled rate before decimation brings
        // them back to n.
        runStage (inner.data(), 2 * n);
        lowPass.process (inner.data(), 2 * n);
        decimator.process (inner.data(), outer.data(), 2 * n);
    }
    else
    {
        runStage (outer.data(), n);
    }

    for (int i = 0; i < n; ++i)
        output[i] = (float) outer[(size_t) i];

    // The tone stack works in place on the float output, after the conversion from double.
    toneStack.process (output, output, n);
}
} // namespace corvane
