#pragma once

#include "Engine/Devices/AlsaIoThread.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace corvane
{
/** An ALSA audio device: an input PCM and an output PCM (either may be
    absent) run by one AlsaIoThread.

    Input and output run at one rate; opening fails, naming both rates, when
    the output cannot play at the input's. The output's buffer must hold the
    silence the I/O thread keeps ahead (two periods, so a card whose buffer
    holds exactly two periods plays), or opening fails naming the sizes. An
    output whose buffer holds no more than two of its periods runs at the
    input's period (such cards may run one interrupt interval for both
    directions), or opening fails naming both periods.

    Opening prepares and starts the PCMs and returns without waiting for the
    first block, so a device that never delivers (a sound server that leaves
    the stream unserved) costs the caller nothing: it is open and gives no
    blocks, which its owner reports. Closing asks the I/O thread to leave and
    waits at most `closeTimeoutMs` for it; the thread sees the request within
    one poll.

    Threads: everything on the message thread except the callback, which the
    I/O thread calls.
*/
class AlsaDevice : public juce::AudioIODevice
{
public:
    /** How long close waits for the I/O thread before leaving it to end by itself. */
    static constexpr int closeTimeoutMs = 2000;

    /** inputId / outputId: ALSA PCM names ("default", "hw:0,0"), "" for none. */
    AlsaDevice (const juce::String& deviceName, const juce::String& typeName, const juce::String& inputId,
                const juce::String& outputId);
    ~AlsaDevice() override;

    juce::StringArray getOutputChannelNames() override { return outputChannelNames; }
    juce::StringArray getInputChannelNames() override { return inputChannelNames; }
    juce::Array<double> getAvailableSampleRates() override { return sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return io != nullptr; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    /** False once the I/O thread ended for good (see getFailure). */
    bool isPlaying() override { return io != nullptr && callback != nullptr && io->getFailure() == 0; }
    juce::String getLastError() override { return lastError; }

    int getCurrentBufferSizeSamples() override { return currentBufferSize; }
    double getCurrentSampleRate() override { return currentSampleRate; }
    int getCurrentBitDepth() override { return currentBitDepth; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return outputLatency; }
    int getInputLatencyInSamples() override { return inputLatency; }
    int getXRunCount() const noexcept override { return io != nullptr ? io->getXRunCount() : 0; }

    /** Periods the I/O thread completed since the device opened; 0 when closed. */
    juce::uint64 getPeriodsDone() const noexcept { return io != nullptr ? io->getPeriodsDone() : 0; }

    /** Why the open device stopped for good ("device disconnected", or
        ALSA's text for the error), "" while it runs or when closed. The
        device stays open, giving no blocks, until it is closed; opening it
        again once the card is back lets it run. */
    juce::String getFailure() const;

    /** Whether the open device's I/O thread got real-time scheduling; when
        not, getRealtimeRefusal says why (the system's text). */
    bool hasRealtimePriority() const { return io != nullptr && io->getRealtimeError() == 0; }
    /** Whether the open device's I/O thread asked for real-time scheduling
        and was refused. A device that is not open has no thread to refuse,
        which hasRealtimePriority alone cannot tell apart. */
    bool wasRefusedRealtimePriority() const { return io != nullptr && io->getRealtimeError() != 0; }
    juce::String getRealtimeRefusal() const;

    const juce::String inputId, outputId;

private:
    std::shared_ptr<AlsaIoThread> io;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::String lastError;
    juce::StringArray inputChannelNames, outputChannelNames;
    unsigned int minInputs = 0, maxInputs = 0, minOutputs = 0, maxOutputs = 0;
    juce::Array<double> sampleRates;
    double currentSampleRate = 0.0;
    int currentBufferSize = 0, currentBitDepth = 0, inputLatency = 0, outputLatency = 0;
    juce::BigInteger activeInputs, activeOutputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlsaDevice)
};
} // namespace corvane
