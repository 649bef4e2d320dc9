/*
 * Checks the pad sample bank's band spectrum and note rendering. addHarmonic writes a band into a
 * 262144-bin spectrum, keeping the larger value in each bin. normalizeSpectrum scales the peak to
 * 1, and generateNoteSound turns the spectrum into a stored sound of short samples that loops over
 * its whole length. The last two tests read the shared generated bank: it must span notes 26 to
 * 87, and a stored sound's FFT must show the band amplitudes again.
 */
#include "Instruments/PadSampleBank.h"

#include "Engine/Dsp/AlignedFloatBuffer.h"
#include "Engine/Dsp/FFT.h"
#include "Instruments/PadBankTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    // Width in Hz of one bin of a 262144-point spectrum at 44100 Hz, about 0.168 Hz, so bin i sits
    // at i times this.
    constexpr double binHz = 44100.0 / 262144.0;

    // Counts every bin that differs from zero; a NaN also counts, so a normalisation that divided
    // by zero would show up here.
    int nonZeroBins (const PadSampleBank& bank)
    {
        return (int) std::count_if (bank.spectrum.begin(), bank.spectrum.end(), [] (float v) { return v != 0.0f; });
    }
} // namespace

TEST (PadSampleBank, BandsKeepTheLargerValueAndEndWhereTheLimitSays)
{
    PadSampleBank bank;
    const double f = 1000.0, cents = 6.0;
    bank.addHarmonic (f, 1.0, cents);
    // Copy of the spectrum after one band, the reference that the rest of the test compares
    // against.
    const auto single = bank.spectrum;

    // The same band twice over, and a weaker one on top: nothing adds up.
    bank.addHarmonic (f, 1.0, cents);
    bank.addHarmonic (f, 0.5, cents);
    EXPECT_EQ (bank.spectrum, single);

    // A stronger band at the same place replaces each bin with the larger value, so the peak bin
    // doubles, checked within 0.1 percent.
    bank.addHarmonic (f, 2.0, cents);
    // Index of the loudest bin of the single band; at 1000 Hz it lies near 1000 / 0.168, about bin
    // 5944.
    const auto peak = std::max_element (single.begin(), single.end()) - single.begin();
    EXPECT_NEAR (bank.spectrum[(size_t) peak], 2.0f * single[(size_t) peak], 1.0e-3f * single[(size_t) peak]);

    // Every non-zero bin lies within x^2 <= 14.71280603, its outer neighbours beyond.
    const double bwi = (std::pow (2.0, cents / 1200.0) - 1.0) * f / 88200.0, fi = f / 44100.0;
    // Squared distance of bin i from the band centre, in units of bwi. Both i / 262144 and fi are
    // fractions of 44100 Hz, and bwi is half the band width. For 1000 Hz and 6 cents, (2^(6/1200)
    // - 1) x 1000 is about 3.47 Hz, so half of it is 1.74 Hz, about 10.3 bins, and x = 1 lies
    // about 10 bins from the centre.
    auto x2 = [&] (int i) { const double x = (i / 262144.0 - fi) / bwi; return x * x; };
    // The ternary sets first only at the first non-zero bin and moves last on every non-zero bin.
    int first = -1, last = -1;
    for (int i = 0; i < PadSampleBank::spectrumBins; ++i)
        if (single[(size_t) i] != 0.0f)
            last = (first < 0 ? (first = i) : i);

    // first must be above 0 so that first - 1 is a valid bin to test.
    ASSERT_GT (first, 0);
    EXPECT_LE (x2 (first), 14.71280603);
    EXPECT_LE (x2 (last), 14.71280603);
    EXPECT_GT (x2 (first - 1), 14.71280603);
    EXPECT_GT (x2 (last + 1), 14.71280603);
    EXPECT_NEAR (peak * binHz, f, binHz);
}

TEST (PadSampleBank, EdgeCases)
{
    PadSampleBank bank;
    // 30000 Hz lies above half of 44100 Hz, so the whole band is out of range and no bin is
    // written.
    bank.addHarmonic (30000.0, 1.0, 6.0);
    EXPECT_EQ (nonZeroBins (bank), 0) << "a band above 22050 Hz changes nothing";

    // A band reaching past the top is cut at the last bin.
    bank.addHarmonic (22049.0, 1.0, 200.0);
    EXPECT_GT (bank.spectrum.back(), 0.0f);
    // Clears the spectrum so the next steps start from silence.
    std::fill (bank.spectrum.begin(), bank.spectrum.end(), 0.0f);

    // Normalising an all-zero spectrum must leave every bin at zero.
    bank.normalizeSpectrum();
    EXPECT_EQ (nonZeroBins (bank), 0);
    // Even a silent spectrum yields a full 262144-sample sound whose peak is 0.
    const auto silent = bank.generateNoteSound (60);
    EXPECT_EQ (silent->getNumSamples(), 262144);
    EXPECT_EQ (silent->getPeak(), 0.0f);

    bank.addHarmonic (440.0, 0.3, 6.0);
    bank.addHarmonic (880.0, 0.2, 6.0);
    bank.normalizeSpectrum();
    EXPECT_EQ (*std::max_element (bank.spectrum.begin(), bank.spectrum.end()), 1.0f);
    const auto sound = bank.generateNoteSound (69);
    // After normalisation the rendered peak is scaled to exactly 32700.
    EXPECT_EQ (sound->getPeak(), 32700.0f);
    EXPECT_EQ (sound->rootKey, 69);
    EXPECT_EQ (sound->lowKey, 69);
    EXPECT_EQ (sound->highKey, 69);
    EXPECT_EQ (sound->lowVelocity, 1);
    EXPECT_EQ (sound->highVelocity, 127);
    EXPECT_EQ (sound->loopStart, 0);
    EXPECT_EQ (sound->loopEnd, 262144);
    EXPECT_EQ (sound->sampleRate, 44100.0);
    // Both generated sounds, the silent note 60 and note 69, are kept in the bank.
    EXPECT_EQ (bank.sounds.size(), 2u);

    // Two banks built the same way hold the same samples.
    PadSampleBank again;
    // Repeats the first bank's calls in the same order, silent note 60 included, so both banks
    // have the same history and the note 69 samples must match exactly.
    again.generateNoteSound (60);
    again.addHarmonic (440.0, 0.3, 6.0);
    again.addHarmonic (880.0, 0.2, 6.0);
    again.normalizeSpectrum();
    EXPECT_EQ (again.generateNoteSound (69)->samples, sound->samples);
}

TEST (PadSampleBank, ThePadBankCoversNotes26To87)
{
    const auto bank = test::sharedPadBank();
    ASSERT_NE (bank, nullptr);
    // Notes 26 to 87 inclusive give 87 - 26 + 1 = 62 sounds, one per key.
    EXPECT_EQ (bank->sounds.size(), 62u);

    const auto sound = bank->findSound (60, 100);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->rootKey, 60);
    // Keys just outside the range, and velocity 0, find no sound.
    EXPECT_EQ (bank->findSound (25, 100), nullptr);
    EXPECT_EQ (bank->findSound (88, 100), nullptr);
    EXPECT_EQ (bank->findSound (60, 0), nullptr);
}

// The stored sound's spectrum is the bank's band spectrum again: harmonic j's
// band peaks at about 1/j^2 of harmonic 1's (amplitude 1/j over a width that
// grows with j).
TEST (PadSampleBank, StoredSoundHoldsTheBandSpectrum)
{
    const auto bank = test::sharedPadBank();
    ASSERT_NE (bank, nullptr);
    const auto sound = bank->findSound (45, 100);
    ASSERT_NE (sound, nullptr);

    const int n = 262144;
    AlignedFloatBuffer samples ((std::uint32_t) n), spectrum ((std::uint32_t) n);
    for (int i = 0; i < n; ++i)
        samples.data[i] = sound->getShortSamples()[i] / 32700.0f;

    auto fft = createFFT (n);
    fft->performForward (samples, spectrum);
    // Magnitude of bin k, taking the real part from index k and the imaginary part from index n -
    // k of the forward output.
    auto magnitude = [&] (int k) { return (double) std::hypot (spectrum.data[k], spectrum.data[n - k]); };

    // Note 45 has a fundamental of 440 x 2^(-24/12) = 110 Hz.
    const double f0 = 110.0;
    auto bandPeak = [&] (int j) {
        // Bin at the centre of harmonic j; for j = 1, 110 / 0.168 rounds to 654, and the peak is
        // searched 20 bins either side.
        const int centre = (int) std::lround (j * f0 / binHz);
        double peak = 0.0;
        for (int k = centre - 20; k <= centre + 20; ++k)
            peak = std::max (peak, magnitude (k));
        return peak;
    };

    const double first = bandPeak (1);
    for (int j : { 2, 3, 5, 8 })
        EXPECT_NEAR (bandPeak (j) / first, 1.0 / (j * j), 0.05 / (j * j)) << j;

    // Between the bands there is nothing but quantisation noise.
    EXPECT_LT (magnitude ((int) std::lround (1.5 * f0 / binHz)), first * 1.0e-3);
}
} // namespace corvane
