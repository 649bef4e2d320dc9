#pragma once

#include "Engine/Devices/BlockSplitter.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace corvane
{
/** A device of the JACK type that becomes a JACK client only once it is used.

    The device manager makes trial devices just to compare their sample rates
    and deletes them at once. Each would be a client with ports that appears
    on the server and goes again, and PipeWire's JACK library (0.3.65) shuts
    down other programs' clients that look at such a short-lived port or node
    too late. So this device answers the rate question with the server's rate
    and makes the framework's device (the JACK client) only for anything else.

    The server's period is whatever its owner chose and may change while the
    client runs (PipeWire moves its quantum): blocks reach the callback through
    a BlockSplitter, in pieces no longer than the engine takes.

    Message thread, except what the framework's device calls on its own threads.
*/
class JackDevice : public juce::AudioIODevice
{
public:
    using Maker = std::function<std::unique_ptr<juce::AudioIODevice>()>;

    /** serverRate: the server's rate in Hz, 0 when unknown (then the client is made to ask). */
    JackDevice (const juce::String& inputName, const juce::String& outputName, double serverRate, Maker maker);
    ~JackDevice() override;

    juce::StringArray getOutputChannelNames() override { return device().getOutputChannelNames(); }
    juce::StringArray getInputChannelNames() override { return device().getInputChannelNames(); }
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override { return device().getAvailableBufferSizes(); }
    int getDefaultBufferSize() override { return device().getDefaultBufferSize(); }
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return made != nullptr && made->isOpen(); }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return made != nullptr && made->isPlaying(); }
    juce::String getLastError() override { return made != nullptr ? made->getLastError() : juce::String(); }
    int getCurrentBufferSizeSamples() override { return device().getCurrentBufferSizeSamples(); }
    double getCurrentSampleRate() override { return device().getCurrentSampleRate(); }
    int getCurrentBitDepth() override { return device().getCurrentBitDepth(); }
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override { return device().getOutputLatencyInSamples(); }
    int getInputLatencyInSamples() override { return device().getInputLatencyInSamples(); }
    int getXRunCount() const noexcept override { return made != nullptr ? made->getXRunCount() : 0; }

    /** The clients this device reads from and plays to ("" for none). */
    const juce::String inputName, outputName;

private:
    juce::AudioIODevice& device();

    const double serverRate;
    Maker maker;
    BlockSplitter splitter;
    std::unique_ptr<juce::AudioIODevice> made;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDevice)
};
} // namespace corvane
