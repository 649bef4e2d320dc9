#pragma once

#include "Engine/Devices/ExternalAudioSystem.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

namespace corvane
{
/** Hands a device's block to a callback in consecutive pieces of at most
    `maxPieceSamples`, the longest block the engine takes.

    Sound servers choose the period themselves: JACK may run at 2048 or 4096
    frames, and PipeWire moves its quantum up to 2048 or more while a client
    runs (a usual cure for crackles). Refusing such blocks would silence the
    program although the server delivers every block, so the device cuts
    them: each piece sees the inputs and writes the outputs at its offset in
    the block, and the callback runs once per piece, in order. Blocks of
    `maxPieceSamples` or less pass straight through with the device's own
    channel pointers. A long block is cut into equal pieces (2048 into two of
    1024, 1500 into two of 750), so that the engine's per-block figures (blocks
    per second, the load of a block) stay steady from one piece to the next.

    It is used two ways: as the callback a device is started with, forwarding
    everything to the target set with `setTarget` (the JACK device), or by a
    device that holds its callback itself and calls `feed` (the ALSA device).

    Threads: `feed` and the block callback on the device's audio thread, where
    nothing allocates; `setTarget` while the device calls no block (the device
    is stopped, or its own lock keeps blocks out); the start, stop and error
    callbacks on whatever thread the device calls them.
*/
class BlockSplitter : public juce::AudioIODeviceCallback
{
public:
    static constexpr int maxPieceSamples = ExternalAudioSystem::maxBlockSize;
    /** Channels a piece can carry each way; ALSA devices open at most 256.
        Further inputs are left out of pieces and further outputs play silence. */
    static constexpr int maxChannels = 256;

    /** How many pieces a block of numSamples becomes (1 for a short or empty block). */
    static int numPiecesFor (int numSamples) noexcept;

    /** Runs target over the block, in pieces when it is longer than maxPieceSamples. */
    void feed (juce::AudioIODeviceCallback& target, const float* const* inputs, int numInputs, float* const* outputs,
               int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext& context) noexcept;

    void setTarget (juce::AudioIODeviceCallback* newTarget) noexcept { target.store (newTarget); }
    juce::AudioIODeviceCallback* getTarget() const noexcept { return target.load(); }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& errorMessage) override;

private:
    std::atomic<juce::AudioIODeviceCallback*> target { nullptr };
    std::array<const float*, maxChannels> pieceInputs {};
    std::array<float*, maxChannels> pieceOutputs {};
};
} // namespace corvane
