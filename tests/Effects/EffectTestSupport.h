#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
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

/** Allocations counted while 50 blocks of a 110 Hz sine run through a module
    at 48 kHz; beforeBlock(index) runs before each (parameter changes, release).
    With rateChange, from block 30 on the rate is 96 kHz, so a release there
    re-rates it. The module is prepared before counting starts. */
inline std::size_t allocationsOverBlocks (VSTHostProcessor& module, const std::function<void (int)>& beforeBlock, bool rateChange = true)
{
    module.prepareForRate (48000, 256);
    VorlanFrame frame;
    juce::AudioBuffer<float> buffer (2, 256);
    const auto s = sine (0.3, 110.0, 48000, 256);

    AllocationCounter counter;
    for (int block = 0; block < 50; ++block)
    {
        buffer.copyFrom (0, 0, s.data(), 256);
        beforeBlock (block);
        module.processBlock (buffer, buffer, rateChange && block >= 30 ? 96000 : 48000, frame);
    }
    return counter.allocations();
}

/** Runs 400 blocks through a module while a second thread, standing for the
    message thread, calls change(random) over and over; half-way the module is
    released and runs on at another rate. Every output sample must be finite. */
inline void runBlocksAgainstChanges (VSTHostProcessor& module, const std::function<void (juce::Random&)>& change)
{
    std::atomic<bool> running { true };
    std::thread messageThread ([&] {
        juce::Random random (5);
        while (running)
        {
            change (random);
            std::this_thread::yield();
        }
    });

    VorlanFrame frame;
    juce::AudioBuffer<float> buffer (2, 128);
    bool finite = true;
    for (int block = 0; block < 400 && finite; ++block)
    {
        for (int i = 0; i < 128; ++i)
            buffer.setSample (0, i, 0.3f * std::sin (0.05f * (float) (block * 128 + i)));
        if (block == 200)
            module.release();
        module.processBlock (buffer, buffer, block < 200 ? 48000 : 44100, frame);
        for (int i = 0; i < 128; ++i)
            finite = finite && std::isfinite (buffer.getSample (0, i));
    }
    running = false;
    messageThread.join();
    EXPECT_TRUE (finite);
}

/** A block over 1024 samples leaves the buffer bit-identical; a buffer
    without channels passes without a fault. */
inline void expectLongAndEmptyBlocksPass (VSTHostProcessor& module)
{
    VorlanFrame frame;
    juce::AudioBuffer<float> longBlock (2, 1025);
    for (int i = 0; i < 1025; ++i)
    {
        longBlock.setSample (0, i, 0.001f * (float) i);
        longBlock.setSample (1, i, 0.5f);
    }
    const auto before = longBlock;
    module.process (longBlock, frame);
    EXPECT_TRUE (bitIdentical (longBlock, before));

    juce::AudioBuffer<float> empty (0, 64);
    EXPECT_NO_THROW (module.process (empty, frame));
}
} // namespace corvane::test
