/*
 * Tests the STFT analyser in four areas: how the history length depends on the window, that getRms
 * averages over the whole history, and that computeMagnitudeSpectrum windows only the newest
 * window-length samples and zero-pads them to the FFT size. The spectrum is compared with a direct
 * PFFFT of the same data. Samples enter through pushSamples with a gain applied, and the last test
 * checks that pushing and analysing allocate nothing.
 */
#include "Engine/Dsp/PFFFT.h"
#include "Engine/Dsp/STFT.h"
#include "Engine/Dsp/WindowKind.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace corvane
{
namespace
{
// A sine at binOfN cycles per n samples. With n equal to the FFT size it sits exactly on bin
// binOfN, or between bins for a fractional value.
std::vector<float> tone (int count, double binOfN, int n, double amplitude)
{
    std::vector<float> s (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        s[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * binOfN * i / n));
    return s;
}

void push (STFT& stft, const std::vector<float>& samples, float gain = 1.0f)
{
    stft.pushSamples (samples.data(), static_cast<int> (samples.size()), gain);
}
} // namespace

TEST (STFT, HistoryDoublesOnlyBelowTwoThousandFortyEight)
{
    struct Case
    {
        int window, fft;
        std::uint32_t history;
        bool doubled;
    };
    // The history is twice the window below 2048 (1024 gives 2048, 2047 gives 4094), and equal to
    // the window from 2048 up.
    for (const auto& c : { Case { 1024, 2048, 2048, true }, Case { 2047, 4096, 4094, true },
                           Case { 2048, 8192, 2048, false }, Case { 4096, 16384, 4096, false } })
    {
        STFT stft (c.window, c.fft, static_cast<int> (WindowKind::Welch));
        EXPECT_EQ (stft.getHistory().size, c.history) << c.window;
        EXPECT_EQ (stft.isHistoryDoubled(), c.doubled) << c.window;
        EXPECT_EQ (stft.getWindowLength(), c.window);
        EXPECT_EQ (stft.getFftSize(), c.fft);
        EXPECT_EQ (stft.getWindowKind(), static_cast<int> (WindowKind::Welch));
    }
}

TEST (STFT, RmsCoversTheWholeHistory)
{
    STFT stft (1024, 2048, static_cast<int> (WindowKind::Hann));
    EXPECT_EQ (stft.getRms(), 0.0f);

    // 1024 samples of 0.5 into a 2048-sample history: RMS over all 2048.
    push (stft, std::vector<float> (1024, 0.25f), 2.0f);
    // Gain 2 makes each sample 0.5. The unfilled half of the history counts as zeros, so the mean
    // square is 0.25 * 1024 / 2048 = 0.125.
    EXPECT_NEAR (stft.getRms(), std::sqrt (0.25 * 1024 / 2048), 1e-6);

    // A second block fills the 2048-sample history with 0.5. The non-doubled 2048 history then
    // holds 1024 ones and 1024 zeros, giving sqrt 0.5.
    push (stft, std::vector<float> (1024, 0.5f));
    EXPECT_NEAR (stft.getRms(), 0.5, 1e-6);

    STFT single (2048, 4096, static_cast<int> (WindowKind::Hann));
    push (single, std::vector<float> (1024, 1.0f));
    EXPECT_NEAR (single.getRms(), std::sqrt (0.5), 1e-6);
}

TEST (STFT, SpectrumUsesOnlyTheNewestWindowLengthOfADoubledHistory)
{
    constexpr int window = 1024, fft = 4096;
    STFT stft (window, fft, static_cast<int> (WindowKind::Rectangular));
    std::vector<float> bins (512);

    stft.computeMagnitudeSpectrum (bins.data(), 512);
    for (float b : bins)
        ASSERT_EQ (b, 0.0f);

    // A loud tone followed by one window length of silence: the tone is still
    // in the history (and in the RMS) but not in the spectrum.
    push (stft, tone (window, 64, fft, 1.0));
    push (stft, std::vector<float> (window, 0.0f));
    EXPECT_GT (stft.getRms(), 0.4f);
    stft.computeMagnitudeSpectrum (bins.data(), 512);
    for (float b : bins)
        ASSERT_EQ (b, 0.0f);
}

TEST (STFT, SpectrumIsTheWindowedNewestSamplesZeroPadded)
{
    constexpr int window = 1500, fft = 4096;
    STFT stft (window, fft, static_cast<int> (WindowKind::Welch));
    const auto older = tone (window, 90, fft, 0.7);
    const auto newer = tone (window, 200.5, fft, 0.3);
    push (stft, older);
    push (stft, newer, 2.0f);

    std::vector<float> bins (2048);
    stft.computeMagnitudeSpectrum (bins.data(), 2048);

    // The reference is the newer block times gain 2 times the Welch window, written into a buffer
    // of FFT size and passed through PFFFT's own magnitude spectrum.
    const auto w = makeWindow (WindowKind::Welch, window);
    AlignedFloatBuffer reference (fft);
    for (int i = 0; i < window; ++i)
        reference[static_cast<std::size_t> (i)] = 2.0f * newer[static_cast<std::size_t> (i)] * w[static_cast<std::size_t> (i)];
    PFFFT direct (fft);
    std::vector<float> expected (2048);
    direct.magnitudeSpectrum (reference, expected.data(), 2048);

    for (std::size_t k = 0; k < bins.size(); ++k)
        ASSERT_NEAR (bins[k], expected[k], 1e-3f) << k;
}

TEST (STFT, BinCentredToneMeasuresAmplitudeTimesWindowSum)
{
    // Without a doubled history: L = N = 4096, a tone exactly on bin 100.
    constexpr int n = 4096;
    STFT stft (n, n, static_cast<int> (WindowKind::Hann));
    push (stft, tone (n, 100, n, 0.8));
    std::vector<float> bins (1024);
    stft.computeMagnitudeSpectrum (bins.data(), 1024);

    const auto w = makeWindow (WindowKind::Hann, n);
    const double windowSum = std::accumulate (w.begin(), w.end(), 0.0);
    // The expected peak is the amplitude times the window sum, so any change to the spectrum's
    // scaling shows up here.
    EXPECT_NEAR (bins[100], 0.8 * windowSum, 1e-3 * 0.8 * windowSum);
    // Hann leakage reaches the neighbours at half and dies beyond.
    EXPECT_NEAR (bins[99], 0.4 * windowSum, 2e-3 * windowSum);
    EXPECT_LT (bins[110], 1e-3 * bins[100]);
}

TEST (STFT, WindowLongerThanTheTransformIsCutToIt)
{
    // The window length is cut to the FFT size. Under the same scaling, 4096 ones in a rectangular
    // window read 2 * 4096 in the DC bin.
    STFT stft (8192, 4096, static_cast<int> (WindowKind::Rectangular));
    EXPECT_EQ (stft.getWindowLength(), 4096);
    push (stft, std::vector<float> (4096, 1.0f));
    float dc[2] {};
    stft.computeMagnitudeSpectrum (dc, 2);
    EXPECT_NEAR (dc[0], 2.0 * 4096, 1e-2);
}

TEST (STFT, PushAndSpectrumAllocateNothing)
{
    STFT stft (2048, 8192, static_cast<int> (WindowKind::Welch));
    const auto block = tone (256, 50, 8192, 0.5);
    std::vector<float> bins (1024);
    // The counter starts after the STFT and the vectors exist, so only pushing, analysing and
    // reading the RMS are measured.
    test::AllocationCounter counter;
    for (int i = 0; i < 16; ++i)
        push (stft, block);
    stft.computeMagnitudeSpectrum (bins.data(), 1024);
    (void) stft.getRms();
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
