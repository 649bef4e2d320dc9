/*
 * Checks ConvolverProcessor, which convolves a stereo stream with an impulse buffer given with its
 * own sample rate. The helpers build impulse buffers from per-channel vectors, make and prepare a
 * processor for a rate and block size, and push a stereo buffer through processBlock in slices
 * that write into one output buffer. The tests cover the output gain taken from the impulse norm
 * and the rate, resampled impulse length, silence for refused rates or an empty impulse, and head
 * and tail partition sizes chosen from the block size. They also cover how many convolutions a
 * mono or stereo impulse costs per block, that one long block equals many short ones, and where a
 * resampled tone lands in the spectrum.
 */
#include "Effects/Convolution/ConvolverProcessor.h"

#include "Effects/Convolution/ConvolutionSignals.h"
#include "Effects/Convolution/FFTWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane
{
namespace
{
// Each inner vector becomes one channel. The length is taken from the first vector, so the list
// must not be empty and later vectors must not be longer than the first. Shorter vectors leave
// trailing zeros because the buffer is cleared first.
juce::AudioBuffer<float> impulseOf (std::initializer_list<std::vector<float>> channels)
{
    juce::AudioBuffer<float> b ((int) channels.size(), (int) channels.begin()->size());
    b.clear();
    int ch = 0;
    for (const auto& samples : channels)
        b.copyFrom (ch++, 0, samples.data(), (int) samples.size());
    return b;
}

std::unique_ptr<ConvolverProcessor> prepared (const juce::AudioBuffer<float>& impulse, int impulseRate, int rate, int block)
{
    auto processor = std::make_unique<ConvolverProcessor> (&impulse, impulseRate);
    // Declares two inputs and two outputs at the test's rate and block before prepareToPlay, so
    // the processor is prepared for stereo at that block size.
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);
    return processor;
}

/** Runs a stereo signal through the processor in blocks of `block` samples. */
juce::AudioBuffer<float> run (ConvolverProcessor& processor, const juce::AudioBuffer<float>& input, int block)
{
    // The output starts as a copy of the input and is processed in place, slice by slice.
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += block)
    {
        // The last slice may be shorter than block. For example, 5000 samples in blocks of 64
        // leave a final slice of 8.
        const int n = std::min (block, out.getNumSamples() - start);
        // The view shares out's channel pointers from offset start, so whatever processBlock
        // writes lands directly in out with no copy back.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }
    return out;
}

juce::AudioBuffer<float> unitImpulseInput (int length)
{
    juce::AudioBuffer<float> b (2, length);
    b.clear();
    b.setSample (0, 0, 1.0f);
    b.setSample (1, 0, 1.0f);
    return b;
}
} // namespace

// Each row sets an impulse and the two rates. The expected gains show the rule: 1 / norm, capped
// at 1, times 44100 / rate. For example, norm 2 at 48 kHz gives 0.5 × 44100 / 48000 ≈ 0.4594, even
// though both rates are equal.
TEST (ConvolverProcessorTest, OutputGainAndResampling)
{
    struct Row
    {
        const char* what;
        std::vector<float> impulse;
        int impulseRate, rate;
        float expectedGain;
    };
    const Row rows[] = {
        { "equal rates, norm 2", { 2.0f, 0.0f, 0.0f }, 44100, 44100, 0.5f },
        { "equal rates at 48 kHz", { 0.0f, 2.0f }, 48000, 48000, (float) (44100.0 / 48000.0 * 0.5) },
        { "norm below 1 is not amplified", { 0.5f, 0.25f }, 44100, 44100, 1.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto impulse = impulseOf ({ row.impulse });
        auto processor = prepared (impulse, row.impulseRate, row.rate, 64);
        EXPECT_EQ (processor->getImpulseMode(), ConvolverProcessor::monoImpulse);
        EXPECT_FLOAT_EQ (processor->getOutputGain(), row.expectedGain);

        // Same rates: the impulse itself, times the gain, from sample 0.
        const auto out = run (*processor, unitImpulseInput (8), 8);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 8; ++i)
            {
                // Taps past the end of the impulse must come out as zero. The tight 1e-6 tolerance
                // also proves there is no latency, because the response starts at sample 0.
                const float tap = i < (int) row.impulse.size() ? row.impulse[(std::size_t) i] : 0.0f;
                EXPECT_NEAR (out.getSample (ch, i), tap * row.expectedGain, 1e-6f) << ch << " " << i;
            }
    }
}

// 1000 samples × 48000 / 44100 ≈ 1088.4, and 1089 samples are expected.
TEST (ConvolverProcessorTest, ResamplingTo48kHzLengthensTheImpulse)
{
    FloatBuffer::Ptr thousand = new FloatBuffer (1000, 44100.0);
    EXPECT_EQ (ConvolverProcessor::resample (thousand, 48000.0)->size(), 1089);
    // Resampling to the buffer's own rate must return the very same object, compared by pointer,
    // rather than a new buffer.
    EXPECT_EQ (ConvolverProcessor::resample (thousand, 44100.0).get(), thousand.get());

    // A quiet impulse (norm below 1) leaves only the rate factor in the gain.
    std::vector<float> quiet (1000, 0.0f);
    // The only tap is 0.3, so the norm is 0.3. That is below 1, so no amplification applies, and
    // the gain is 44100 / 48000 = 0.91875.
    quiet[10] = 0.3f;
    const auto impulse = impulseOf ({ quiet });
    auto processor = prepared (impulse, 44100, 48000, 256);
    EXPECT_FLOAT_EQ (processor->getOutputGain(), (float) (44100.0 / 48000.0));
}

// An impulse rate of 999 or a play rate of 4999 is refused. No convolvers are built, and the
// output is exactly zero rather than the dry input passed through.
TEST (ConvolverProcessorTest, UnusableRatesGiveSilence)
{
    const auto impulse = impulseOf ({ { 1.0f, 0.5f } });
    for (auto [impulseRate, rate] : { std::pair { 999, 44100 }, std::pair { 44100, 4999 } })
    {
        SCOPED_TRACE (testing::Message() << impulseRate << " / " << rate);
        auto processor = prepared (impulse, impulseRate, rate, 64);
        EXPECT_EQ (processor->getNumConvolvers(), 0);
        const auto out = run (*processor, unitImpulseInput (64), 64);
        EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);
    }

    // A default-constructed AudioBuffer has no channels, which puts the processor in noImpulse
    // mode.
    const juce::AudioBuffer<float> empty;
    auto processor = prepared (empty, 44100, 44100, 64);
    EXPECT_EQ (processor->getImpulseMode(), ConvolverProcessor::noImpulse);
    EXPECT_EQ (run (*processor, unitImpulseInput (64), 64).getMagnitude (0, 64), 0.0f);
}

TEST (ConvolverProcessorTest, HeadBlockFollowsTheBlockSize)
{
    const auto impulse = impulseOf ({ { 1.0f } });
    // The head block is the block size rounded up to a power of two (100 → 128; 1, 2 and 256 stay
    // as they are). The tail block stays 8192 whatever the block size.
    for (auto [block, head] : { std::pair { 1, 1u }, std::pair { 2, 2u }, std::pair { 100, 128u }, std::pair { 256, 256u } })
    {
        auto processor = prepared (impulse, 44100, 44100, block);
        EXPECT_EQ (processor->getHeadBlockSize(), head) << block;
        EXPECT_EQ (processor->getTailBlockSize(), 8192u);
    }
}

TEST (ConvolverProcessorTest, MonoImpulseConvolvesIdenticalInputsOnce)
{
    const auto impulse = impulseOf ({ test::decayingImpulse (300, 5) });
    auto processor = prepared (impulse, 44100, 44100, 64);

    const auto signal = test::noise (64 * 4, 6);
    juce::AudioBuffer<float> input (2, 64 * 6);
    input.clear();
    input.copyFrom (0, 0, signal.data(), (int) signal.size());
    input.copyFrom (1, 0, signal.data(), (int) signal.size());
    input.setSample (1, 64 * 4 + 10, 0.5f); // block 4 differs

    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    // Block 5's inputs are silent on both channels, yet it still costs two convolutions once the
    // channels have parted in block 4.
    const juce::int64 perBlock[] = { 1, 1, 1, 1, 2, 2 };
    for (int block = 0; block < 6; ++block)
    {
        const auto before = processor->getConvolutionCount();
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, block * 64, 64);
        processor->processBlock (view, midi);
        EXPECT_EQ (processor->getConvolutionCount() - before, perBlock[block]) << "block " << block;
        // Exact equality is required for the shared blocks 0 to 3, not closeness.
        for (int i = 0; i < 64 && block < 4; ++i)
            ASSERT_EQ (view.getSample (0, i), view.getSample (1, i));
    }
    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.01f);
}

// A stereo impulse convolves the mid signal, (L + R) / 2, with each impulse channel. The test runs
// in 100-sample calls although the processor was prepared for 128.
TEST (ConvolverProcessorTest, StereoImpulseConvolvesTheMidSignalWithEachChannel)
{
    const auto left = test::decayingImpulse (200, 7), right = test::decayingImpulse (150, 8);
    const auto impulse = impulseOf ({ left, right });
    auto processor = prepared (impulse, 44100, 44100, 128);
    EXPECT_EQ (processor->getImpulseMode(), ConvolverProcessor::stereoImpulse);

    const auto l = test::noise (1000, 9), r = test::noise (1000, 10);
    juce::AudioBuffer<float> input (2, 1000);
    input.copyFrom (0, 0, l.data(), 1000);
    input.copyFrom (1, 0, r.data(), 1000);
    std::vector<float> mid (1000);
    for (std::size_t i = 0; i < 1000; ++i)
        mid[i] = 0.5f * (l[i] + r[i]);

    // directConvolution is cut to 1000 samples to match the output length.
    const auto out = run (*processor, input, 100);
    const float gain = processor->getOutputGain();
    const auto expectedLeft = test::directConvolution (mid, left, 1000);
    const auto expectedRight = test::directConvolution (mid, right, 1000);
    for (std::size_t i = 0; i < 1000; ++i)
    {
        ASSERT_NEAR (out.getSample (0, (int) i), gain * expectedLeft[i], 1e-5) << i;
        ASSERT_NEAR (out.getSample (1, (int) i), gain * expectedRight[i], 1e-5) << i;
    }
}

// The processor is prepared for 64-sample blocks but receives a single 5000-sample block. It must
// match a twin processor fed in 64-sample slices; channel 1 is compared.
TEST (ConvolverProcessorTest, BlocksLongerThanPreparedAreProcessedWhole)
{
    const auto impulse = impulseOf ({ test::decayingImpulse (500, 11) });
    auto reference = prepared (impulse, 44100, 44100, 64);
    auto processor = prepared (impulse, 44100, 44100, 64);
    juce::AudioBuffer<float> input (2, 5000);
    const auto signal = test::noise (5000, 12);
    input.copyFrom (0, 0, signal.data(), 5000);
    input.copyFrom (1, 0, signal.data(), 5000);

    const auto expected = run (*reference, input, 64);
    const auto out = run (*processor, input, 5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_NEAR (out.getSample (1, i), expected.getSample (1, i), 1e-5f) << i;
}

TEST (ConvolverProcessorTest, ToneImpulseAt44kHzPeaksAt1kHzAt48kHz)
{
    const int length = 4410;
    std::vector<float> tone ((std::size_t) length);
    // A 1 kHz sine at 44.1 kHz, shaped by a half-sine window over 4410 samples, serves as the
    // impulse.
    for (int i = 0; i < length; ++i)
        tone[(std::size_t) i] = (float) (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / 44100.0)
                                         * std::sin (juce::MathConstants<double>::pi * i / length));
    const auto impulse = impulseOf ({ tone });
    auto processor = prepared (impulse, 44100, 48000, 256);

    const int n = 65536;
    // The response to a unit impulse is the processed impulse itself. Its spectrum over 65536
    // samples has bins 48000 / 65536 ≈ 0.73 Hz apart.
    const auto out = run (*processor, unitImpulseInput (n), 256);
    FFTWrapper::PFFFT fft;
    fft.init (n);
    std::vector<float> re (n / 2 + 1), im (n / 2 + 1);
    fft.fft (out.getReadPointer (0), re.data(), im.data());
    // The search skips DC at bin 0 and Nyquist at bin n / 2.
    int peak = 1;
    for (int k = 1; k < n / 2; ++k)
        if (std::hypot (re[(std::size_t) k], im[(std::size_t) k]) > std::hypot (re[(std::size_t) peak], im[(std::size_t) peak]))
            peak = k;
    // If the tone were played at 48 kHz without resampling, it would peak near 1000 × 48000 /
    // 44100 ≈ 1088 Hz, far outside the 3 Hz tolerance.
    EXPECT_NEAR (peak * 48000.0 / n, 1000.0, 3.0);
}
} // namespace corvane
