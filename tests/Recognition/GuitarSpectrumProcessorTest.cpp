#include "Engine/Dsp/WindowKind.h"
#include "Recognition/GuitarSpectrumProcessor.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace corvane
{
namespace
{
constexpr int bins = GuitarSpectrumProcessor::frameBins;

// The owner's side of feeding: append to the history, count the samples.
void feed (GuitarSpectrumProcessor& p, const float* samples, int count, float gain = 1.0f)
{
    p.stft.getHistory().shiftIn (samples, static_cast<std::uint32_t> (count), gain);
    p.hopCounter += count;
    p.elapsedSamples += count;
}

// A plucked string (delay line with an averaging loss filter): a decaying
// tone with a full series of harmonics, like a bass string.
std::vector<float> pluckedString (double frequency, double sampleRate, int length, unsigned seed)
{
    const int period = static_cast<int> (std::lround (sampleRate / frequency));
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> line (static_cast<std::size_t> (period));
    for (auto& v : line)
        v = noise (random);
    std::vector<float> out (static_cast<std::size_t> (length));
    std::size_t at = 0;
    for (auto& v : out)
    {
        const auto next = (at + 1) % line.size();
        v = line[at];
        line[at] = 0.996f * 0.5f * (line[at] + line[next]);
        at = next;
    }
    return out;
}

std::vector<float> spectrumOf (const float* frame) { return { frame, frame + bins }; }
} // namespace

TEST (GuitarSpectrumProcessor, FramePacingFollowsTheHopAndResetsTheCounter)
{
    struct Case
    {
        int block;
        std::vector<int> framesAtBlocks; // 1-based block numbers that deliver a frame
    };
    const Case cases[] = {
        { 128, { 2, 4, 6, 8 } },
        { 512, { 1, 2, 3, 4, 5, 6, 7, 8 } }, // more than a hop: still one frame per block
        { 256, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { 100, { 3, 6 } },                   // 300 >= 256; the 44 extra are not carried over
    };
    for (const auto& c : cases)
    {
        GuitarSpectrumProcessor p (2048, 8192, 256);
        const std::vector<float> block (static_cast<std::size_t> (c.block), 0.1f);
        std::vector<float> frame (bins, -1.0f);
        std::vector<int> delivered;
        for (int n = 1; n <= 8; ++n)
        {
            feed (p, block.data(), c.block);
            const int result = p.nextFrame (frame.data());
            if (result != 0)
            {
                EXPECT_EQ (result, bins);
                EXPECT_EQ (p.hopCounter, 0);
                delivered.push_back (n);
            }
            else
            {
                EXPECT_EQ (p.hopCounter, c.block * (n - (delivered.empty() ? 0 : delivered.back())));
            }
        }
        EXPECT_EQ (delivered, c.framesAtBlocks) << "block " << c.block;
        // The owner's frame-period counter is its own business.
        EXPECT_EQ (p.elapsedSamples, 8 * c.block);
    }
}

TEST (GuitarSpectrumProcessor, NoFrameWritesNothing)
{
    GuitarSpectrumProcessor p (2048, 8192, 256);
    std::vector<float> frame (bins, -1.0f);
    EXPECT_EQ (p.nextFrame (frame.data()), 0);
    EXPECT_TRUE (std::all_of (frame.begin(), frame.end(), [] (float v) { return v == -1.0f; }));
}

TEST (GuitarSpectrumProcessor, FrameIsTheWelchSpectrumAndKeepsItsRoots)
{
    constexpr double rate = 48000.0;
    GuitarSpectrumProcessor p (4096, 16384, 512);
    EXPECT_EQ (p.fftSize, 16384);
    EXPECT_EQ (p.hopSize, 512);
    EXPECT_EQ (p.stft.getWindowKind(), static_cast<int> (WindowKind::Welch));

    const auto string = pluckedString (55.0, rate, 8192, 3); // A1
    std::vector<float> frame (bins);
    int frames = 0;
    for (std::size_t at = 0; at + 512 <= string.size(); at += 512)
    {
        feed (p, string.data() + at, 512, 2.0f);
        frames += p.nextFrame (frame.data()) > 0;
    }
    EXPECT_EQ (frames, 16);

    std::vector<float> direct (bins);
    p.stft.computeMagnitudeSpectrum (direct.data(), bins);
    EXPECT_EQ (spectrumOf (frame.data()), direct);
    for (int k = 0; k < bins; ++k)
        ASSERT_EQ (p.magnitudeRoots[k], std::sqrt (frame[static_cast<std::size_t> (k)])) << k;

    // On the 16384-point grid the fundamental and its harmonics stand out at
    // h * 55 / (48000 / 16384) bins.
    const double binHz = rate / 16384.0;
    for (int h = 1; h <= 4; ++h)
    {
        const double expectedBin = h * 55.0 / binHz;
        const auto from = frame.begin() + static_cast<long> (expectedBin - 3);
        const auto peak = std::max_element (from, from + 7);
        const double centre = static_cast<double> (peak - frame.begin());
        EXPECT_NEAR (centre, expectedBin, 1.0) << "harmonic " << h;
        // A harmonic stands well above the valley halfway to the next one.
        EXPECT_GT (*peak, 8.0f * frame[static_cast<std::size_t> (std::lround (expectedBin + 0.5 * 55.0 / binHz))]) << h;
    }
}

TEST (GuitarSpectrumProcessor, LongTransformFramesAreUnscaledAndReadAnOctaveUpOnTheShortGrid)
{
    // The bass front ends: a 16384-point transform of 2304/4096-sample (44.1 kHz)
    // or 2507/4458-sample (48 kHz) windows. The frame must be 2 * |X_k| of that
    // transform with no size-dependent factor, bin for bin, so that a played
    // frequency f sits at bin f * 16384 / rate, which the 8192-point grid reads
    // as 2f: the played note plus 12.
    struct Case
    {
        double rate;
        int window;
    };
    constexpr float gain = 0.66f;
    for (const auto& c : { Case { 44100.0, 2304 }, Case { 44100.0, 4096 }, Case { 48000.0, 2507 }, Case { 48000.0, 4458 } })
    {
        constexpr int n = 16384;
        GuitarSpectrumProcessor p (c.window, n, 256);
        const auto string = pluckedString (41.2, c.rate, 6144, 11); // E1
        std::vector<float> frame (bins);
        for (std::size_t at = 0; at + 256 <= string.size(); at += 256)
        {
            feed (p, string.data() + at, 256, gain);
            (void) p.nextFrame (frame.data());
        }

        // Direct transform of the newest window, in double precision.
        const auto w = makeWindow (WindowKind::Welch, static_cast<std::uint32_t> (c.window));
        const float* newest = string.data() + string.size() - static_cast<std::size_t> (c.window);
        std::vector<double> expected (bins);
        for (int k = 0; k < bins; ++k)
        {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < c.window; ++i)
            {
                const double v = static_cast<double> (gain * newest[i]) * static_cast<double> (w[static_cast<std::size_t> (i)]);
                const double angle = 2.0 * std::numbers::pi * static_cast<double> ((static_cast<long> (k) * i) % n) / n;
                re += v * std::cos (angle);
                im -= v * std::sin (angle);
            }
            expected[static_cast<std::size_t> (k)] = 2.0 * std::hypot (re, im);
        }
        const double largest = *std::max_element (expected.begin(), expected.end());
        for (int k = 0; k < bins; ++k)
            ASSERT_NEAR (frame[static_cast<std::size_t> (k)], expected[static_cast<std::size_t> (k)], 2e-5 * largest)
                << c.rate << " window " << c.window << " bin " << k;

        // The fundamental peaks at f * 16384 / rate bins (about 15 at 44.1 kHz,
        // 14 at 48 kHz), a bin the 8192-point grid reads at 2f.
        const double played = c.rate / std::lround (c.rate / 41.2);
        const auto from = frame.begin() + 10;
        const auto peak = std::max_element (from, from + 8);
        EXPECT_NEAR (static_cast<double> (peak - frame.begin()), played * n / c.rate, 0.75) << c.rate << " window " << c.window;
    }
}

TEST (GuitarSpectrumProcessor, BinCentredToneReadsAmplitudeTimesGainTimesWindowSum)
{
    // Exactly on bin 140 of 48000 / 16384 Hz, far enough from its mirror image
    // that the window's leakage stays negligible: the frame holds
    // A * gain * sum(w) there whatever the window length, with no factor for
    // the transform size.
    constexpr int n = 16384;
    constexpr int bin = 140;
    constexpr double amplitude = 0.25;
    constexpr float gain = 0.66f;
    for (int window : { 2304, 2507, 4096, 4458 })
    {
        GuitarSpectrumProcessor p (window, n, 256);
        std::vector<float> block (256);
        std::vector<float> frame (bins);
        for (int at = 0; at < 8192; at += 256)
        {
            for (int i = 0; i < 256; ++i)
                block[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::cos (2.0 * std::numbers::pi * bin * (at + i) / n));
            feed (p, block.data(), 256, gain);
            (void) p.nextFrame (frame.data());
        }
        const auto w = makeWindow (WindowKind::Welch, static_cast<std::uint32_t> (window));
        const double level = amplitude * gain * std::accumulate (w.begin(), w.end(), 0.0);
        EXPECT_NEAR (frame[bin], level, 1e-3 * level) << window;
        EXPECT_NEAR (p.magnitudeRoots[bin], std::sqrt (level), 1e-3 * std::sqrt (level)) << window;
    }
}

TEST (SpreadPeaks, TrailsShrinkByTheDecayPerBin)
{
    constexpr float d = 0.9f;
    for (int j : { 1, 2, 500, 1021, 1022 })
    {
        std::vector<float> src (bins, 0.0f), dst (bins, -1.0f);
        src[static_cast<std::size_t> (j)] = 4.0f;
        spreadPeaks (src.data(), dst.data(), d);
        for (int k = 0; k < bins; ++k)
        {
            const float expected = 4.0f * std::pow (d, static_cast<float> (std::abs (k - j)));
            ASSERT_NEAR (dst[static_cast<std::size_t> (k)], expected, 1e-5f * 4.0f) << "raised " << j << " at " << k;
        }
    }
}

TEST (SpreadPeaks, EndBinsLeaveNoTrailAndRampsPassThrough)
{
    for (int end : { 0, 1023 })
    {
        std::vector<float> src (bins, 0.0f), dst (bins, -1.0f);
        src[static_cast<std::size_t> (end)] = 3.0f;
        spreadPeaks (src.data(), dst.data(), 0.95f);
        for (int k = 0; k < bins; ++k)
            ASSERT_EQ (dst[static_cast<std::size_t> (k)], k == end ? 3.0f : 0.0f) << "raised " << end << " at " << k;
    }

    std::vector<float> ramp (bins), dst (bins, -1.0f);
    for (int k = 0; k < bins; ++k)
        ramp[static_cast<std::size_t> (k)] = 1.0f + static_cast<float> (k);
    spreadPeaks (ramp.data(), dst.data(), 0.95f);
    EXPECT_EQ (dst[0], 0.0f);
    for (int k = 1; k < bins; ++k)
        ASSERT_EQ (dst[static_cast<std::size_t> (k)], ramp[static_cast<std::size_t> (k)]) << k;

    // A constant spectrum has no edges at all.
    const std::vector<float> flat (bins, 2.0f);
    spreadPeaks (flat.data(), dst.data(), 0.95f);
    EXPECT_TRUE (std::all_of (dst.begin(), dst.end(), [] (float v) { return v == 0.0f; }));
}

TEST (SpreadPeaks, TheStrongerTrailWins)
{
    std::vector<float> src (bins, 0.0f), dst (bins);
    src[100] = 1.0f;
    src[104] = 10.0f;

    spreadPeaks (src.data(), dst.data(), 0.9f);
    EXPECT_NEAR (dst[100], 10.0f * std::pow (0.9f, 4.0f), 1e-5f); // the big peak's trail covers the small one
    EXPECT_NEAR (dst[97], 10.0f * std::pow (0.9f, 7.0f), 1e-5f);
    EXPECT_NEAR (dst[106], 10.0f * 0.81f, 1e-5f);

    spreadPeaks (src.data(), dst.data(), 0.5f);
    EXPECT_EQ (dst[100], 1.0f); // a short trail falls below the small peak
    EXPECT_EQ (dst[101], 1.25f);
    EXPECT_EQ (dst[97], 0.125f);
}

namespace
{
float changeBetween (GuitarSpectrumProcessor& p, const std::vector<float>& first, const std::vector<float>& second)
{
    std::copy (first.begin(), first.end(), p.magnitudeRoots);
    (void) p.spectralChange();
    std::copy (second.begin(), second.end(), p.magnitudeRoots);
    return p.spectralChange();
}

std::vector<float> peaksAt (std::initializer_list<std::pair<int, float>> peaks)
{
    std::vector<float> v (bins, 0.0f);
    for (auto [bin, value] : peaks)
        v[static_cast<std::size_t> (bin)] = value;
    return v;
}
} // namespace

TEST (SpectralChange, StatedCases)
{
    const auto silence = std::vector<float> (bins, 0.0f);
    const auto chord = peaksAt ({ { 40, 1.0f }, { 80, 0.5f }, { 120, 0.25f } });

    {
        GuitarSpectrumProcessor p (2048, 8192, 256);
        std::copy (chord.begin(), chord.end(), p.magnitudeRoots);
        EXPECT_EQ (p.spectralChange(), 0.0f) << "first call after construction";
    }
    {
        GuitarSpectrumProcessor p (2048, 8192, 256);
        EXPECT_EQ (changeBetween (p, chord, silence), 0.0f) << "silence";
        EXPECT_TRUE (std::all_of (std::begin (p.previousSpread), std::end (p.previousSpread), [] (float v) { return v == 0.0f; }));
        std::copy (chord.begin(), chord.end(), p.magnitudeRoots);
        EXPECT_EQ (p.spectralChange(), 0.0f) << "after silence";
    }
    {
        GuitarSpectrumProcessor p (2048, 8192, 256);
        EXPECT_NEAR (changeBetween (p, chord, chord), 0.0f, 1e-6f) << "identical frames";
    }
    {
        // Raised end bins leave no trails: spreads with no common bin.
        GuitarSpectrumProcessor p (2048, 8192, 256);
        EXPECT_EQ (changeBetween (p, peaksAt ({ { 0, 1.0f } }), peaksAt ({ { 1023, 1.0f } })), 1.0f) << "disjoint";
    }
}

TEST (SpectralChange, GrowsWithTheDistanceBetweenSpectra)
{
    GuitarSpectrumProcessor p (2048, 8192, 256);
    const auto base = peaksAt ({ { 100, 1.0f }, { 200, 1.0f } });
    const float louder = changeBetween (p, base, peaksAt ({ { 100, 2.0f }, { 200, 2.0f } }));
    const float nearby = changeBetween (p, base, peaksAt ({ { 102, 1.0f }, { 202, 1.0f } }));
    const float far = changeBetween (p, base, peaksAt ({ { 300, 1.0f }, { 400, 1.0f } }));
    EXPECT_NEAR (louder, 0.0f, 1e-6f); // a level change alone is no change of shape
    EXPECT_GT (nearby, 0.0f);
    EXPECT_GT (far, nearby);
    EXPECT_LE (far, 1.0f);
}

TEST (GuitarSpectrumProcessor, FramesAndChangeAllocateNothing)
{
    GuitarSpectrumProcessor::Ptr p = new GuitarSpectrumProcessor (2048, 8192, 256);
    const auto string = pluckedString (82.4, 48000.0, 4096, 1);
    std::vector<float> frame (bins);
    test::AllocationCounter counter;
    for (std::size_t at = 0; at + 128 <= string.size(); at += 128)
    {
        feed (*p, string.data() + at, 128);
        if (p->nextFrame (frame.data()) > 0)
            (void) p->spectralChange();
    }
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
