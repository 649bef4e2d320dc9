#pragma once

#include "Engine/Player/VorlanEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test
{
/** How an offline render cuts its input into blocks. */
class BlockPolicy
{
public:
    static BlockPolicy fixed (int size) { return BlockPolicy ([size] (int) { return size; }, ("fixed " + juce::String (size)).toStdString()); }

    /** The sizes in turn, repeated. */
    static BlockPolicy cycle (std::vector<int> sizes)
    {
        juce::String name ("cycle");
        for (int s : sizes)
            name << " " << s;
        return BlockPolicy ([sizes] (int index) { return sizes[(size_t) index % sizes.size()]; }, name.toStdString());
    }

    /** Uniform sizes in minSize..maxSize from a seeded generator. */
    static BlockPolicy random (int minSize, int maxSize, juce::int64 seed)
    {
        auto rng = std::make_shared<juce::Random> (seed);
        return BlockPolicy ([=] (int) { return minSize + rng->nextInt (maxSize - minSize + 1); },
                            ("random " + juce::String (minSize) + ".." + juce::String (maxSize) + " seed " + juce::String (seed)).toStdString());
    }

    int sizeOfBlock (int index) const { return next (index); }
    const std::string& describe() const { return name; }

private:
    BlockPolicy (std::function<int (int)> f, std::string n) : next (std::move (f)), name (std::move (n)) {}
    std::function<int (int)> next;
    std::string name;
};

/** One MIDI event at an absolute sample position of a render. */
struct TimedMidi
{
    juce::int64 position = 0;
    juce::MidiMessage message;
};

struct RenderResult
{
    juce::AudioBuffer<float> audio;
    std::vector<TimedMidi> midi;     // the player's MIDI out, at the start of its block
    std::vector<int> blockSizes;
};

/** Renders an input signal (and MIDI events at absolute sample positions)
    through an engine offline, block by block as the policy cuts it, the way
    the device layer drives it: prepareToPlay once, then processTop per block
    with a 2-channel output and a MIDI output buffer. The engine's chain (its
    player's slots and settings) is whatever the caller set up. */
inline RenderResult render (VorlanEngine& engine,
                            const juce::AudioBuffer<float>& input,
                            const std::vector<TimedMidi>& midiIn,
                            int sampleRate,
                            const BlockPolicy& policy,
                            int outputChannels = 2,
                            bool prepare = true)
{
    const int total = input.getNumSamples();
    RenderResult result;
    result.audio.setSize (outputChannels, total);
    result.audio.clear();

    if (prepare)
        engine.prepareToPlay (sampleRate, policy.sizeOfBlock (0));

    juce::AudioBuffer<float> blockIn, blockOut;
    juce::MidiBuffer blockMidiIn, blockMidiOut;
    blockMidiOut.ensureSize (VorlanFrame::midiCapacityBytes);

    int position = 0;
    for (int index = 0; position < total; ++index)
    {
        const int n = std::min (policy.sizeOfBlock (index), total - position);
        blockIn.setSize (input.getNumChannels(), n, false, false, true);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            blockIn.copyFrom (ch, 0, input, ch, position, n);
        blockOut.setSize (outputChannels, n, false, false, true);
        blockOut.clear();

        blockMidiIn.clear();
        for (const auto& event : midiIn)
            if (event.position >= position && event.position < position + n)
                blockMidiIn.addEvent (event.message, (int) (event.position - position));

        engine.processTop (blockIn, blockOut, blockMidiIn, &blockMidiOut);

        for (int ch = 0; ch < outputChannels; ++ch)
            result.audio.copyFrom (ch, position, blockOut, ch, 0, n);
        for (const auto event : blockMidiOut)
            result.midi.push_back ({ position + event.samplePosition, event.getMessage() });
        result.blockSizes.push_back (n);
        position += n;
    }
    return result;
}

/** A short readable form of a MIDI message for failure output. */
inline std::string describe (const juce::MidiMessage& m) { return m.getDescription().toStdString(); }

/** Compares two MIDI lists and explains the first difference. */
inline ::testing::AssertionResult sameMidi (const std::vector<TimedMidi>& actual, const std::vector<TimedMidi>& expected)
{
    const size_t common = std::min (actual.size(), expected.size());
    for (size_t i = 0; i < common; ++i)
    {
        const auto& a = actual[i];
        const auto& e = expected[i];
        if (a.position != e.position || a.message.getRawDataSize() != e.message.getRawDataSize()
            || std::memcmp (a.message.getRawData(), e.message.getRawData(), (size_t) a.message.getRawDataSize()) != 0)
            return ::testing::AssertionFailure() << "event " << i << ": got " << describe (a.message) << " at " << a.position
                                                 << ", expected " << describe (e.message) << " at " << e.position;
    }
    if (actual.size() > common)
        return ::testing::AssertionFailure() << (actual.size() - common) << " extra event(s), first " << describe (actual[common].message)
                                             << " at " << actual[common].position;
    if (expected.size() > common)
        return ::testing::AssertionFailure() << (expected.size() - common) << " missing event(s), first "
                                             << describe (expected[common].message) << " at " << expected[common].position;
    return ::testing::AssertionSuccess();
}
} // namespace corvane::test
