#pragma once

#include "Engine/Music/SampleBank.h"
#include "Engine/Music/Sampler.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace corvane::test
{
/** The engine's own 16-bit sound for tests (the real ones live above the
    engine): samples stored as value * 32700, exactly as the sampler reads them. */
class ShortTestSound : public Sampler::Sound
{
public:
    explicit ShortTestSound (std::vector<float> values)
    {
        for (float v : values)
            samples.push_back ((std::int16_t) std::floor (v * shortFullScale + 0.5f));

        numSamples = (int) samples.size();
        lowKey = 0;
        highKey = 127;
    }

    const std::int16_t* getShortSamples() const override { return samples.empty() ? nullptr : samples.data(); }
    int getNumChannels() const override { return 1; }
    int getNumSamples() const override { return numSamples; }
    bool readFrom (juce::AudioFormatReader&, int, int) override { return false; }
    bool writeTo (juce::AudioFormatWriter&) const override { return false; }
    float getPeak() const override { return 0.0f; }
    void applyGain (float) override {}

    std::vector<std::int16_t> samples;
};

/** A float sound of one or two channels (channel 1 repeats channel 0 when
    there is only one, as multi-channel sounds answer). */
class FloatTestSound : public Sampler::Sound
{
public:
    explicit FloatTestSound (std::vector<float> left, std::vector<float> right = {})
        : channels { std::move (left), std::move (right) }
    {
        numSamples = (int) channels[0].size();
        lowKey = 0;
        highKey = 127;
    }

    float* getChannelData (int channel) override
    {
        if (channels[0].empty())
            return nullptr;

        return channel == 1 && ! channels[1].empty() ? channels[1].data() : channels[0].data();
    }

    int getNumChannels() const override { return channels[1].empty() ? 1 : 2; }
    int getNumSamples() const override { return numSamples; }
    bool readFrom (juce::AudioFormatReader&, int, int) override { return false; }
    bool writeTo (juce::AudioFormatWriter&) const override { return false; }
    float getPeak() const override { return 0.0f; }
    void applyGain (float) override {}

    std::vector<float> channels[2];
};

/** n samples of a sine of frequency cycles per sampleRate, amplitude 0.9. */
inline std::vector<float> sineSamples (int n, double frequency, double sampleRate)
{
    std::vector<float> values ((size_t) n);

    for (int i = 0; i < n; ++i)
        values[(size_t) i] = (float) (0.9 * std::sin (2.0 * std::numbers::pi * frequency * i / sampleRate));

    return values;
}

/** A bank holding the given sounds in order. */
inline SampleBank::Ptr bankOf (std::initializer_list<Sampler::Sound::Ptr> sounds)
{
    SampleBank::Ptr bank = new SampleBank();

    for (const auto& sound : sounds)
        bank->addSound (sound);

    return bank;
}
} // namespace corvane::test
