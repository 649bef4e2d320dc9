/*
 * Tests the processing node across its types. It covers the gain each gain type targets, the
 * one-block ramp of a new gain, per-sample clippers, cutoff and resonance limits against a
 * reference ladder, and refusal of unknown types, failing upstreams and foreign blocks. It also
 * checks the design rate of filters and reset. Each test calls setup with a type, an upstream node
 * or null, a frequency, a Q and a gain, then runs processWave or process on a block. A node with
 * an upstream first processes that upstream into the same block.
 */
#include "Engine/Voices/VorlanFilter.h"
#include "Engine/Voices/VorlanFilterContext.h"
#include "Engine/Voices/VorlanSpectrum.h"
#include "Engine/Voices/VorlanWave.h"

#include "Engine/SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace corvane
{
namespace
{
    // Every sample of every channel holds value.
    juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
    {
        juce::AudioBuffer<float> block (channels, samples);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), value, samples);

        return block;
    }

    /** Gain of a node for a sine of frequency (Hz) played at sampleRate in
        256-sample blocks, after half a second of settling. */
    double nodeSineGain (VorlanFilter& node, double frequency, double sampleRate)
    {
        const int blockSize = 256;
        // Settling is rounded down to whole blocks: at 48000 Hz, 24000 becomes 93 blocks, which is
        // 23808 samples.
        const int settle = (int) (0.5 * sampleRate) / blockSize * blockSize;
        const int total = settle + (int) sampleRate;
        // w is the phase step per sample in radians.
        const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
        juce::AudioBuffer<float> block (2, blockSize);
        std::complex<double> correlation;
        int measured = 0;

        for (int start = 0; start < total; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, (float) std::sin (w * (start + i)));

            // The right channel is a copy of the left, and only the processed right channel is
            // measured.
            block.copyFrom (1, 0, block, 0, 0, blockSize);
            EXPECT_TRUE (node.processWave (start, 0, 60.0f, 100.0f, block));

            if (start < settle)
                continue;

            for (int i = 0; i < blockSize; ++i, ++measured)
            {
                const double phase = w * (start + i);
                // Correlating with sin and cos captures the output's amplitude at this frequency
                // whatever its phase shift. An output of A·sin(phase + φ) sums to about A·N/2 in
                // magnitude.
                correlation += (double) block.getSample (1, i) * std::complex<double> (std::sin (phase), std::cos (phase));
            }
        }

        // Doubling and dividing by the count undoes the N/2, so a node that passes the sine
        // unchanged returns about 1.
        return 2.0 * std::abs (correlation) / measured;
    }
} // namespace

TEST (VorlanFilter, TargetGainOfTheGainTypes)
{
    struct Case
    {
        int type;
        float gain;
        float expected;
    };

    // Decibel gains at -100 and below give 0. 0 dB gives 1, and 6 dB gives 10^(6/20) ≈ 1.9952623.
    // A linear gain is taken as is, and a hard clip keeps its gain even when it is negative.
    const Case cases[] = {
        { VorlanFilter::gainDecibels, -100.0f, 0.0f },
        { VorlanFilter::gainDecibels, -120.0f, 0.0f },
        { VorlanFilter::gainDecibels, 0.0f, 1.0f },
        { VorlanFilter::gainDecibels, 6.0f, 1.9952623f },
        { VorlanFilter::gainLinear, 0.5f, 0.5f },
        { VorlanFilter::hardClip, -3.0f, -3.0f },
    };

    VorlanFilterContext context;

    for (const auto& c : cases)
    {
        VorlanFilter node (&context);
        node.setup (c.type, nullptr, 1000.0f, 0.7f, c.gain);
        EXPECT_NEAR (node.getTargetGain(), c.expected, 1.0e-6f) << "type " << c.type << " gain " << c.gain;
    }
}

TEST (VorlanFilter, NewGainNodeRampsUpOverItsFirstBlockThenHolds)
{
    VorlanFilterContext context;

    for (int type : { (int) VorlanFilter::gainDecibels, (int) VorlanFilter::gainLinear })
    {
        VorlanFilter node (&context);
        // 6 dB and a linear 2 give nearly the same target, about 2.
        node.setup (type, nullptr, 0.0f, 0.0f, type == VorlanFilter::gainDecibels ? 6.0f : 2.0f);
        const float target = node.getTargetGain();
        const int n = 64;

        auto block = constantBlock (2, n, 1.0f);
        ASSERT_TRUE (node.processWave (0, 0, 60.0f, 100.0f, block));

        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (block.getSample (1, i), target * (float) i / (float) n, 1.0e-5f) << "type " << type << " sample " << i;

        block = constantBlock (2, n, 1.0f);
        // The second block holds the target throughout, and the rendered count covers both blocks
        // (128).
        ASSERT_TRUE (node.processWave (n, 0, 60.0f, 100.0f, block));
        EXPECT_FLOAT_EQ (block.getSample (0, 0), target);
        EXPECT_FLOAT_EQ (block.getSample (1, n - 1), target);
        EXPECT_EQ (node.getRenderedSamples(), 2 * n);
    }
}

TEST (VorlanFilter, ClippersShapeEverySample)
{
    VorlanFilterContext context;

    struct Case
    {
        int type;
        float gain;
        float in;
        float out;
    };

    // A hard clip multiplies by the gain and then limits to ±1: 0.7·2 = 1.4 becomes 1, and -0.2·2
    // stays -0.4. A soft clip gives tanh(gain·input).
    const Case cases[] = {
        { VorlanFilter::hardClip, 2.0f, 0.7f, 1.0f },
        { VorlanFilter::hardClip, 2.0f, -0.2f, -0.4f },
        { VorlanFilter::hardClip, 2.0f, -0.9f, -1.0f },
        { VorlanFilter::softClip, 1.0f, 1.0f, std::tanh (1.0f) },
        { VorlanFilter::softClip, 3.0f, -0.1f, std::tanh (-0.3f) },
    };

    for (const auto& c : cases)
    {
        VorlanFilter node (&context);
        node.setup (c.type, nullptr, 1000.0f, 1.0f, c.gain);
        auto block = constantBlock (2, 4, c.in);
        ASSERT_TRUE (node.processWave (0, 0, 60.0f, 100.0f, block));
        // Reading two channels at two positions shows that the shaping reaches every sample, not
        // just the first.
        EXPECT_FLOAT_EQ (block.getSample (0, 3), c.out) << "type " << c.type << " in " << c.in;
        EXPECT_FLOAT_EQ (block.getSample (1, 0), c.out) << "type " << c.type << " in " << c.in;
    }

    // The saturator is a quiet divider below full scale, and bounded above it.
    VorlanFilter saturator (&context);
    saturator.setup (VorlanFilter::saturator, nullptr, 1000.0f, 1.0f, 1.0f);
    // A constant full-scale input over 4096 samples must come out above 0.1 and below 2 in peak
    // magnitude.
    auto block = constantBlock (1, 4096, 1.0f);
    ASSERT_TRUE (saturator.processWave (0, 0, 60.0f, 100.0f, block));
    EXPECT_GT (block.getMagnitude (0, 4096), 0.1f);
    EXPECT_LT (block.getMagnitude (0, 4096), 2.0f);
}

TEST (VorlanFilter, CutoffAndResonanceLimits)
{
    VorlanFilterContext context;
    VorlanFilter node (&context);
    // The cutoff is stored as 20000 although 30000 was asked, and the resonance of 23 is out of
    // range too.
    node.setup (VorlanFilter::ladder, nullptr, 30000.0f, 23.0f, 1.0f);
    EXPECT_EQ (node.getCutoff(), 20000.0f);

    // The ladder runs at 16000 Hz and resonance 0.9: a ladder of our own with
    // those settings gives the same samples.
    LadderFilter reference;
    reference.clear();
    // The reference uses 44100 Hz, the rate nodes design their filters for.
    reference.sampleRate = 44100.0;

    auto block = constantBlock (2, 256, 0.0f);
    for (int i = 0; i < 256; ++i)
        block.setSample (0, i, (float) std::sin (0.3 * i) * 0.5f);

    const auto input = block;
    ASSERT_TRUE (node.processWave (0, 0, 60.0f, 100.0f, block));

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (block.getSample (0, i), (float) reference.processSample (input.getSample (0, i), 16000.0, (double) 0.9f)) << i;
}

TEST (VorlanFilter, RefusesWhatItCannotRender)
{
    VorlanFilterContext context;

    // Type 0 is the constructed, unset type; 12 and 99 are also refused. Only type 0 leaves the
    // cleared block untouched, and none of them counts any rendered samples.
    for (int type : { 0, 12, 99 })
    {
        VorlanFilter node (&context);
        node.setup (type, nullptr, 1000.0f, 1.0f, 1.0f);
        juce::AudioBuffer<float> block (2, 16);
        block.clear();
        EXPECT_FALSE (node.processWave (0, 0, 60.0f, 100.0f, block)) << type;
        EXPECT_EQ (block.hasBeenCleared(), type == 0) << type;
        EXPECT_EQ (node.getRenderedSamples(), 0);
    }

    // A failing upstream node stops the chain before this node runs.
    VorlanFilter failing (&context), gain (&context);
    // failing was never set up, so it keeps type 0. Processing it fails, and the gain node then
    // leaves the block at 1.
    gain.setup (VorlanFilter::gainLinear, &failing, 0.0f, 0.0f, 2.0f);
    auto block = constantBlock (2, 16, 1.0f);
    EXPECT_FALSE (gain.processWave (0, 0, 60.0f, 100.0f, block));
    EXPECT_EQ (block.getSample (0, 15), 1.0f);

    // A block that is neither a wave nor a spectrum.
    struct OtherAudio : VorlanAudio
    {
        void clear() noexcept override {}
        bool copyFrom (const VorlanAudio&) noexcept override { return false; }
        int getNumChannels() const noexcept override { return 1; }
        int getNumSamples() const noexcept override { return 1; }
        float getLevel() const noexcept override { return 0.0f; }
    } other;

    EXPECT_FALSE (gain.process (0, 0, 60.0f, 100.0f, &other));
    VorlanSpectrum spectrum (16);
    // A spectrum is accepted even though processWave works only on sample blocks.
    EXPECT_TRUE (gain.process (0, 0, 60.0f, 100.0f, &spectrum));
}

TEST (VorlanFilter, ChainsPullTheirUpstreamAndAcceptOneChannel)
{
    VorlanFilterContext context;
    VorlanFilter first (&context), second (&context);
    first.setup (VorlanFilter::gainLinear, nullptr, 0.0f, 0.0f, 0.5f);
    // The clipper pulls first through itself and writes into the single-channel wave.
    second.setup (VorlanFilter::hardClip, &first, 0.0f, 0.0f, 4.0f);

    VorlanWave wave (1, 32);
    juce::FloatVectorOperations::fill (wave.getBuffer().getWritePointer (0), 0.1f, 32);
    ASSERT_TRUE (second.process (0, 0, 60.0f, 100.0f, &wave));

    // 0.1 through a ramp towards 0.5, then times 4.
    EXPECT_FLOAT_EQ (wave.getBuffer().getSample (0, 16), 0.1f * 0.25f * 4.0f);
    EXPECT_EQ (first.getRenderedSamples(), 32);
    EXPECT_EQ (second.getRenderedSamples(), 32);
}

// Nodes design their filters for 44100 Hz whatever the context's rate, so a
// 1000 Hz low-pass at 48000 Hz has its corner at 1000 * 48000 / 44100.
TEST (VorlanFilter, LowPassCornerFollowsTheDesignRate)
{
    VorlanFilterContext context;
    context.setSampleRate (48000);

    // The corner is 1000 · 48000 / 44100 ≈ 1088.4 Hz. At Q 0.7071 the gain there is about -3 dB,
    // while 1000 Hz lies below the corner and loses less.
    const double corner = 1000.0 * 48000.0 / 44100.0;
    VorlanFilter node (&context);
    node.setup (VorlanFilter::lowPass, nullptr, 1000.0f, 0.7071f, 0.0f);
    EXPECT_NEAR (test::toDecibels (nodeSineGain (node, corner, 48000.0)), -3.01, 0.1);

    VorlanFilter atThousand (&context);
    atThousand.setup (VorlanFilter::lowPass, nullptr, 1000.0f, 0.7071f, 0.0f);
    EXPECT_GT (test::toDecibels (nodeSineGain (atThousand, 1000.0, 48000.0)), -2.5);
}

TEST (VorlanFilter, ResetGoesBackToTheConstructedState)
{
    VorlanFilterContext context;
    VorlanFilter fresh (&context), used (&context), upstream (&context);
    // The upstream is set up after the node that points to it. That works because it is only
    // pulled at process time.
    used.setup (VorlanFilter::ladder, &upstream, 500.0f, 8.0f, 1.0f);
    upstream.setup (VorlanFilter::gainLinear, nullptr, 0.0f, 0.0f, 1.0f);
    auto block = constantBlock (2, 64, 0.8f);
    ASSERT_TRUE (used.processWave (0, 0, 60.0f, 100.0f, block));

    // Reset clears the type, the upstream, the current gain and the rendered count.
    used.reset();
    EXPECT_EQ (used.getType(), 0);
    EXPECT_EQ (used.getUpstream(), nullptr);
    EXPECT_EQ (used.getCurrentGain(), 0.0f);
    EXPECT_EQ (used.getRenderedSamples(), 0);

    // Cleared states: both render the same from here.
    for (auto* node : { &fresh, &used })
        node->setup (VorlanFilter::ladder, nullptr, 500.0f, 8.0f, 1.0f);

    auto a = constantBlock (2, 64, 0.3f), b = constantBlock (2, 64, 0.3f);
    fresh.processWave (0, 0, 60.0f, 100.0f, a);
    used.processWave (0, 0, 60.0f, 100.0f, b);

    // Identical samples show that reset also cleared the ladder's internal state, not just its
    // settings.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;
}
} // namespace corvane
