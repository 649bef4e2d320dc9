// The reverb impulse generator: filtered noise under a randomly shaped spline
// envelope, plus early reflections. Everything is deterministic in the word,
// and the precision of each step (single or double) is part of the result.
#include "Effects/Convolution/ReverbEffect.h"

#include "Engine/Dsp/CubicSpline.h"
#include "Engine/Dsp/StateVariableFilter.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace corvane
{
namespace
{
// Impulses are generated at 44100 Hz whatever the host rate, and the filters are designed for that
// rate.
constexpr double generatorRate = 44100.0;

/** Envelope knots: positions drawn in [0, 0.9) at least 1/(5K) apart, sorted,
    carrying values that fall from 1 to 0 in drawing order, then (1, 0). */
void drawKnots (ImpulseNoise& noise, int roomSize, int decayShape, std::vector<double>& x, std::vector<double>& y)
{
    const int knots = ReverbEffect::knotCount (roomSize);
    // With K knots, no two positions lie closer than 1/(5K); for example, K = 20 gives 0.01.
    const double minimumGap = 1.0 / knots / 5.0;
    for (int u = 0; u < knots; ++u)
    {
        double position;
        // Draws are repeated until one is far enough from all earlier positions; each rejected
        // draw still consumes noise and so changes every later sample.
        do
            position = noise.nextUniform() * 0.8999999761581421;
        while (std::any_of (x.begin(), x.end(), [&] (double p) { return std::abs (p - position) < minimumGap; }));
        x.push_back (position);

        // The decay byte steepens every value, and knots after the middle get a larger exponent;
        // for example, decay 30 gives 1.1 for early knots and 1.5 for late ones.
        const float exponent = (float) decayShape / 30.0f + (u > knots / 2 ? 0.5f : 0.1f);
        // The power is taken in float before widening to double, and that rounding is part of the
        // result.
        y.push_back ((double) std::pow ((float) (1.0 - (double) u / knots), exponent));
    }
    // Only the positions are sorted, so the i-th earliest position takes the i-th value and the
    // knot values fall over time at random spacing.
    std::sort (x.begin(), x.end());
    // A final knot at (1, 0) pins the envelope to silence at the end of the impulse.
    x.push_back (1.0);
    y.push_back (0.0);
}
} // namespace

// Room size 0 gives (int) 2 = 2 knots, and 255 gives sqrt(256) * 2 = 32.
int ReverbEffect::knotCount (int roomSize) noexcept { return (int) (std::sqrt ((float) (roomSize + 1)) * 2.0f); }

int ReverbEffect::reflectionCount (int reflections) noexcept
{
    const float r = (float) reflections / 20.0f;
    // A reflections byte of 50 gives 2.5^2 = 6.25, which rounds to 6, plus 1 makes 7.
    return (int) std::floor (r * r + 0.5f) + 1;
}

void ReverbEffect::generateImpulse (ReverbWord word, juce::AudioBuffer<float>& impulse)
{
    const int roomSize = reverbWord::getByte (word, reverbWord::roomSizeByte);
    const int decayShape = reverbWord::getByte (word, reverbWord::decayShapeByte);
    const int reflections = reverbWord::getByte (word, reverbWord::reflectionsByte);
    // Each step of room size adds 512 samples, and 0 counts as 1, so the shortest impulse is 512
    // samples.
    const int length = 512 * std::max (1, roomSize);

    impulse.setSize (2, length);
    impulse.clear();
    juce::AudioBuffer<float> envelope (1, length);
    envelope.clear();

    // Seeding with the word itself makes every draw, and so the whole impulse, a function of the
    // word.
    ImpulseNoise noise { word };
    std::vector<double> knotX, knotY;
    drawKnots (noise, roomSize, decayShape, knotX, knotY);
    CubicSpline spline;
    spline.setPoints (knotX, knotY);
    float* shape = envelope.getWritePointer (0);
    for (int i = 0; i < length; ++i)
        shape[i] = (float) spline.evaluate ((double) i / length);

    // Late reverberation: the low-pass closes from 6000 Hz to about 2200 Hz
    // over the impulse; both filters and the noise run on into channel 1.
    StateVariableFilter lowPass, shelf;
    shelf.design (generatorRate, 5000.0, 1.0, 12.0, StateVariableFilter::lowShelf);
    for (int ch = 0; ch < 2; ++ch)
    {
        float* samples = impulse.getWritePointer (ch);
        // designedStep restarts at -1 for each channel, so channel 1 reopens the cutoff at 6000 Hz
        // while the filter state carries on; redesigning only when the step changes keeps the
        // design out of most samples.
        int designedStep = -1;
        for (int i = 0; i < length; ++i)
        {
            const int step = (int) ((1000LL * i) / length);
            if (step != designedStep)
            {
                lowPass.design (generatorRate, 6000.0 * std::pow (0.999, step), 1.0, 0.0, StateVariableFilter::lowPassAlternative);
                designedStep = step;
            }
            const double s = lowPass.processSample ((double) shape[i] * noise.nextNoise());
            samples[i] = (float) (shelf.processSample (s) / 50.0);
        }
    }

    // The envelope buffer is reused for the early reflections, which require an all-zero buffer.
    envelope.clear();
    generateReflections (noise, reflections, 0.005f, 0.25f, envelope);
    const float* early = envelope.getReadPointer (0);
    for (int ch = 0; ch < 2; ++ch)
    {
        float* samples = impulse.getWritePointer (ch);
        for (int i = 0; i < length; ++i)
            samples[i] = (float) ((double) samples[i] + noise.nextNoise() * (double) early[i]);
    }
}

void ReverbEffect::generateReflections (ImpulseNoise& noise, int reflections, float base, float spread, juce::AudioBuffer<float>& buffer)
{
    const int count = reflectionCount (reflections);
    std::vector<double> times ((std::size_t) count);
    std::vector<float> amplitudes ((std::size_t) count);
    for (int k = 0; k < count; ++k)
    {
        // Raising the draw to the 10th power packs the times toward base; with base 0.005 and
        // spread 0.25, a draw of 0.5 lands at 0.005 + 0.25 / 1024, about 0.00524 of the length.
        times[(std::size_t) k] = std::pow (noise.nextUniform(), 10.0) * (double) spread + (double) base;
        // k = 0 draws only its time, while each later reflection draws twice; a later amplitude is
        // at most 1 / log(k + 1), about 1.44 for k = 1, and this limit shrinks as k grows.
        amplitudes[(std::size_t) k] = k == 0 ? 1.0f : std::sqrt ((float) noise.nextUniform()) / std::log ((float) (k + 1));
    }
    // The earliest reflection takes the first amplitude, 1.
    std::sort (times.begin(), times.end());

    const int length = buffer.getNumSamples();
    float* samples = buffer.getWritePointer (0);
    for (int k = 0; k < count; ++k)
    {
        const auto at = (int) std::floor (length * times[(std::size_t) k] + 0.5);
        // Spikes that fall past the buffer are dropped, and when two spikes land on the same
        // sample the one written later remains.
        if (at >= 0 && at < length)
            samples[at] = amplitudes[(std::size_t) k];
    }

    double held = 0.0;
    for (int i = 0; i < length; ++i)
    {
        // This is a peak hold with exponential release: each sample keeps 0.993 of the held value,
        // so a spike of 1 falls to about 0.5 after 99 samples unless a larger sample restarts it.
        held = samples[i] > held ? (double) samples[i] : std::max (0.993 * held, (double) samples[i]);
        samples[i] = (float) held;
    }
}
} // namespace corvane
