#include "Engine/Devices/JackDevice.h"

namespace corvane
{
namespace
{
/** Stands in when the client can no longer be made (the server lost it
    between the device's making and its first use): it opens nothing. */
class GoneDevice final : public juce::AudioIODevice
{
public:
    explicit GoneDevice (const juce::String& name) : juce::AudioIODevice (name, "JACK") {}
    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return {}; }
    juce::Array<int> getAvailableBufferSizes() override { return {}; }
    int getDefaultBufferSize() override { return 0; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return getLastError(); }
    void close() override {}
    bool isOpen() override { return false; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return "No such JACK client: " + getName(); }
    int getCurrentBufferSizeSamples() override { return 0; }
    double getCurrentSampleRate() override { return 0.0; }
    int getCurrentBitDepth() override { return 0; }
    juce::BigInteger getActiveOutputChannels() const override { return {}; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};
} // namespace

JackDevice::JackDevice (const juce::String& in, const juce::String& out, double rate, Maker m)
    : juce::AudioIODevice (out.isEmpty() ? in : out, "JACK"),
      inputName (in),
      outputName (out),
      serverRate (rate),
      maker (std::move (m))
{
}

JackDevice::~JackDevice() { made.reset(); }

juce::AudioIODevice& JackDevice::device()
{
    if (made == nullptr)
        made = maker();
    if (made == nullptr)
        made = std::make_unique<GoneDevice> (getName());
    return *made;
}

juce::Array<double> JackDevice::getAvailableSampleRates()
{
    // A JACK server runs one rate; a trial device needs no client to say it.
    if (made == nullptr && serverRate > 0.0)
        return { serverRate };
    return device().getAvailableSampleRates();
}

juce::String JackDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                               double sampleRate, int bufferSizeSamples)
{
    return device().open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);
}

void JackDevice::close()
{
    stop();
    if (made != nullptr)
        made->close();
}

void JackDevice::start (juce::AudioIODeviceCallback* callback)
{
    if (callback != nullptr && callback == splitter.getTarget() && isPlaying())
        return;
    // The framework's device keeps blocks out while it swaps its callback; the
    // splitter's target changes only while the device calls none.
    stop();
    if (callback == nullptr)
        return;
    splitter.setTarget (callback);
    device().start (&splitter);
}

void JackDevice::stop()
{
    if (made != nullptr)
        made->stop();
    splitter.setTarget (nullptr);
}

juce::BigInteger JackDevice::getActiveOutputChannels() const
{
    return made != nullptr ? made->getActiveOutputChannels() : juce::BigInteger();
}

juce::BigInteger JackDevice::getActiveInputChannels() const
{
    return made != nullptr ? made->getActiveInputChannels() : juce::BigInteger();
}
} // namespace corvane
