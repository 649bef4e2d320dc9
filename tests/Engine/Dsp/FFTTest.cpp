/*
 * Tests PFFFT, a real-input transform, and createFFT, which returns one behind the FFT interface.
 * sinusoid builds a cosine with a given number of cycles over n samples. largestMagnitudeExcept
 * measures how much spills into the bins other than the expected one. The tests check the 8192/n
 * round-trip scaling, the layout of the forward output and the values from magnitudeSpectrum. They
 * also check zero output for sizes that cannot be planned, construction on several threads while
 * another transform runs, and that transforms allocate nothing once the object exists.
 */
#include "Engine/Dsp/FFT.h"
#include "Engine/Dsp/PFFFT.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace corvane
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

AlignedFloatBuffer sinusoid (std::uint32_t n, double bin, double amplitude, double phase = 0.0)
{
    AlignedFloatBuffer b (n);
    // At a whole bin k, the cosine completes exactly k cycles in n samples, so all of its energy
    // falls in bin k.
    for (std::uint32_t i = 0; i < n; ++i)
        b[i] = static_cast<float> (amplitude * std::cos (twoPi * bin * i / n + phase));
    return b;
}

float largestMagnitudeExcept (const std::vector<float>& bins, std::size_t except)
{
    float largest = 0.0f;
    for (std::size_t k = 0; k < bins.size(); ++k)
        if (k != except)
            largest = std::max (largest, std::abs (bins[k]));
    return largest;
}
} // namespace

TEST (PFFFT, ForwardThenInverseScalesByEightThousandOneHundredNinetyTwoOverN)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<int> sizes;
    // The sizes are powers of two from 512 to 65536: ten sizes before the three others are added.
    for (int n = 512; n <= 65536; n *= 2)
        sizes.push_back (n);
    // Even sizes that are not powers of two plan as well.
    sizes.insert (sizes.end(), { 1000, 6144, 24000 });
    for (int n : sizes)
    {
        PFFFT fft (n);
        ASSERT_TRUE (fft.isValid());
        AlignedFloatBuffer x (static_cast<std::uint32_t> (n)), spectrum (x.size), back (x.size);
        for (auto& v : x)
            v = noise (random);

        fft.performForward (x, spectrum);
        fft.performInverse (spectrum, back);

        // Forward then inverse returns the input times 8192/n: 16 for n = 512 and 0.125 for n =
        // 65536. The allowed error scales with that factor and grows with log2 n.
        const double scale = 8192.0 / n;
        double worst = 0.0;
        for (std::uint32_t i = 0; i < x.size; ++i)
            worst = std::max (worst, std::abs (back[i] - scale * x[i]));
        EXPECT_LT (worst, 2.0e-5 * scale * std::log2 (n)) << "n = " << n;
    }
}

TEST (PFFFT, ForwardWritesHalfComplexOrderScaled)
{
    // A cosine lands in the real slot of its bin, a sine (cosine shifted by
    // -pi/2) in the imaginary slot at n - k, negative for a forward transform.
    constexpr std::uint32_t n = 1024;
    constexpr std::uint32_t k = 37;
    const double scale = 8192.0 / n;
    PFFFT fft (n);
    AlignedFloatBuffer out (n);

    fft.performForward (sinusoid (n, k, 1.0), out);
    // For n = 1024 the scale is 8. A unit cosine gives n/2 = 512 in its real slot before scaling,
    // and 4096 after.
    EXPECT_NEAR (out[k], scale * n / 2, 1e-2);
    EXPECT_NEAR (out[n - k], 0.0, 1e-2);

    fft.performForward (sinusoid (n, k, 1.0, -std::numbers::pi / 2), out);
    EXPECT_NEAR (out[k], 0.0, 1e-2);
    EXPECT_NEAR (out[n - k], -scale * n / 2, 1e-2);

    // DC in slot 0 and Nyquist in slot n/2.
    fft.performForward (sinusoid (n, 0, 0.25), out);
    EXPECT_NEAR (out[0], scale * 0.25 * n, 1e-2);
    fft.performForward (sinusoid (n, n / 2, 0.5), out);
    EXPECT_NEAR (out[n / 2], scale * 0.5 * n, 1e-2);
    EXPECT_NEAR (out[0], 0.0, 1e-2);
}

TEST (PFFFT, MagnitudeOfBinCentredSinusoidIsAmplitudeTimesN)
{
    struct Case
    {
        std::uint32_t n;
        double bin;
        double amplitude;
        double phase;
    };
    const Case cases[] = {
        { 4096, 100, 1.0, 0.0 },
        { 4096, 2047, 0.3, 1.0 },
        { 8192, 19, 0.5, 0.4 },
        { 512, 1, 2.0, -2.0 },
    };
    for (const auto& c : cases)
    {
        PFFFT fft (static_cast<int> (c.n));
        const auto bins = static_cast<int> (c.n / 2);
        std::vector<float> out (static_cast<std::size_t> (bins));
        // magnitudeSpectrum writes the given number of magnitudes, here the first n/2 bins.
        fft.magnitudeSpectrum (sinusoid (c.n, c.bin, c.amplitude, c.phase), out.data(), bins);

        const auto k = static_cast<std::size_t> (c.bin);
        // 2 * |X_k| with |X_k| = A * n / 2.
        EXPECT_NEAR (out[k], c.amplitude * c.n, 1e-4 * c.amplitude * c.n) << "n " << c.n << " bin " << c.bin;
        EXPECT_LT (largestMagnitudeExcept (out, k), 1e-4 * c.amplitude * c.n);
    }
}

TEST (PFFFT, BinZeroCombinesDcAndNyquist)
{
    constexpr std::uint32_t n = 2048;
    PFFFT fft (n);
    AlignedFloatBuffer x (n);
    // The alternating ±0.4 on a 0.3 offset puts 0.3·n at DC, 0.4·n at Nyquist and nothing in
    // between.
    for (std::uint32_t i = 0; i < n; ++i)
        x[i] = 0.3f + ((i % 2) == 0 ? 0.4f : -0.4f);
    float out[4] {};
    fft.magnitudeSpectrum (x, out, 4);
    // DC = 0.3 n, Nyquist = 0.4 n: 2 * sqrt(0.09 + 0.16) * n.
    EXPECT_NEAR (out[0], 2.0 * 0.5 * n, 1e-2);
    EXPECT_NEAR (out[1], 0.0, 1e-2);
}

TEST (PFFFT, BinsBeyondHalfTheSizeAreZeroAndShortInputIsZeroPadded)
{
    PFFFT fft (16);
    AlignedFloatBuffer shortInput (4);
    for (auto& v : shortInput)
        v = 1.0f;
    // The buffer is pre-filled with -1 so the zero check shows that bins 8..11, past n/2 = 8, are
    // actually written. The four ones, padded to 16, sum to 4 at DC and 0 at Nyquist, giving 2·4 =
    // 8.
    std::vector<float> out (12, -1.0f);
    fft.magnitudeSpectrum (shortInput, out.data(), 12);
    EXPECT_NEAR (out[0], 8.0, 1e-5); // four ones: DC 4, Nyquist 0
    for (std::size_t k = 8; k < 12; ++k)
        EXPECT_EQ (out[k], 0.0f) << k;
}

TEST (PFFFT, UnplannableSizeWritesZerosInsteadOfFailing)
{
    // The three sizes are zero, negative and odd. Each is expected to fail planning, and both
    // calls then overwrite their outputs with zeros, such as the 5 in out[3] and the ones in bins.
    for (int n : { 0, -4, 7 })
    {
        PFFFT fft (n);
        EXPECT_FALSE (fft.isValid()) << n;
        AlignedFloatBuffer in (8), out (8);
        for (auto& v : in)
            v = 1.0f;
        out[3] = 5.0f;
        fft.performForward (in, out);
        EXPECT_EQ (out[3], 0.0f);
        float bins[4] = { 1, 1, 1, 1 };
        fft.magnitudeSpectrum (in, bins, 4);
        EXPECT_EQ (bins[0], 0.0f);
    }
}

TEST (PFFFT, CreateFftGivesTheLibraryTransformBehindTheInterface)
{
    auto fft = createFFT (4096);
    ASSERT_NE (fft, nullptr);
    EXPECT_EQ (fft->getSize(), 4096u);
    // For n = 4096 this is n/2 + 1: DC through Nyquist.
    EXPECT_EQ (fft->getNumBins(), 2049u);
    std::vector<float> out (2047);
    fft->magnitudeSpectrum (sinusoid (4096, 300, 0.1), out.data(), 2047);
    // Amplitude 0.1 times n = 4096 gives 409.6, the same scaling as the magnitude test above.
    EXPECT_NEAR (out[300], 409.6, 0.05);
}

TEST (PFFFT, ObjectsBuiltOnSeveralThreadsAtOnceAllTransformCorrectly)
{
    // Planning shares the library's global state; construction on any number
    // of threads at once must still give working transforms, and a transform
    // running meanwhile must not be disturbed.
    constexpr std::uint32_t n = 2048;
    PFFFT running (n);
    const auto probe = sinusoid (n, 10, 1.0);
    std::atomic<bool> stop { false };
    std::atomic<int> wrongWhileRunning { 0 };
    // One object keeps transforming on this thread while the builders plan. Each pass checks that
    // bin 10 of a unit cosine reads n.
    std::thread transformer ([&] {
        float magnitude[16] {};
        while (! stop.load())
        {
            running.magnitudeSpectrum (probe, magnitude, 16);
            if (std::abs (magnitude[10] - static_cast<float> (n)) > 0.01f * n)
                ++wrongWhileRunning;
        }
    });

    std::atomic<int> wrong { 0 };
    std::vector<std::thread> builders;
    for (int t = 0; t < 4; ++t)
    {
        builders.emplace_back ([t, &wrong] {
            for (int round = 0; round < 20; ++round)
            {
                // 512 shifted by 0..4 cycles through 512, 1024, 2048, 4096 and 8192. The four
                // threads are offset from one another, so different sizes are planned at the same
                // time in each round.
                const auto size = static_cast<std::uint32_t> (512 << ((t + round) % 5));
                PFFFT fft (static_cast<int> (size));
                float bins[8] {};
                fft.magnitudeSpectrum (sinusoid (size, 3, 0.5), bins, 8);
                // A cosine of amplitude 0.5 at bin 3 should read 0.5·size, within 0.1 %.
                if (std::abs (bins[3] - 0.5f * size) > 0.001f * size)
                    ++wrong;
            }
        });
    }
    for (auto& b : builders)
        b.join();
    // The builders are joined first, so the transformer keeps running through every construction
    // before it is told to stop.
    stop = true;
    transformer.join();
    EXPECT_EQ (wrong.load(), 0);
    EXPECT_EQ (wrongWhileRunning.load(), 0);
}

TEST (PFFFT, TransformsAllocateNothing)
{
    PFFFT fft (8192);
    AlignedFloatBuffer x (8192), y (8192);
    std::vector<float> bins (1024);
    // Counting starts here, after the PFFFT and buffers exist, so only the three transform calls
    // are measured.
    test::AllocationCounter counter;
    fft.magnitudeSpectrum (x, bins.data(), 1024);
    fft.performForward (x, y);
    fft.performInverse (y, x);
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
