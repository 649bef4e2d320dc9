#pragma once

#include "Engine/Devices/AudioSystemManager.h"
#include "Engine/Devices/BlockSplitter.h"
#include "Engine/Devices/MidiPortSystem.h"
#include "Engine/Processors/Processor2.h"
#include "Engine/Devices/MidiOutputDevice.h"
#include "EngineStubs.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <map>
#include <memory>

namespace corvane::test
{
/** A machine without MIDI ports: nothing listed, nothing opens. */
class NoMidiPorts final : public MidiPortSystem
{
public:
    juce::Array<Port> listOutputs() override { return {}; }
    MidiOutputDevice::Ptr openOutput (const Port&) override { return nullptr; }
    bool canCreateOwnPort() override { return false; }
    MidiOutputDevice::Ptr createOwnPort (const juce::String&) override { return nullptr; }
};

/** The boilerplate of an engine double that the device layer drives. */
class StubEngine : public StubModule<Processor2>
{
public:
    juce::String getName() override { return "engine"; }
};

/** An engine that only counts the blocks the device layer hands it. */
class BlockCountingEngine final : public StubEngine
{
public:
    int processTop (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&, const juce::MidiBuffer&,
                    juce::MidiBuffer*) override
    {
        blocks.fetch_add (1);
        return 0;
    }

    std::atomic<int> blocks { 0 };
};

/** Keeps the lines the device layer writes to the controller's log. Message thread. */
class RecordingLog final : public juce::Logger
{
public:
    /** How many lines read exactly `line`. */
    int count (const juce::String& line) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }

    juce::StringArray lines;

protected:
    void logMessage (const juce::String& line) override { lines.add (line); }
};
/** A saved device state as the device manager writes it ("DEVICESETUP"):
    the type and the devices, with a rate (Hz) and buffer size (samples)
    only where given (above 0). */
inline juce::XmlElement savedDeviceState (const juce::String& type, const juce::String& input,
                                          const juce::String& output, double rate = 0.0, int bufferSize = 0)
{
    juce::XmlElement state ("DEVICESETUP");
    state.setAttribute ("deviceType", type);
    state.setAttribute ("audioInputDeviceName", input);
    state.setAttribute ("audioOutputDeviceName", output);
    if (rate > 0.0)
        state.setAttribute ("audioDeviceRate", rate);
    if (bufferSize > 0)
        state.setAttribute ("audioDeviceBufferSize", bufferSize);
    return state;
}

/** A device whose blocks the test drives by hand. */
class ManualDevice final : public juce::AudioIODevice
{
public:
    ManualDevice (const juce::String& name, int ins, int outs, const juce::String& typeName = "Manual")
        : juce::AudioIODevice (name, typeName), numIns (ins), numOuts (outs) {}

    juce::StringArray getOutputChannelNames() override { return channelNames (numOuts, "out"); }
    juce::StringArray getInputChannelNames() override { return channelNames (numIns, "in"); }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 256, 1024, 1500, 2048 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
    {
        activeIns = ins;
        activeOuts = outs;
        activeIns.setRange (numIns, 64, false);
        activeOuts.setRange (numOuts, 64, false);
        sampleRate = rate;
        bufferSize = size;
        opened = true;
        return {};
    }
    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (cb != nullptr && callback == nullptr)
        {
            cb->audioDeviceAboutToStart (this);
            callback = cb;
            if (cutsLongBlocks)
            {
                // As the JACK and ALSA devices do: long blocks reach the callback in pieces.
                splitter.setTarget (cb);
                callback = &splitter;
            }
        }
    }
    void stop() override
    {
        if (auto* cb = std::exchange (callback, nullptr))
        {
            if (cb == &splitter)
            {
                cb = splitter.getTarget();
                splitter.setTarget (nullptr);
            }
            cb->audioDeviceStopped();
        }
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs one block with the given sample count; input sample i reads
        inputValue + i * inputStep; outputs start filled with 7s. */
    void runBlock (int numSamples, float inputValue = 0.25f, float inputStep = 0.0f)
    {
        const int ins = activeIns.countNumberOfSetBits(), outs = activeOuts.countNumberOfSetBits();
        inData.setSize (juce::jmax (1, ins), juce::jmax (1, numSamples));
        inData.clear();
        for (int c = 0; c < ins; ++c)
            for (int i = 0; i < numSamples; ++i)
                inData.setSample (c, i, inputValue + (float) i * inputStep);
        outData.setSize (juce::jmax (1, outs), juce::jmax (1, numSamples));
        for (int c = 0; c < outs; ++c)
            juce::FloatVectorOperations::fill (outData.getWritePointer (c), 7.0f, numSamples);
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inData.getArrayOfReadPointers(), ins, outData.getArrayOfWritePointers(),
                                                        outs, numSamples, {});
    }

    juce::AudioBuffer<float> inData, outData;
    /** Set before start: blocks go through a BlockSplitter, as on the machine's devices. */
    bool cutsLongBlocks = false;

private:
    static juce::StringArray channelNames (int n, const char* prefix)
    {
        juce::StringArray names;
        for (int i = 0; i < n; ++i)
            names.add (juce::String (prefix) + juce::String (i + 1));
        return names;
    }

    int numIns, numOuts;
    juce::BigInteger activeIns, activeOuts;
    double sampleRate = 44100.0;
    int bufferSize = 256;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
    BlockSplitter splitter;
};

/** A device type of two ManualDevices, "Interface A" (the default) and
    "Interface B"; remembers the last one made. Inputs are the outputs
    unless `listedInputs` names others; a device has `numIns` inputs unless
    `inputCounts` gives its own. */
class ManualDeviceType final : public juce::AudioIODeviceType
{
public:
    ManualDeviceType (int ins, int outs, const juce::String& typeName = "Manual")
        : juce::AudioIODeviceType (typeName), numIns (ins), numOuts (outs) {}
    void scanForDevices() override { ++scans; }
    juce::StringArray getDeviceNames (bool inputs) const override
    {
        return inputs && ! listedInputs.isEmpty() ? listedInputs : listed;
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override
    {
        return d == nullptr ? -1 : getDeviceNames (false).indexOf (d->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        const auto name = out.isNotEmpty() ? out : in;
        if (refusesToOpen || away.contains (name) || ! getDeviceNames (out.isEmpty()).contains (name))
            return nullptr;
        const auto count = inputCounts.find (name);
        lastCreated = new ManualDevice (name, count != inputCounts.end() ? count->second : numIns, numOuts, getTypeName());
        lastCreated->cutsLongBlocks = cutsLongBlocks;
        return lastCreated;
    }

    ManualDevice* lastCreated = nullptr;
    juce::StringArray listed { "Interface A", "Interface B" };
    juce::StringArray listedInputs; // empty: the inputs are the listed devices
    std::map<juce::String, int> inputCounts;
    bool refusesToOpen = false; // a machine whose interface is listed but cannot be opened
    juce::StringArray away;     // listed interfaces that cannot be opened (cards unplugged)
    bool cutsLongBlocks = false; // devices made from now on hand long blocks over in pieces
    int scans = 0;

private:
    int numIns, numOuts;
};

/** What the fake ports did, in order. */
struct FakePortLog
{
    juce::StringArray opened, closed, sent;
};

/** An output port that notes its opening, closing and every message. */
class FakeDevice final : public MidiOutputDevice
{
public:
    FakeDevice (const juce::String& name, FakePortLog& l) : MidiOutputDevice (name), log (l) { log.opened.add (name); }
    ~FakeDevice() override { log.closed.add (getName()); }
    void sendMessageNow (const juce::MidiMessage& m) override { log.sent.add (getName() + ":" + m.getDescription()); }

private:
    FakePortLog& log;
};

/** A machine with the named output ports (some may fail to open) and, when
    sequencer is set, the program's own port. */
class FakePorts final : public MidiPortSystem
{
public:
    FakePorts (FakePortLog& l, juce::StringArray names, bool sequencer) : log (l), portNames (names), hasSequencer (sequencer) {}

    juce::Array<Port> listOutputs() override
    {
        juce::Array<Port> result;
        for (auto& n : portNames)
            result.add ({ n, "id:" + n });
        return result;
    }

    MidiOutputDevice::Ptr openOutput (const Port& port) override
    {
        if (failing.contains (port.name))
            return nullptr;
        return new FakeDevice (port.name, log);
    }

    bool canCreateOwnPort() override { return hasSequencer; }

    MidiOutputDevice::Ptr createOwnPort (const juce::String& name) override
    {
        return hasSequencer ? new FakeDevice (name, log) : nullptr;
    }

    FakePortLog& log;
    juce::StringArray portNames, failing;
    bool hasSequencer;
};
/** An audio system of in-memory devices for the panels: the test sets the
    device list, channel counts, rate, buffer, driver panel, MIDI inputs and the
    error text the next setter returns; every device call is noted in `calls`.
    Setters change the state the way a device manager would, and a device runs
    once one is chosen. Blocks are driven by hand through `runBlock`. */
class FakeAudioSystem final : public AudioSystemManager
{
public:
    FakeAudioSystem (Processor2& engine, const juce::String& productName,
                     std::unique_ptr<MidiPortSystem> ports = std::make_unique<NoMidiPorts>())
        : AudioSystemManager (engine, productName, std::move (ports))
    {
    }

    ~FakeAudioSystem() override { stopAudio(); }

    std::unique_ptr<juce::XmlElement> createStateXml() override { return nullptr; }

    juce::String startAudio() override
    {
        stopAudio();
        if (currentDevice.isEmpty())
            return "No device";
        sampleRate.store (rate);
        blockSize.store (buffer);
        inputChannels.store (1);
        outputChannels.store (2);
        engine.prepareToPlay (rate, buffer);
        return {};
    }

    juce::String stopAudio() override
    {
        if (getSampleRateInUse() > 0)
            engine.releaseResources();
        sampleRate.store (0);
        blockSize.store (0);
        return {};
    }

    void restartAudio() override
    {
        calls.add ("restartAudio");
        startAudio();
    }

    juce::String getDeviceTypeName() override { return typeName; }
    juce::StringArray getDeviceNames (bool) override { return devices; }
    juce::String getCurrentDeviceName (bool) override { return currentDevice; }
    int getInputChannel() override { return isRunning() ? inputChannel : -1; }
    int getOutputChannelPair() override { return isRunning() ? outputPair : -1; }
    juce::StringArray getInputChannelNames() override { return channelNames (isRunning() ? numInputs : 0, "in"); }
    juce::StringArray getOutputChannelNames() override { return channelNames (isRunning() ? numOutputs : 0, "out"); }
    int getSampleRate() override { return isRunning() ? rate : 0; }
    int getBufferSize() override { return isRunning() ? buffer : 0; }

    juce::String setDevices (const juce::String& inputName, const juce::String& outputName) override
    {
        calls.add ("setDevices " + inputName + "|" + outputName);
        if (auto error = takeError(); error.isNotEmpty())
            return error;
        currentDevice = inputName;
        rate = 44100;
        buffer = 256;
        inputChannel = 0;
        outputPair = 0;
        startAudio();
        return {};
    }

    juce::String setInputChannel (int channel) override
    {
        calls.add ("setInputChannel " + juce::String (channel));
        if (auto error = takeError(); error.isNotEmpty())
            return error;
        inputChannel = channel;
        return {};
    }

    juce::String setOutputChannelPair (int firstChannel) override
    {
        calls.add ("setOutputChannelPair " + juce::String (firstChannel));
        if (auto error = takeError(); error.isNotEmpty())
            return error;
        outputPair = firstChannel;
        return {};
    }

    juce::String setSampleRate (int newRate, int bufferSize) override
    {
        calls.add ("setSampleRate " + juce::String (newRate) + " " + juce::String (bufferSize));
        if (auto error = takeError(); error.isNotEmpty())
            return error;
        rate = newRate;
        buffer = bufferSize;
        startAudio();
        return {};
    }

    juce::String setBufferSize (int bufferSize) override { return setSampleRate (rate, bufferSize); }

    bool hasControlPanel() override { return controlPanel && isRunning(); }

    juce::String showControlPanel() override
    {
        calls.add ("showControlPanel");
        return takeError();
    }

    juce::StringArray getMidiInputNames() override { return midiInputs; }
    juce::String getMidiInputName() override { return openMidiInput; }

    bool setMidiInput (const juce::String& name) override
    {
        calls.add ("setMidiInput " + name);
        openMidiInput = midiInputs.contains (name) ? name : juce::String();
        return name.isEmpty() || openMidiInput.isNotEmpty();
    }

    /** Chooses a device without noting a call, as a stored setup would. */
    void open (const juce::String& name)
    {
        currentDevice = name;
        startAudio();
    }

    bool isRunning() const noexcept { return getSampleRateInUse() > 0; }

    /** One block of those input samples through the engine (mono input, stereo output). */
    void runBlock (const float* samples, int numSamples)
    {
        juce::AudioBuffer<float> input (1, numSamples), output (2, numSamples);
        input.copyFrom (0, 0, samples, numSamples);
        output.clear();
        juce::MidiBuffer midi;
        processBlock (input, output, midi);
    }

    juce::StringArray devices { "Interface A", "Interface B" };
    juce::String getDeviceProblem() const override { return problem; }

    juce::String currentDevice, typeName { "Fake" }, openMidiInput, problem;
    juce::StringArray midiInputs, calls;
    int numInputs = 2, numOutputs = 2, inputChannel = 0, outputPair = 0, rate = 44100, buffer = 256;
    bool controlPanel = false;
    /** Returned (once) by the next setter or driver panel instead of acting. */
    juce::String nextError;

private:
    juce::String takeError() { return std::exchange (nextError, {}); }

    static juce::StringArray channelNames (int n, const char* prefix)
    {
        juce::StringArray names;
        for (int i = 0; i < n; ++i)
            names.add (juce::String (prefix) + juce::String (i + 1));
        return names;
    }
};
} // namespace corvane::test
