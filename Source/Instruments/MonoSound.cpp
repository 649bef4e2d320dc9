/*
 * Keeps a mono sound as 16-bit values. readFrom scales the reader's first channel, setFromFloats
 * peak-normalises a float array, and applyGain rescales in place; all three convert through
 * toShort, which rounds and saturates. numSamples and the vector are set together, and
 * getNumSamples clamps to the vector's size.
 */
#include "Instruments/MonoSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane
{
MonoSound::MonoSound() = default;
MonoSound::~MonoSound() = default;

std::int16_t MonoSound::toShort (double scaled) noexcept
{
    // NaN and infinities become 0 instead of reaching the clamp.
    if (! std::isfinite (scaled))
        return 0;

    // Rounds halves upward: 1.5 gives 2 and -1.5 gives -1.
    const double rounded = std::floor (scaled + 0.5);
    return (std::int16_t) std::clamp (rounded, (double) std::numeric_limits<std::int16_t>::min(),
                                      (double) std::numeric_limits<std::int16_t>::max());
}

const std::int16_t* MonoSound::getShortSamples() const
{
    return samples.empty() ? nullptr : samples.data();
}

int MonoSound::getNumSamples() const
{
    return std::clamp (numSamples, 0, (int) samples.size());
}

bool MonoSound::readFrom (juce::AudioFormatReader& reader, int start, int length)
{
    if (start < 0 || length < 0 || reader.numChannels < 1)
        return false;

    juce::AudioBuffer<float> floats (1, length);

    // Fills only the first channel from the reader's left channel. On failure, the previously held
    // samples stay untouched.
    if (! reader.read (&floats, 0, length, start, true, false))
        return false;

    std::vector<std::int16_t> stored ((size_t) length);
    const auto* source = floats.getReadPointer (0);

    for (int i = 0; i < length; ++i)
        stored[(size_t) i] = toShort ((double) (source[i] * shortFullScale));

    samples = std::move (stored);
    numSamples = length;
    return true;
}

bool MonoSound::writeTo (juce::AudioFormatWriter&) const
{
    return true;
}

float MonoSound::getPeak() const
{
    int peak = 0;

    for (auto v : samples)
        peak = std::max (peak, std::abs ((int) v));

    return (float) peak;
}

void MonoSound::applyGain (float gain)
{
    for (auto& v : samples)
        v = toShort ((double) ((float) v * gain));
}

void MonoSound::setFromFloats (const float* values, int count)
{
    count = std::max (0, count);
    float peak = 0.0f;

    for (int i = 0; i < count; ++i)
        if (std::isfinite (values[i]))
            peak = std::max (peak, std::abs (values[i]));

    samples.assign ((size_t) count, 0);

    // An all-zero input stays zero. Each value is scaled by the peak, so {0.5, -1} becomes {16350,
    // -32700}, and a non-finite value becomes 0 through toShort.
    if (peak > 0.0f)
        for (int i = 0; i < count; ++i)
            samples[(size_t) i] = toShort ((double) (values[i] / peak * shortFullScale));

    numSamples = count;
}
} // namespace corvane
