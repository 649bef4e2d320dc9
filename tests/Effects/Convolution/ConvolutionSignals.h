#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace corvane::test
{
/** Uniform noise in [-1, 1) from a seeded generator. */
inline std::vector<float> noise (std::size_t length, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> out (length);
    for (auto& x : out)
        x = random.nextFloat() * 2.0f - 1.0f;
    return out;
}

/** Noise under an exponential decay, as a room or cabinet answers. */
inline std::vector<float> decayingImpulse (std::size_t length, juce::int64 seed)
{
    auto out = noise (length, seed);
    const double tau = std::max<double> (1.0, (double) length / 4.0);
    for (std::size_t i = 0; i < length; ++i)
        out[i] *= (float) std::exp (-(double) i / tau);
    return out;
}

/** The convolution of input with impulse, first `length` outputs, in double. */
inline std::vector<double> directConvolution (const std::vector<float>& input, const std::vector<float>& impulse, std::size_t length)
{
    std::vector<double> out (length, 0.0);
    for (std::size_t t = 0; t < std::min (length, input.size()); ++t)
    {
        if (input[t] == 0.0f)
            continue;
        for (std::size_t j = 0; j < impulse.size() && t + j < length; ++j)
            out[t + j] += (double) input[t] * (double) impulse[j];
    }
    return out;
}

/** Largest |actual - reference| over the reference's peak magnitude. */
inline double relativeError (const std::vector<float>& actual, const std::vector<double>& reference)
{
    double peak = 0.0, error = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i)
    {
        peak = std::max (peak, std::abs (reference[i]));
        error = std::max (error, std::abs ((double) actual[i] - reference[i]));
    }
    return peak > 0.0 ? error / peak : error;
}

/** Feeds input through process in calls whose lengths come from callLength(call
    index), and collects the output. */
inline std::vector<float> runInCalls (const std::vector<float>& input,
                                      const std::function<std::size_t (int)>& callLength,
                                      const std::function<void (const float*, float*, std::size_t)>& process)
{
    std::vector<float> out (input.size(), 0.0f);
    std::size_t position = 0;
    for (int call = 0; position < input.size(); ++call)
    {
        const std::size_t n = std::min (std::max<std::size_t> (1, callLength (call)), input.size() - position);
        process (input.data() + position, out.data() + position, n);
        position += n;
    }
    return out;
}
} // namespace corvane::test
