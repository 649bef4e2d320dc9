/*
 * Exercises the source nodes of the voice graph: SamplerVorlanFilter reading 16-bit and float
 * sounds, GuitarSourceVorlanFilter shaping the block it is handed, and MixerVorlanFilter summing
 * its inputs as waves and as spectra. SamplerFixture owns one VorlanFilterContext, puts sounds
 * into bank 0 and renders a node block by block with processWave. Each call gets the block's start
 * position and a release position, which is 0 in the calls that keep the note held.
 * measuredFrequency turns the rendered output into a frequency, so the pitch tests need nothing
 * from the node but its output.
 */
#include "Engine/Voices/GuitarSourceVorlanFilter.h"
#include "Engine/Voices/MixerVorlanFilter.h"
#include "Engine/Voices/SamplerVorlanFilter.h"
#include "Engine/Voices/VorlanFilterContext.h"
#include "Engine/Voices/VorlanSpectrum.h"

#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Engine/TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace corvane
{
namespace
{
    using test::FloatTestSound;
    using test::ShortTestSound;

    // Setup calls in this file pass this key or 0, and the tests that pass 0 expect the values of
    // Envelope::makeDefault.
    constexpr int flatEnvelopeKey = 7;

    /** A context whose envelope flatEnvelopeKey holds 1 at once (release 0.1 s). */
    struct SamplerFixture : ::testing::Test
    {
        // The very long middle segment keeps the gain at 1 for every render in this file, so
        // output levels come from the sound alone.
        SamplerFixture()
        {
            Envelope flat;
            flat.addPoint (0.0f, 1.0f);
            flat.addPoint (1.0e6f, 1.0f);
            flat.addPoint (0.1f, 0.0f);
            context.setEnvelope (flatEnvelopeKey, flat);
        }

        // Bank 0 is replaced by a bank of just this sound, so nodes set up with bank key 0 find
        // it.
        void install (Sampler::Sound::Ptr sound) { context.setSampleBank (0, test::bankOf ({ sound })); }

        /** Renders blocks of the node's frequency; returns channel 0 (and 1 into right). */
        std::vector<float> render (SamplerVorlanFilter& node, int blocks, int blockSize, std::vector<float>* right = nullptr, int channels = 2)
        {
            std::vector<float> left;
            // One buffer is reused for every block, and clearing it first gives each block a
            // silent start, so no leftover samples reach the next block.
            juce::AudioBuffer<float> block (channels, blockSize);

            for (int b = 0; b < blocks; ++b)
            {
                block.clear();
                // Blocks are contiguous (block b starts at b * blockSize), and with 0 as the
                // release position the note stays held for the whole render.
                EXPECT_TRUE (node.processWave (b * blockSize, 0, 60.0f, 100.0f, block));

                for (int i = 0; i < blockSize; ++i)
                {
                    left.push_back (block.getSample (0, i));
                    // channels - 1 is the last channel, so with one channel the right vector
                    // repeats the left.
                    if (right != nullptr)
                        right->push_back (block.getSample (channels - 1, i));
                }
            }

            return left;
        }

        /** Frequency of a signal from its upward zero crossings (interpolated). */
        static double measuredFrequency (const std::vector<float>& x, int skip, double sampleRate)
        {
            // first and last hold the interpolated times of the first and last upward crossings;
            // cycles starts at -1 because n crossings span n - 1 periods.
            double first = -1.0, last = -1.0;
            int cycles = -1;

            // Starting at skip + 1 leaves out the first skip samples, such as the fade-in block.
            for (size_t i = (size_t) skip + 1; i < x.size(); ++i)
            {
                if (x[i - 1] < 0.0f && x[i] >= 0.0f)
                {
                    // Linear interpolation between samples i - 1 and i: with x[i - 1] = -0.2 and
                    // x[i] = 0.6 the crossing lies a quarter of the way, at i - 0.75.
                    const double t = (double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
                    first = first < 0.0 ? t : first;
                    last = t;
                    ++cycles;
                }
            }

            // Periods divided by their span in samples give cycles per sample, and multiplying by
            // sampleRate gives Hz. With fewer than two crossings the result is 0.
            return cycles > 0 ? cycles * sampleRate / (last - first) : 0.0;
        }

        VorlanFilterContext context;
    };

    juce::AudioBuffer<float> onesBlock (int channels, int samples)
    {
        // Every sample is 1.0, so gains and envelopes applied to the block can be read straight
        // from its samples.
        juce::AudioBuffer<float> block (channels, samples);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, samples);

        return block;
    }
} // namespace

//==============================================================================
TEST_F (SamplerFixture, SineSoundPlaysAtExactlyTheNodesFrequency)
{
    // Each row pairs a sound's root key and fine tune with a context rate and the frequency the
    // node must play; the rows mix 16-bit and float sounds and both rates.
    struct Case
    {
        bool shortSamples;
        int root;
        int fineCents;
        int contextRate;
        float frequency;
    };

    const Case cases[] = {
        { true, 57, 0, 44100, 220.0f },
        { false, 57, 0, 48000, 220.0f },
        { true, 60, 50, 48000, 300.0f },
        { false, 45, -30, 48000, 123.4f },
        { true, 69, 99, 44100, 500.0f },
        { false, 40, 17, 44100, 61.7f },
    };

    for (const auto& c : cases)
    {
        // The recorded pitch is root - fine / 100 semitones, at 44100 Hz.
        const double recorded = midiNoteToHz (c.root - c.fineCents / 100.0);
        // 65536 samples outlast the one-second render of every row without a loop, even at the
        // fastest read: about 1.2 source samples per output sample in the 500 Hz row.
        auto values = test::sineSamples (1 << 16, recorded, 44100.0);
        // The casts let the conditional choose between the two sound types under one pointer type.
        Sampler::Sound::Ptr sound = c.shortSamples ? (Sampler::Sound*) new ShortTestSound (values)
                                                   : (Sampler::Sound*) new FloatTestSound (values);
        sound->rootKey = c.root;
        sound->tuneCents = c.fineCents;
        install (sound);
        context.setSampleRate (c.contextRate);

        SamplerVorlanFilter node (&context);
        // The envelope key is passed as a float.
        node.setup (VorlanFilter::sampler, 0, c.frequency, (float) flatEnvelopeKey, 1.0f);
        std::vector<float> right;
        // contextRate / 256 blocks of 256 samples make about one second: 172 blocks at 44100 Hz
        // and 187 at 48000 Hz.
        const auto left = render (node, c.contextRate / 256, 256, &right);

        ASSERT_EQ (node.getSound(), sound.get());
        // The tolerance is relative, so 220 Hz must measure within 0.0022 Hz. Root, fine tune and
        // context rate must all be applied exactly, and the right channel must carry the same
        // pitch as the left.
        EXPECT_NEAR (measuredFrequency (left, 256, c.contextRate), c.frequency, c.frequency * 1.0e-5) << c.root << " " << c.fineCents;
        EXPECT_NEAR (measuredFrequency (right, 256, c.contextRate), c.frequency, c.frequency * 1.0e-5) << c.root << " " << c.fineCents;
    }
}

TEST_F (SamplerFixture, WholeSampleLoopOfWholePeriodsWrapsWithoutAStep)
{
    // Ten periods of 440 Hz recorded at 44000 Hz: 100 samples each.
    auto sound = new ShortTestSound (test::sineSamples (1000, 440.0, 44000.0));
    // At 44000 Hz one period of 440 Hz is exactly 100 samples, so the 1000-sample loop holds whole
    // periods and the wrap meets a matching phase.
    sound->sampleRate = 44000.0;
    sound->rootKey = 69;
    // A loop end equal to the length, with loopStart at its default, makes this a loop over the
    // whole sample.
    sound->loopEnd = 1000;
    install (sound);

    SamplerVorlanFilter node (&context);
    node.setup (VorlanFilter::sampler, 0, 440.0f, (float) flatEnvelopeKey, 1.0f);
    // 40 blocks are 10240 samples; at 44000 / 44100 source samples per output sample that is about
    // ten trips through the loop.
    const auto left = render (node, 40, 256);

    // After the fade-in block, no sample moves further than the sine's slope allows.
    const double slope = 0.9 * 2.0 * std::numbers::pi * 440.0 / 44100.0;
    // The largest change per sample of 0.9 sin(wt) is 0.9 w, about 0.0564 at 440 Hz and 44100 Hz.
    // The 2 % margin allows for interpolation, while a step at the loop wrap would go beyond it.
    for (size_t i = 257; i < left.size(); ++i)
        ASSERT_LT (std::abs (left[i] - left[i - 1]), slope * 1.02) << i;

    EXPECT_NEAR (measuredFrequency (left, 256, 44100.0), 440.0, 0.01);
}

TEST_F (SamplerFixture, WholeLoopsStartTheirHeadsAtRandomPlaces)
{
    const int length = 44100;
    // 441 Hz at 44100 Hz is exactly 100 samples per period, so the 44100-sample loop holds whole
    // periods.
    auto sound = new FloatTestSound (test::sineSamples (length, 441.0, 44100.0));
    sound->rootKey = 69;
    sound->loopEnd = length;
    install (sound);

    SamplerVorlanFilter first (&context), second (&context);
    juce::AudioBuffer<float> block (2, 1);

    for (auto* node : { &first, &second })
    {
        // A tiny frequency keeps the heads almost still during the one-sample block, so their
        // positions show where they started.
        node->setup (VorlanFilter::sampler, 0, 0.0001f, (float) flatEnvelopeKey, 1.0f);
        node->processWave (0, 0, 60.0f, 100.0f, block);

        // Each head of each node must start inside the sound, in [0, length).
        for (double head : { node->getReadPositionA(), node->getReadPositionB() })
        {
            EXPECT_GE (head, 0.0);
            EXPECT_LT (head, length);
        }
    }

    // Two nodes on the same sound that start at different places are the evidence that the start
    // is random.
    EXPECT_NE (first.getReadPositionA(), second.getReadPositionA());
    EXPECT_NE (first.getReadPositionB(), second.getReadPositionB());

    // A sound that does not loop whole starts both heads at 0.
    sound->loopStart = 10;
    SamplerVorlanFilter third (&context);
    // Envelope key 0 selects the default envelope. The heads are checked against a small bound
    // because even the tiny frequency moves them a little in one sample.
    third.setup (VorlanFilter::sampler, 0, 0.0001f, 0.0f, 1.0f);
    third.processWave (0, 0, 60.0f, 100.0f, block);
    EXPECT_LT (third.getReadPositionA(), 0.001);
    EXPECT_LT (third.getReadPositionB(), 0.001);
}

TEST_F (SamplerFixture, EdgeCases)
{
    // Four samples read at half speed: after one sample of the first block the
    // heads sit at 0.5, 1.0, ..., 3.5 in a rendered block of seven.
    const std::vector<float> values { 0.1f, 0.2f, 0.3f, 0.4f };
    // 220 Hz is an octave under root 69, which gives the half speed. One sample of processWave
    // starts the note and places the heads, then renderSound writes seven samples into the
    // enlarged block, and channel 1 is read.
    auto readAtHalfSpeed = [&] (Sampler::Sound* sound, int index)
    {
        sound->rootKey = 69;
        install (sound);
        SamplerVorlanFilter node (&context);
        node.setup (VorlanFilter::sampler, 0, 220.0f, (float) flatEnvelopeKey, 1.0f);
        juce::AudioBuffer<float> block (2, 1);
        node.processWave (0, 0, 60.0f, 100.0f, block);
        // setSize keeps two channels and grows the block to seven samples for the direct
        // renderSound call.
        block.setSize (2, 7);
        node.renderSound (block, 220.0f, 1.0f, 1.0f);
        return block.getSample (1, index);
    };

    auto mixerOfTwoGains = [&] (int inputs)
    {
        // The two gain nodes have no upstream and feed the mixer as its only inputs.
        VorlanFilter half (&context), quarter (&context);
        half.setup (VorlanFilter::gainLinear, nullptr, 0.0f, 0.0f, 0.5f);
        quarter.setup (VorlanFilter::gainLinear, nullptr, 0.0f, 0.0f, 0.25f);
        MixerVorlanFilter mixer (&context);
        EXPECT_EQ (mixer.getType(), VorlanFilter::mixer);

        if (inputs > 0)
        {
            mixer.setInput (0, &half);
            mixer.setInput (1, &quarter);
        }

        // Two blocks are processed, at positions 0 and 32; only the second is measured.
        auto block = onesBlock (2, 32);
        EXPECT_TRUE (mixer.processWave (0, 0, 60.0f, 100.0f, block));
        block = onesBlock (2, 32);
        EXPECT_TRUE (mixer.processWave (32, 0, 60.0f, 100.0f, block));
        // With inputs the expected magnitude is 0.5 + 0.25 = 0.75, plus 10 for a block not flagged
        // as cleared, giving 10.75. Without inputs the mixer must leave a cleared, silent block,
        // giving 0.
        return block.getMagnitude (0, 32) + (block.hasBeenCleared() ? 0.0f : 10.0f);
    };

    // Plays a held note on the default envelope for 4410 samples, then keeps calling with the
    // release at 4410 for the given time.
    auto gainAfterRelease = [&] (double secondsAfter)
    {
        install (new ShortTestSound (std::vector<float> (44100, 0.5f)));
        SamplerVorlanFilter node (&context);
        node.setup (VorlanFilter::sampler, 0, 440.0f, 0.0f, 1.0f);
        juce::AudioBuffer<float> block (2, 441);
        const int releaseAt = 4410;
        int position = 0;

        // Ten blocks of 441 samples reach 0.1 s.
        for (; position < releaseAt; position += 441)
            node.processWave (position, 0, 60.0f, 100.0f, block);

        // The default envelope at 0.1 s, on its way from 0.5 to 0.3.
        EXPECT_NEAR (node.envelopeGain(), 0.483f, 1.0e-3f);
        // The end is counted from the release: 0.1 s adds 4410 samples, exactly the default
        // envelope's release time, after which the gain must be 0.
        const int end = releaseAt + (int) (secondsAfter * 44100.0);

        for (; position < end; position += 441)
            node.processWave (position, releaseAt, 60.0f, 100.0f, block);

        return node.envelopeGain();
    };

    struct Case
    {
        const char* name;
        std::function<float()> measure;
        float expected;
    };

    // Head positions after the first sample: index 4 sits at 2.5, giving (0.3 + 0.4) / 2 = 0.35;
    // index 5 sits at 3.0, which is L - 1; index 6 sits at 3.5, where the 16-bit read blends
    // towards sample 0, giving (0.4 + 0.1) / 2 = 0.25. The float read is expected to give 0 from L
    // - 1 on.
    const Case cases[] = {
        { "16-bit, between samples", [&] { return readAtHalfSpeed (new ShortTestSound (values), 4); }, 0.35f },
        { "16-bit, at L - 1", [&] { return readAtHalfSpeed (new ShortTestSound (values), 5); }, 0.4f },
        { "16-bit, past L - 1 towards sample 0", [&] { return readAtHalfSpeed (new ShortTestSound (values), 6); }, 0.25f },
        { "float, between samples", [&] { return readAtHalfSpeed (new FloatTestSound (values), 4); }, 0.35f },
        { "float, at L - 1", [&] { return readAtHalfSpeed (new FloatTestSound (values), 5); }, 0.0f },
        { "float, past L - 1", [&] { return readAtHalfSpeed (new FloatTestSound (values), 6); }, 0.0f },
        { "mixer of gains 0.5 and 0.25 on ones (10 = not clear)", [&] { return mixerOfTwoGains (2); }, 10.75f },
        { "mixer without inputs: silent and clear", [&] { return mixerOfTwoGains (0); }, 0.0f },
        { "released sampler after its release time", [&] { return gainAfterRelease (0.1); }, 0.0f },
        { "released sampler long after", [&] { return gainAfterRelease (2.0); }, 0.0f },
    };

    // 2e-4 is larger than the 16-bit step of 1/32700, about 3.1e-5, so the rounding of stored
    // samples cannot fail a row.
    for (const auto& c : cases)
        EXPECT_NEAR (c.measure(), c.expected, 2.0e-4f) << c.name;
}

// The 16-bit read of the original design indexed the samples unchecked; each
// row here once read outside the sound (run under the address sanitizer).
TEST_F (SamplerFixture, ReadsNothingOutsideTheSound)
{
    // Each row sets a length, a loop end (0 for none) and a frequency that push the read heads
    // towards or past the edges of the sound.
    struct Case
    {
        const char* name;
        int length;
        int loopEnd;
        float frequency; // Hz; the sound's pitch is 13.75 Hz (root 9): 13.75 Hz reads one sample per sample
        int contextRate;
        bool soundsToTheEnd; // still playing in the last block
    };

    // The step is the frequency over 13.75 Hz: 41.25 Hz reads 3 samples per output sample and
    // 13750 Hz reads 1000, so with loop ends of 1 and 7 every step overshoots the loop.
    const Case cases[] = {
        { "short sound without loop, long note", 100, 0, 13.75f, 44100, false },
        { "empty sound", 0, 0, 13.75f, 44100, false },
        { "negative frequency", 100, 100, -13.75f, 44100, false },
        { "NaN frequency", 100, 100, std::numeric_limits<float>::quiet_NaN(), 44100, false },
        { "context rate 0", 100, 100, 13.75f, 0, false },
        { "loop end beyond the sound", 100, 250, 13.75f, 44100, true },
        { "loop end 1, step 3", 100, 1, 41.25f, 44100, true },
        { "loop end 7, step 1000", 100, 7, 13750.0f, 44100, true },
    };

    for (bool shortSamples : { true, false })
    {
        for (const auto& c : cases)
        {
            const std::string name = std::string (shortSamples ? "16-bit: " : "float: ") + c.name;
            std::vector<float> values ((size_t) c.length);
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = 0.5f + 0.4f * (float) ((i * 7) % 11) / 11.0f;

            Sampler::Sound::Ptr sound = shortSamples ? (Sampler::Sound*) new ShortTestSound (values) : (Sampler::Sound*) new FloatTestSound (values);
            sound->rootKey = 9;
            // 13750 Hz lies above MIDI key 127, so highKey is raised to keep the sound in range
            // for that row.
            sound->highKey = 1000;
            sound->loopEnd = c.loopEnd;
            install (sound);
            context.setSampleRate (c.contextRate);

            SamplerVorlanFilter node (&context);
            node.setup (VorlanFilter::sampler, 0, c.frequency, (float) flatEnvelopeKey, 1.0f);
            // 40 blocks of 256 are 10240 samples, far more than the 100-sample sound at one sample
            // per sample, so rows without a loop must have stopped by the last block.
            const auto left = render (node, 40, 256);

            float lastBlock = 0.0f;
            for (size_t i = left.size() - 256; i < left.size(); ++i)
                lastBlock = std::max (lastBlock, std::abs (left[i]));

            for (float x : left)
                ASSERT_TRUE (std::isfinite (x)) << name;

            // The heads must stay below the effective loop end, the smaller of loopEnd and the
            // length (at least 1); for example 100 for loop end 250. Rows without a loop or
            // without samples skip the position check.
            const double limit = c.loopEnd > 0 ? std::min (c.loopEnd, std::max (c.length, 1)) : std::numeric_limits<double>::infinity();
            if (std::isfinite (limit) && c.length > 0)
            {
                EXPECT_GE (node.getReadPositionA(), 0.0) << name;
                EXPECT_LT (node.getReadPositionA(), limit) << name;
                EXPECT_LT (node.getReadPositionB(), limit) << name;
            }

            if (c.soundsToTheEnd)
                EXPECT_GT (lastBlock, 0.1f) << name;
            else
                EXPECT_EQ (lastBlock, 0.0f) << name;
        }
    }
}

TEST_F (SamplerFixture, WithoutASoundLeavesTheBlockAndReportsTrue)
{
    SamplerVorlanFilter node (&context);
    // No bank is installed under key 3 yet.
    node.setup (VorlanFilter::sampler, 3, 440.0f, 0.0f, 1.0f);
    auto block = onesBlock (2, 16);
    EXPECT_TRUE (node.processWave (0, 0, 60.0f, 100.0f, block));
    EXPECT_EQ (node.getSound(), nullptr);
    // The ones are left in place: processWave reports true but writes nothing.
    EXPECT_EQ (block.getSample (1, 15), 1.0f);
    // With no sound to read, renderSound returns false.
    EXPECT_FALSE (node.renderSound (block, 440.0f, 1.0f, 1.0f));

    // A bank whose sounds cover other notes finds nothing either.
    auto high = new ShortTestSound ({ 0.5f, 0.5f });
    // Keys from 80 up leave out the note looked up here, so the new bank still yields no sound,
    // and the node keeps bank key 3.
    high->lowKey = 80;
    context.setSampleBank (3, test::bankOf ({ high }));
    EXPECT_TRUE (node.processWave (0, 0, 60.0f, 100.0f, block));
    EXPECT_EQ (node.getSound(), nullptr);
    EXPECT_EQ (node.getBankKey(), 3);
}

// The envelope of a source node runs on the node's own count at 44100 per
// second, whatever the context's rate and the position it is given: at
// 48000 Hz the default attack peaks after 220 samples (4.6 ms, 8.8 % early).
TEST_F (SamplerFixture, EnvelopeRunsOnTheNodesOwnCountAt44100)
{
    context.setSampleRate (48000);
    install (new ShortTestSound (std::vector<float> (4096, 0.5f)));
    SamplerVorlanFilter node (&context);
    node.setup (VorlanFilter::sampler, 0, 440.0f, 0.0f, 1.0f);

    // 220 samples at 48000 Hz are 4.58 ms of real time, but the envelope is read at 220 / 44100 s,
    // about 5 ms, the peak of the default attack.
    juce::AudioBuffer<float> block (2, 220);
    node.processWave (0, 0, 60.0f, 100.0f, block);
    EXPECT_EQ (node.envelopeGain(), Envelope::makeDefault().valueAt (220.0f / 44100.0f));
    EXPECT_GT (node.envelopeGain(), 0.99f);
    // This count, not the context rate, is what the envelope time comes from.
    EXPECT_EQ (node.getRenderedSamples(), 220);

    // A position far from the count changes nothing but the lookup at 0.
    block.setSize (2, 441);
    node.processWave (123456, 0, 60.0f, 100.0f, block);
    // Position 123456 has no effect on the envelope, which continues from the node's count of 220
    // to 661 samples (220 + 441).
    EXPECT_NEAR (node.envelopeGain(), Envelope::makeDefault().valueAt (661.0f / 44100.0f), 1.0e-6f);
}

TEST (GuitarSourceVorlanFilter, ShapesTheBlockItReceives)
{
    VorlanFilterContext context;
    GuitarSourceVorlanFilter node (&context);
    VorlanFilter ignoredUpstream (&context);
    // The upstream given to setup is dropped, so getUpstream stays null and the node works only on
    // the block it receives.
    node.setup (VorlanFilter::guitarSource, &ignoredUpstream, 0.0f, 0.0f, 2.0f);
    EXPECT_EQ (node.getUpstream(), nullptr);

    const int n = 441;
    auto block = onesBlock (2, n);
    // Start position 5000 does not move the envelope, which is read from the node's own count
    // starting at 0.
    ASSERT_TRUE (node.processWave (5000, 0, 60.0f, 100.0f, block));
    const auto standard = Envelope::makeDefault();

    // The expected shape is gain 2 times a ramp of i / 441 times the default envelope at i / 44100
    // s; at i = 220 that is 2 × 0.499 × the envelope at 4.99 ms.
    for (int i : { 0, 100, 220, 440 })
        EXPECT_NEAR (block.getSample (1, i), 2.0f * (float) i / (float) n * standard.valueAt ((float) i / 44100.0f), 1.0e-5f) << i;

    // Released at the start of the next block: a straight line from the
    // level there down to 0 over the release time (0.1 s = 4410 samples).
    block = onesBlock (2, n);
    // Both positions are n, so the block starts exactly at the release.
    ASSERT_TRUE (node.processWave (n, n, 60.0f, 100.0f, block));
    const float level = standard.valueAt ((float) n / 44100.0f);
    EXPECT_NEAR (node.getLevelAtRelease(), level, 1.0e-6f);
    EXPECT_EQ (node.getReleasePosition(), n);

    // At i = 440 the line is still at 2 × level × 0.90; it would reach 0 at i = 4410.
    for (int i : { 0, 200, 440 })
        EXPECT_NEAR (block.getSample (0, i), 2.0f * level * (1.0f - (float) i / 4410.0f), 1.0e-5f) << i;
}

TEST (MixerVorlanFilter, StopsAtTheFirstFailingInputWithTheSumBeforeIt)
{
    VorlanFilterContext context;
    // failing is left without setup, and the test expects it to stop the mixer; never has a gain
    // but comes after it.
    VorlanFilter half (&context), failing (&context), never (&context);
    half.setup (VorlanFilter::gainLinear, nullptr, 0.0f, 0.0f, 0.5f);
    never.setup (VorlanFilter::gainLinear, nullptr, 0.0f, 0.0f, 0.5f);

    MixerVorlanFilter mixer (&context);
    mixer.setInput (0, &half);
    mixer.setInput (1, &failing);
    mixer.setInput (2, &never);

    auto block = onesBlock (2, 8);
    EXPECT_FALSE (mixer.processWave (0, 0, 60.0f, 100.0f, block));
    EXPECT_FLOAT_EQ (block.getSample (0, 4), 0.25f);
    // never rendered no samples, so the mixer did not call any input after the failing one.
    EXPECT_EQ (never.getRenderedSamples(), 0);

    // A block beyond the working blocks is refused.
    juce::AudioBuffer<float> huge (2, VSTHostProcessor::maximumBlockSize + 1);
    EXPECT_FALSE (mixer.processWave (0, 0, 60.0f, 100.0f, huge));
}

TEST (MixerVorlanFilter, HandsEachOfItsFirstTwoInputsOneSpectrumBlock)
{
    // Records the spectrum slot it is handed instead of processing anything.
    struct Recording : VorlanFilter
    {
        using VorlanFilter::VorlanFilter;
        bool processSpectrum (int, int, float, float, VorlanSpectrum& spectrum) override
        {
            seen = spectrum.activeIndex;
            return true;
        }
        int seen = -1;
    };

    VorlanFilterContext context;
    Recording first (&context), second (&context), third (&context);
    MixerVorlanFilter mixer (&context);
    mixer.setInput (0, &first);
    mixer.setInput (1, &second);
    mixer.setInput (2, &third);

    // 300 is the block length: the mixer is expected to report 300 rendered samples.
    VorlanSpectrum spectrum (300);
    EXPECT_TRUE (mixer.processSpectrum (0, 0, 60.0f, 100.0f, spectrum));
    EXPECT_EQ (first.seen, 0);
    EXPECT_EQ (second.seen, 1);
    // The third input is never handed a block, so its value stays -1.
    EXPECT_EQ (third.seen, -1);
    EXPECT_EQ (mixer.getRenderedSamples(), 300);
}
} // namespace corvane
