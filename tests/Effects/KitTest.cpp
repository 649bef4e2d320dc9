/*
 * Tests the building blocks behind the effects. The Butterworth and low-shelf filters are checked
 * against closed-form magnitudes taken from a long impulse response, and the 2x oversampler by
 * correlating each output phase with the input sine. The decimator, white noise source and the
 * fixed and variable delay lines are checked by exact sample values, and the fixed line's range
 * checks by the messages of the std::out_of_range it throws.
 */
#include "Effects/ButterworthFilter.h"
#include "Effects/DelayLines.h"
#include "Effects/Oversampler2x.h"
#include "Effects/WhiteNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace corvane
{
namespace
{
/** |H(f)| in dB from the first 16384 samples of the impulse response. */
template <typename Process>
double responseDb (Process&& process, double frequency, int sampleRate)
{
    // The impulse is run through the processor in place, then the response is evaluated as a DFT
    // at a single frequency.
    std::vector<double> h (16384, 0.0);
    h[0] = 1.0;
    process (h.data(), (int) h.size());
    // The sum is the DTFT of the truncated response at w radians per sample, so its magnitude is
    // the gain at that frequency.
    std::complex<double> sum;
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -w * (double) n);
    // 20 log10 gives dB: a pass-through reads 0 dB and half amplitude about -6.02 dB.
    return 20.0 * std::log10 (std::abs (sum));
}

// The bilinear-transformed Butterworth magnitude: the ratio of prewarped tan(pi f / fs) values,
// inverted for a high-pass, gives -10 log10(1 + x^(2 order)); at the cutoff x is 1 for any order,
// so the gain there is -10 log10 2, about -3.0103 dB.
double prototypeDb (ButterworthFilter::Kind kind, int order, double cut, double f, int fs)
{
    const double omega = std::tan (std::numbers::pi * f / fs) / std::tan (std::numbers::pi * cut / fs);
    const double x = kind == ButterworthFilter::Kind::lowPass ? omega : 1.0 / omega;
    return -10.0 * std::log10 (1.0 + std::pow (x, 2 * order));
}
} // namespace

TEST (Kit, ButterworthFiltersFollowThePrewarpedPrototype)
{
    using Kind = ButterworthFilter::Kind;
    struct Case
    {
        Kind kind;
        int order;
        double cut;
        int fs;
    };
    // Both kinds, second and third order, cutoffs from 60 Hz to 17 kHz and rates from 44.1 to 96
    // kHz.
    const Case cases[] = { { Kind::highPass, 2, 60.0, 48000 }, { Kind::highPass, 2, 80.0, 48000 }, { Kind::lowPass, 3, 17000.0, 96000 },
                           { Kind::lowPass, 3, 17000.0, 88200 }, { Kind::lowPass, 2, 1000.0, 44100 }, { Kind::highPass, 3, 200.0, 48000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "order " << c.order << " cut " << c.cut << " at " << c.fs);
        // A fresh filter for each frequency, so every measurement starts from zero state.
        auto filterResponse = [&] (double f) {
            ButterworthFilter filter;
            filter.setup (c.kind, c.cut, c.order, c.fs);
            return responseDb ([&] (double* x, int n) { filter.process (x, n); }, f, c.fs);
        };

        EXPECT_NEAR (filterResponse (c.cut), -3.0103, 0.01);
        for (double f : { 20.0, 50.0, 150.0, 1000.0, 5000.0, 12000.0, 20000.0 })
        {
            // Frequencies at or above 0.45 fs are left out; at 44100 Hz that bound is 19845 Hz, so
            // 20 kHz is skipped there.
            if (f < 0.45 * c.fs)
            {
                EXPECT_NEAR (filterResponse (f), prototypeDb (c.kind, c.order, c.cut, f, c.fs), 0.01) << f;
            }
        }
    }
}

TEST (Kit, DesignFrequenciesStayBelowNyquist)
{
    // At 16 kHz a 17 kHz low-pass would be designed above Nyquist and run away.
    ButterworthFilter filter;
    filter.setup (ButterworthFilter::Kind::lowPass, 17000.0, 3, 16000);
    // 7200 Hz is 0.45 times 16000, the same bound that the prototype comparison above stays under.
    EXPECT_EQ (filter.getDesignFrequency(), 7200.0);

    // A sine at 0.3 radians per sample, about 764 Hz at 16 kHz, must stay within 2.0 over 4000
    // samples for the filter to count as stable.
    std::vector<double> x (4000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin (0.3 * (double) i);
    filter.process (x.data(), (int) x.size());
    for (double v : x)
        ASSERT_LT (std::abs (v), 2.0);

    // At 44100 Hz the bound is 19845 Hz, so the 17 kHz request is kept as given.
    filter.setup (ButterworthFilter::Kind::lowPass, 17000.0, 3, 44100);
    EXPECT_EQ (filter.getDesignFrequency(), 17000.0);
}

TEST (Kit, LowShelvesBoostAndCutTheLowsAndCancelInPairs)
{
    const int fs = 48000;
    // Each call builds a new 300 Hz shelf with the given linear gain and measures it at one
    // frequency.
    auto shelfDb = [&] (double gain, double f) {
        LowShelf shelf;
        shelf.setup (300.0, gain, fs);
        return responseDb ([&] (double* x, int n) { shelf.process (x, n); }, f, fs);
    };
    auto db = [] (double g) { return 20.0 * std::log10 (g); };

    for (double g : { 2.0, 0.5, 10.0, 0.1 })
    {
        // Near DC the shelf gives its full gain and at Nyquist none, for boosts and cuts alike.
        EXPECT_NEAR (shelfDb (g, 1.0), db (g), 0.01) << g;
        EXPECT_NEAR (shelfDb (g, fs / 2.0), 0.0, 0.01) << g;
    }
    // At the 300 Hz corner a boost of 2 reads about +3.98 dB and a cut of 0.5 the same amount
    // down, so boost and cut sit mirrored in dB.
    EXPECT_NEAR (shelfDb (2.0, 300.0), db (std::sqrt (2.5)), 0.01);
    EXPECT_NEAR (shelfDb (0.5, 300.0), -db (std::sqrt (2.5)), 0.01);

    for (double f : { 20.0, 100.0, 300.0, 1000.0, 5000.0, 20000.0 })
    {
        // A 0.5 cut followed by a 2 boost at the same corner must come to 0 dB at every frequency,
        // so each shelf's response is the inverse of the other.
        LowShelf cut, boost;
        cut.setup (300.0, 0.5, fs);
        boost.setup (300.0, 2.0, fs);
        EXPECT_NEAR (responseDb ([&] (double* x, int n) { cut.process (x, n); boost.process (x, n); }, f, fs), 0.0, 0.01) << f;
    }
}

TEST (Kit, OversamplerInterpolatesLowContentThreeSamplesLate)
{
    const int fs = 48000, n = 4800;
    // run measures both output phases' gain and the even phase's lag in input samples for one sine
    // frequency.
    auto run = [&] (double frequency, double& evenDb, double& oddDb, double& evenLag) {
        std::vector<double> x ((size_t) n), y (2 * (size_t) n);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = std::sin (2.0 * std::numbers::pi * frequency * i / fs);

        Oversampler2x oversampler;
        // In uneven blocks: the kept inputs carry across.
        for (int start = 0, b = 0; start < n; ++b)
        {
            // Block lengths step through 1, 38, 75 and on, wrapping below 301, so single-sample
            // and odd-length blocks both occur.
            const int count = std::min (n - start, 1 + (b * 37) % 300);
            // The block starting at input start writes outputs from 2 * start, two outputs per
            // input sample.
            oversampler.process (x.data() + start, y.data() + 2 * start, count);
            start += count;
        }

        // Each output phase as a sequence at the input rate, correlated after the start.
        std::complex<double> even, odd;
        const double w = 2.0 * std::numbers::pi * frequency / fs;
        // The first 480 inputs, a tenth of the run, are skipped so the start-up does not enter the
        // measurement.
        for (int i = 480; i < n; ++i)
        {
            even += y[2 * (size_t) i] * std::polar (1.0, -w * i);
            odd += y[2 * (size_t) i + 1] * std::polar (1.0, -w * i);
        }
        // Correlating a unit sine over N samples gives magnitude N / 2, so 2 / N turns the sum
        // back into amplitude.
        const double scale = 2.0 / (n - 480);
        evenDb = 20.0 * std::log10 (std::abs (even) * scale);
        oddDb = 20.0 * std::log10 (std::abs (odd) * scale);
        // sin(w (i - lag)) correlates to (1/2) e^{-j(pi/2 + w lag)}.
        evenLag = -(std::arg (even) + std::numbers::pi / 2.0) / w;
        (void) odd;
    };

    double evenDb, oddDb, lag;
    run (1000.0, evenDb, oddDb, lag);
    EXPECT_NEAR (evenDb, 0.0, 0.1);
    EXPECT_NEAR (oddDb, 0.0, 0.1);
    // At 1 kHz both phases pass at 0 dB and the even outputs trail the input by three input
    // samples.
    EXPECT_NEAR (lag, 3.0, 0.01);

    // At 5 and 10 kHz both phases must lose the same amount, about 1.21 and 4.92 dB.
    const std::pair<double, double> losses[] = { { 5000.0, -1.21 }, { 10000.0, -4.92 } };
    for (const auto& [f, expected] : losses)
    {
        run (f, evenDb, oddDb, lag);
        EXPECT_NEAR (evenDb, expected, 0.05) << f;
        EXPECT_NEAR (oddDb, expected, 0.05) << f;
    }

    Oversampler2x oversampler;
    // A constant 0.25 must come through unchanged once no start-up zero is left in the
    // interpolator's reach, which shows its weights sum to 1.
    std::vector<double> ones (16, 0.25), out (32);
    oversampler.process (ones.data(), out.data(), 16);
    for (size_t i = 10; i < out.size(); ++i) // once all six points are inputs
        EXPECT_NEAR (out[i], 0.25, 1e-7) << i;
}

TEST (Kit, DecimatorKeepsTheFirstOfEvery)
{
    Decimator decimator;
    decimator.setFactor (2);
    std::vector<double> x { 0, 1, 2, 3, 4 }, y (3);
    // Factor 2 keeps inputs 0, 2 and 4 out of five; the return value is the number of samples
    // written.
    EXPECT_EQ (decimator.process (x.data(), y.data(), 5), 3);
    EXPECT_EQ (y, (std::vector<double> { 0, 2, 4 }));

    // The phase carries on: the next block starts at its second sample.
    std::vector<double> next { 5, 6, 7 }, z (2);
    // Of 5, 6 and 7 only 6 is kept, so the call returns 1.
    EXPECT_EQ (decimator.process (next.data(), z.data(), 3), 1);
    EXPECT_EQ (z[0], 6.0);
}

TEST (Kit, WhiteNoiseIsUniformAndRepeatable)
{
    WhiteNoise noise;
    // With offset 0.5 and volume 2 the values should be uniform on [-1.5, 2.5), the offset plus or
    // minus the volume, with variance 16 / 12.
    noise.setOffset (0.5);
    noise.setVolume (2.0);
    std::vector<double> x (200000);
    noise.process (x.data(), (int) x.size());

    double sum = 0.0, squares = 0.0, lowest = 1e9, highest = -1e9;
    for (double v : x)
    {
        sum += v;
        squares += v * v;
        lowest = std::min (lowest, v);
        highest = std::max (highest, v);
    }
    const double mean = sum / x.size(), variance = squares / x.size() - mean * mean;
    EXPECT_GE (lowest, -1.5);
    EXPECT_LT (highest, 2.5);
    // 200000 draws must also come within 0.01 of both ends, so the whole range is reached.
    EXPECT_LT (lowest, -1.49);
    EXPECT_GT (highest, 2.49);
    EXPECT_NEAR (mean, 0.5, 0.01);
    EXPECT_NEAR (variance, 4.0 / 3.0, 0.01); // (2 v)^2 / 12

    // New generators with the same settings repeat the sequence from its start, and skip(100)
    // advances it by exactly 100 draws.
    WhiteNoise again, skipped;
    again.setOffset (0.5);
    again.setVolume (2.0);
    EXPECT_EQ (again.next(), x[0]);
    skipped.setOffset (0.5);
    skipped.setVolume (2.0);
    skipped.skip (100);
    EXPECT_EQ (skipped.next(), x[100]);
}

TEST (Kit, FixedDelayLineImpulseResponses)
{
    struct Case
    {
        int M;
        double B, F, G;
        std::vector<std::pair<int, double>> taps; // position, value; everything else 0
    };
    // The taps fit h[n] = x[n] + F h[n-M] and y[n] = B h[n] + G h[n-M]; for M 3, B 0.5, F -0.5, G
    // 1 the impulse gives h = 1, -0.5, 0.25 at 0, 3, 6, so y at 3 is 0.5 * -0.5 + 1 = 0.75.
    const Case cases[] = {
        { 3, 1.0, 0.25, 0.0, { { 0, 1.0 }, { 3, 0.25 }, { 6, 0.0625 }, { 9, 0.015625 } } },
        { 7, 1.0, 0.0, 0.5, { { 0, 1.0 }, { 7, 0.5 } } },
        { 5, 1.0, 0.5, 0.5, { { 0, 1.0 }, { 5, 1.0 }, { 10, 0.5 } } },
        { 4, 0.0, 0.0, 1.0, { { 4, 1.0 } } },
        { 3, 0.5, -0.5, 1.0, { { 0, 0.5 }, { 3, 0.75 }, { 6, -0.375 }, { 9, 0.1875 } } },
        { 0, 0.0, 0.0, 1.0, { { 1, 1.0 } } }, // delay 0 reads one sample back
    };

    for (const auto& c : cases)
    {
        FixedDelayLine line (40);
        line.setDelay (c.M);
        line.setBlend (c.B);
        line.setFeedback (c.F);
        line.setFeedforward (c.G);
        std::vector<double> x (40, 0.0);
        x[0] = 1.0;
        // The line runs in place, with the same buffer as input and output.
        line.process (x.data(), x.data(), 40);

        // The first eleven samples; the recursions go on beyond.
        std::vector<double> expected (11, 0.0);
        for (const auto& [at, v] : c.taps)
            expected[(size_t) at] = v;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (x[i], expected[i], 1e-12) << "M " << c.M << " B " << c.B << " F " << c.F << " G " << c.G << " at " << i;
    }
}

TEST (Kit, FixedDelayLineRefusesBadSettings)
{
    FixedDelayLine line (100);
    // refusal returns the message of a std::out_of_range, or "accepted" when the call returns; any
    // other exception is not caught and fails the test.
    auto refusal = [] (auto&& f) -> std::string {
        try
        {
            f();
        }
        catch (const std::out_of_range& e)
        {
            return e.what();
        }
        return "accepted";
    };

    EXPECT_EQ (refusal ([&] { line.setDelay (-1); }), "Delay must be positive");
    // Delays from 0 up to one less than the constructor's size, 99 here, are accepted.
    EXPECT_EQ (refusal ([&] { line.setDelay (100); }), "Delay must be less than delay line size");
    EXPECT_EQ (refusal ([&] { line.setDelay (99); }), "accepted");
    EXPECT_EQ (refusal ([&] { line.setFeedback (1.01); }), "Feedback must be between -1 and 1 to avoid divergence");
    // NaN is refused like an out-of-range feedback, while -1 exactly is accepted.
    EXPECT_EQ (refusal ([&] { line.setFeedback (std::nan ("")); }), "Feedback must be between -1 and 1 to avoid divergence");
    EXPECT_EQ (refusal ([&] { line.setFeedback (-1.0); }), "accepted");
    // Refused calls leave the last accepted delay and feedback in place.
    EXPECT_EQ (line.getDelay(), 99);
    EXPECT_EQ (line.getFeedback(), -1.0);
}

TEST (Kit, VariableDelayLineInterpolatesAndStaysInside)
{
    // y[n] = x[n-k-1] + (1 - f) (x[n-k] - y[n-1]), worked by hand for an impulse.
    struct Case
    {
        double delay;
        std::vector<double> expected;
    };
    // For 2.5 the whole part is 2 and the fraction 0.5: 0.5 at 2, then 1 + 0.5 * (0 - 0.5) = 0.75
    // at 3, and each later sample is -0.5 times the one before.
    const Case cases[] = {
        { 2.0, { 0, 0, 1, 0, 0, 0 } },
        { 2.5, { 0, 0, 0.5, 0.75, -0.375, 0.1875 } },
        { 0.0, { 1, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        // A new line for each case, so no state carries over between them.
        VariableDelayLine line;
        line.setMaximumDelay (16);
        std::vector<double> x (6, 0.0), d (6, c.delay), y (6);
        x[0] = 1.0;
        line.process (x.data(), d.data(), y.data(), 6);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR (y[i], c.expected[i], 1e-12) << c.delay << " at " << i;
    }

    // Out-of-range and non-finite delays are clamped into the line.
    VariableDelayLine line;
    line.setMaximumDelay (8);
    std::vector<double> x (64, 1.0), d (64), y (64);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = i % 4 == 0 ? -5.0 : (i % 4 == 1 ? 1e9 : (i % 4 == 2 ? std::nan ("") : 7.9));
    line.process (x.data(), d.data(), y.data(), 64);
    for (double v : y)
        EXPECT_TRUE (std::isfinite (v));
}
} // namespace corvane
