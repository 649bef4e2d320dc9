/*
 * Checks the PFFFT wrapper's real FFT, which splits the spectrum into n / 2 + 1 real and n / 2 + 1
 * imaginary values. The checks are a round trip at every power of two from 2 to 32768, a cosine's
 * single bin, and the alternating sequence landing in the Nyquist bin. The forward transform is
 * unscaled, as the cosine's n / 2 peak shows, while ifft restores the input at its original scale.
 */
#include "Effects/Convolution/FFTWrapper.h"

#include "Effects/Convolution/ConvolutionSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
TEST (FFTWrapperTest, ForwardThenInverseReturnsTheInputAtEveryPowerOfTwo)
{
    for (int n = 2; n <= 32768; n *= 2)
    {
        SCOPED_TRACE (n);
        FFTWrapper::PFFFT fft;
        fft.init (n);
        const auto input = test::noise ((std::size_t) n, n);
        std::vector<float> re ((std::size_t) n / 2 + 1), im ((std::size_t) n / 2 + 1), back ((std::size_t) n);

        fft.fft (input.data(), re.data(), im.data());
        // For real input, the DC and Nyquist bins have no imaginary part, and both must be exactly
        // zero.
        EXPECT_EQ (im[0], 0.0f);
        EXPECT_EQ (im[(std::size_t) n / 2], 0.0f);
        fft.ifft (back.data(), re.data(), im.data());

        double error = 0.0;
        for (int i = 0; i < n; ++i)
            error = std::max (error, (double) std::abs (back[(std::size_t) i] - input[(std::size_t) i]));
        EXPECT_LT (error, 1e-5);
    }
}

TEST (FFTWrapperTest, CosineAtBinKGivesHalfTheSizeThereAndNothingElsewhere)
{
    for (int n = 4; n <= 32768; n *= 2)
    {
        SCOPED_TRACE (n);
        FFTWrapper::PFFFT fft;
        fft.init (n);
        // k = n / 4 + 1 unless that reaches n / 2. For n = 4 the formula gives 2, which is the
        // Nyquist bin, so k becomes 1; for n = 8, k is 3.
        const int k = n / 4 + 1 < n / 2 ? n / 4 + 1 : 1;
        std::vector<float> input ((std::size_t) n);
        for (int t = 0; t < n; ++t)
            input[(std::size_t) t] = (float) std::cos (2.0 * juce::MathConstants<double>::pi * k * t / n);
        std::vector<float> re ((std::size_t) n / 2 + 1), im ((std::size_t) n / 2 + 1);
        fft.fft (input.data(), re.data(), im.data());

        // Rounding error grows with the transform size, so the tolerance scales with n.
        const double tolerance = 1e-5 * n;
        // A cosine of amplitude 1 at bin k puts n / 2 into re[k] only; its negative-frequency half
        // is not stored.
        EXPECT_NEAR (re[(std::size_t) k], n / 2.0, tolerance);
        for (int bin = 0; bin <= n / 2; ++bin)
        {
            if (bin != k)
            {
                EXPECT_NEAR (re[(std::size_t) bin], 0.0, tolerance) << "bin " << bin;
            }
            EXPECT_NEAR (im[(std::size_t) bin], 0.0, tolerance) << "bin " << bin;
        }
    }
}

TEST (FFTWrapperTest, NyquistSitsInTheLastRealBin)
{
    FFTWrapper::PFFFT fft;
    fft.init (8);
    // Alternating ±1 is pure Nyquist: it sums to 8 in re[4] and cancels to 0 at DC.
    const std::vector<float> alternating { 1, -1, 1, -1, 1, -1, 1, -1 };
    std::vector<float> re (5), im (5), back (8);
    fft.fft (alternating.data(), re.data(), im.data());
    EXPECT_NEAR (re[4], 8.0f, 1e-6f);
    EXPECT_NEAR (re[0], 0.0f, 1e-6f);

    fft.ifft (back.data(), re.data(), im.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (back[(std::size_t) i], alternating[(std::size_t) i], 1e-6f);
}
} // namespace corvane
