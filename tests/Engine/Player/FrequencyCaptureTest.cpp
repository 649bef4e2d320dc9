/*
 * Checks FrequencyCapture, which replaces the live input with a periodic impulse and records the
 * processed output to measure a chain's frequency response. Each block must go through
 * replaceInput, the chain and captureOutput in that order. Every 4096 samples the capture injects
 * one impulse, counts a finished response and makes a magnitude spectrum available through
 * copySpectrum. unrollRing copies the latest 4096-sample window out of its ring, oldest sample
 * first.
 */
#include "Engine/Player/FrequencyCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace corvane
{
namespace
{
// A chain with memory across blocks: y[n] = x[n] + 0.5 y[n-1], on both channels.
struct OnePoleChain
{
    // The per-channel state persists between calls, so the chain's decaying tail crosses block
    // boundaries.
    float state[2] {};
    void process (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
            {
                state[ch] = in.getSample (ch, i) + 0.5f * state[ch];
                out.setSample (ch, i, state[ch]);
            }
    }
};

struct CaptureRun
{
    std::vector<int> impulsePositions; // absolute sample positions of the impulses
    bool outputSilent = true;
    int responses = 0;
    std::vector<float> spectrum;
};

CaptureRun runCapture (int blockSize, int totalSamples)
{
    FrequencyCapture capture;
    OnePoleChain chain;
    CaptureRun run;
    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
    for (int start = 0; start < totalSamples; start += blockSize)
    {
        input.setSize (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, 0.3f); // the live signal the capture must replace

        // The input is refilled with 0.3 before each call, so any sample that stays nonzero
        // afterwards is an impulse, and a leftover 0.3 would show the live signal was not
        // replaced.
        capture.replaceInput (input);
        for (int i = 0; i < blockSize; ++i)
        {
            if (input.getSample (0, i) != 0.0f)
                run.impulsePositions.push_back (start + i);
            EXPECT_EQ (input.getSample (0, i), input.getSample (1, i));
        }
        chain.process (input, output);
        capture.captureOutput (output);
        // The output must be silent after captureOutput, so the capture clears what it records.
        run.outputSilent = run.outputSilent && output.getMagnitude (0, blockSize) == 0.0f;
        EXPECT_GE (capture.getCounter(), 0);
        EXPECT_LT (capture.getCounter(), FrequencyCapture::responseLength);
    }
    run.responses = capture.getResponseCount();
    run.spectrum.assign (FrequencyCapture::numBins, -1.0f);
    // An empty spectrum means copySpectrum had nothing to copy yet.
    if (! capture.copySpectrum (run.spectrum.data(), FrequencyCapture::numBins))
        run.spectrum.clear();
    return run;
}
} // namespace

TEST (FrequencyCapture, ImpulseAndSpectrumEvery4096SamplesWhateverTheBlockSize)
{
    const int total = 4096 * 5 + 100;
    for (int blockSize : { 256, 384, 441, 1, 2047, 4096 })
    {
        SCOPED_TRACE (blockSize);
        // Runs always process whole blocks, so the sample count rounds up. With blocks of 441, the
        // 20,580 samples become 47 blocks, or 20,727 samples, which puts impulses at 0, 4096 and
        // so on up to 20,480.
        const int rounded = (total + blockSize - 1) / blockSize * blockSize;
        auto run = runCapture (blockSize, total);
        std::vector<int> expected;
        for (int p = 0; p < rounded; p += 4096)
            expected.push_back (p);
        EXPECT_EQ (run.impulsePositions, expected);
        // A response counts only once 4096 samples follow its impulse. In the 441 case, the
        // impulse at 20,480 has only 247 samples after it, so there are 6 impulses but 5
        // responses.
        EXPECT_EQ (run.responses, rounded / 4096);
        EXPECT_TRUE (run.outputSilent);

        // Spectrum of y[n] = x[n] + 0.5 y[n-1]: 2 |1 / (1 - 0.5 e^-jw)| per bin;
        // bin 0 also folds in the Nyquist term.
        ASSERT_EQ (run.spectrum.size(), static_cast<size_t> (FrequencyCapture::numBins));
        for (int k : { 1, 10, 100, 1000, 2046 })
        {
            const double w = juce::MathConstants<double>::twoPi * k / 4096.0;
            const double expectedMag = 2.0 / std::abs (1.0 - 0.5 * std::polar (1.0, -w));
            EXPECT_NEAR (run.spectrum[static_cast<size_t> (k)], expectedMag, 1e-3 * expectedMag) << "bin " << k;
        }
        // At bin 0 the gain is 1/(1 - 0.5) = 2 and at Nyquist it is 1/(1 + 0.5) = 2/3. Both are
        // folded into one magnitude, doubled as in the other bins.
        EXPECT_NEAR (run.spectrum[0], 2.0 * std::sqrt (2.0 * 2.0 + (2.0 / 3.0) * (2.0 / 3.0)), 1e-3);
    }
}

TEST (FrequencyCapture, NoSpectrumBeforeTheFirstResponse)
{
    FrequencyCapture capture;
    // 4095 samples are one short of a full response.
    juce::AudioBuffer<float> buffer (2, 4095);
    capture.replaceInput (buffer);
    capture.captureOutput (buffer);
    float out[4] { -1, -1, -1, -1 };
    EXPECT_FALSE (capture.copySpectrum (out, 4));
    EXPECT_EQ (out[0], -1.0f);
    // The counter still advances by every sample even though no response has finished.
    EXPECT_EQ (capture.getCounter(), 4095);
}

TEST (FrequencyCapture, UnrollReadsTheWindowOldestFirst)
{
    FrequencyCapture capture;
    juce::AudioBuffer<float> buffer (1, 1000);
    float value = 1.0f;
    for (int block = 0; block < 9; ++block) // 9000 samples: the 8192-sample ring wraps
    {
        for (int i = 0; i < 1000; ++i)
            buffer.setSample (0, i, value++);
        capture.captureOutput (buffer);
    }
    std::vector<float> window (4096);
    capture.unrollRing (window.data());
    // The window ends on the newest sample, 9000, and starts 4095 samples before it.
    EXPECT_EQ (window.front(), 9000.0f - 4095.0f);
    EXPECT_EQ (window.back(), 9000.0f);
    // The second argument moves the window's end 300 samples back from the newest sample.
    capture.unrollRing (window.data(), 300);
    EXPECT_EQ (window.front(), 9000.0f - 300.0f - 4095.0f);
    EXPECT_EQ (window.back(), 8700.0f);
}
} // namespace corvane
