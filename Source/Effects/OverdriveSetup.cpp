/*
 * Runs the overdrive pedal's chain. The constructor fixes the model and configures the chain at
 * 44100 Hz with 2x oversampling. configure re-rates every stage in place. run copies the float
 * input into a double buffer, filters it, clips it at twice the rate when the factor is 2, and
 * writes it back as floats before the model's tone filter. setDrive reaches both clippers; setTone
 * only reaches the model's tone filter.
 */
#include "Effects/OverdriveSetup.h"

namespace corvane
{
// Any model other than 0 is stored as 1, so clipper() and toneFilter() only ever choose between
// two cases.
OverdriveSetup::OverdriveSetup (int m) noexcept : model (m == 0 ? 0 : 1)
{
    configure (44100, 2);
}

void OverdriveSetup::configure (int newSampleRate, int newFactor) noexcept
{
    sampleRate = newSampleRate;
    // Any factor but 2 becomes 1: configure(48000, 4) runs the clipper at 48000 Hz without
    // oversampling.
    factor = newFactor == 2 ? 2 : 1;
    const int innerRate = factor * sampleRate;

    highPass.setup (ButterworthFilter::Kind::highPass, 80.0, 2, sampleRate);
    highPass.clear();
    setShelf (defaultShelfGain);
    firstShelf.clear();
    secondShelf.clear();
    oversampler.clear();
    // The clippers and the 17 kHz low-pass run at the inner rate; the high-pass, the shelves and
    // the tone filter run at the outer rate.
    sd1Clipper.setSampleRate (innerRate);
    ts9Clipper.setSampleRate (innerRate);
    lowPass.setup (ButterworthFilter::Kind::lowPass, 17000.0, 3, innerRate);
    lowPass.clear();
    decimator.setFactor (factor);
    for (PedalToneFilter* tone : { (PedalToneFilter*) &sd1Tone, (PedalToneFilter*) &ts9Tone })
    {
        tone->clearHistory();
        tone->setSampleRate (sampleRate);
    }
}

void OverdriveSetup::setDrive (double clipperDrive) noexcept
{
    sd1Clipper.applyDrive (clipperDrive);
    ts9Clipper.applyDrive (clipperDrive);
}

void OverdriveSetup::setShelf (double gain) noexcept
{
    firstShelf.setup (300.0, gain, sampleRate);
    secondShelf.setup (300.0, 1.0 / gain, sampleRate);
}

void OverdriveSetup::run (const float* input, float* output, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        outer[(size_t) i] = input[i];

    highPass.process (outer.data(), n);
    firstShelf.process (outer.data(), n);

    if (factor == 2)
    {
        // The oversampler turns n samples into 2n in inner, which holds up to 2 * maximumBlock.
        // The decimator, reset to phase 0 by configure, keeps one sample in two, so exactly n
        // samples return to outer.
        oversampler.process (outer.data(), inner.data(), n);
        clipper().process (inner.data(), inner.data(), 2 * n);
        lowPass.process (inner.data(), 2 * n);
        decimator.process (inner.data(), outer.data(), 2 * n);
    }
    else
    {
        clipper().process (outer.data(), outer.data(), n);
    }

    secondShelf.process (outer.data(), n);

    for (int i = 0; i < n; ++i)
        output[i] = (float) outer[(size_t) i];

    // The tone filter runs last, in place on the float output.
    toneFilter().process (output, output, n);
}
} // namespace corvane
