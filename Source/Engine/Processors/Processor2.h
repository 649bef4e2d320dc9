#pragma once

#include "Engine/Processors/Parameterized.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{
class Image;
}

namespace corvane
{
/** Preparation, processing entry points and state.

    The second layer, shared by every module (through VSTHostProcessor) and by
    the engine and the player. A module is driven through VSTHostProcessor's
    processBlock; the engine and the player are driven through the two per-block
    entries below, which every other class leaves at their default of -1.

    Threads: prepareToPlay, releaseResources, processTop and processLane run on
    the audio thread (prepareToPlay also on the thread that starts the device);
    the state operations run on the message thread.
*/
class Processor2 : public Parameterized
{
public:
    ~Processor2() override = default;

    /** Sample rate in Hz, block size in samples. Nothing by default. */
    virtual void prepareToPlay (int sampleRate, int blockSize);
    virtual void releaseResources();

    /** The engine's per-block entry: the device's input and output, the block's
        incoming MIDI and, when the caller wants it, the MIDI to send. Returns the
        engine's media position in ms, or -1 from every class but the engine. */
    virtual int processTop (const juce::AudioBuffer<float>& input,
                            juce::AudioBuffer<float>& output,
                            const juce::MidiBuffer& midiIn,
                            juce::MidiBuffer* midiOut);

    /** The player's per-block entry (the player returns 1, everything else -1). */
    virtual int processLane (const juce::AudioBuffer<float>& input,
                             juce::AudioBuffer<float>& output,
                             const juce::MidiBuffer& midiIn,
                             juce::MidiBuffer* midiOut,
                             int positionMs,
                             int sampleRate);

    /** Appends the module's state to out. */
    virtual void getStateInformation (juce::MemoryBlock& out) = 0;
    /** Restores a state that getStateInformation wrote; size in bytes. */
    virtual void setStateInformation (const void* data, int sizeInBytes) = 0;

    /** 0 for modules; the engine and the player answer 1. */
    virtual float getOutputGain();
    /** A picture of the module for the rack (cabinets and reverbs show their
        impulse response); an invalid image by default. */
    virtual juce::Image getPreviewImage();

    using Ptr = juce::ReferenceCountedObjectPtr<Processor2>;
};
} // namespace corvane
