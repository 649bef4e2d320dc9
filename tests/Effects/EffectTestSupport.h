#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/VSTHostProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace corvane::test
{
/** Collects what modules write to the log during its lifetime. */
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
};

/** A state block of little-endian floats. */
inline juce::MemoryBlock floatState (std::initializer_list<float> floats)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    for (float f : floats)
        stream.writeFloat (f);
    stream.flush();
    return block;
}

/** A mono signal in both channels of a buffer. */
inline juce::AudioBuffer<float> stereoOf (const std::vector<float>& mono)
{
    juce::AudioBuffer<float> b (2, (int) mono.size());
    for (int ch = 0; ch < 2; ++ch)
        b.copyFrom (ch, 0, mono.data(), (int) mono.size());
    return b;
}

inline std::vector<float> sine (double amplitude, double frequency, int sampleRate, int samples)
{
    std::vector<float> v ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        v[(size_t) i] = (float) (amplitude * std::sin (2.0 * std::numbers::pi * frequency * i / sampleRate));
    return v;
}

/** Runs a module over a whole buffer in blocks of the given sizes (cycled),
    through processBlock as the player does. Returns the processed copy. */
inline juce::AudioBuffer<float> processInBlocks (VSTHostProcessor& module, const juce::AudioBuffer<float>& input, int sampleRate,
                                                 const std::vector<int>& sizes)
{
    juce::AudioBuffer<float> out (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block;
    VorlanFrame frame;
    int position = 0;
    for (size_t b = 0; position < input.getNumSamples(); ++b)
    {
        const int n = std::min (sizes[b % sizes.size()], input.getNumSamples() - position);
        block.setSize (input.getNumChannels(), n, false, false, true);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, position, n);
        module.processBlock (block, block, sampleRate, frame);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            out.copyFrom (ch, position, block, ch, 0, n);
        position += n;
    }
    return out;
}

inline std::vector<int> randomBlockSizes (int count, int largest, unsigned seed)
{
    std::mt19937 rng (seed);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back (1 + (int) (rng() % (unsigned) largest));
    return sizes;
}

/** Amplitude of the component at a frequency in channel 0 after `skip` samples. */
inline double toneAmplitude (const juce::AudioBuffer<float>& b, double frequency, int sampleRate, int skip)
{
    double re = 0.0, im = 0.0;
    const int n = b.getNumSamples() - skip;
    for (int i = skip; i < b.getNumSamples(); ++i)
    {
        const double phase = 2.0 * std::numbers::pi * frequency * i / sampleRate;
        re += b.getSample (0, i) * std::cos (phase);
        im += b.getSample (0, i) * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / n;
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace corvane::test
