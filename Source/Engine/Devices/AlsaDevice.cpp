#include "Engine/Devices/AlsaDevice.h"

#include <cstring>
#include <tuple>

namespace corvane
{
namespace
{
juce::StringArray channelNames (unsigned int count)
{
    juce::StringArray names;
    for (unsigned int i = 0; i < count; ++i)
        names.add ("channel " + juce::String ((int) i + 1));
    return names;
}

/** The requested channels that the PCM has, and the number of PCM channels to
    open for them (at least the PCM's minimum). */
int channelsToOpen (const juce::BigInteger& requested, unsigned int minChannels, unsigned int maxChannels,
                    juce::BigInteger& used)
{
    used = requested;
    used.setRange ((int) maxChannels, juce::jmax (0, used.getHighestBit() + 1 - (int) maxChannels), false);
    return juce::jlimit ((int) minChannels, (int) maxChannels, used.getHighestBit() + 1);
}
} // namespace

AlsaDevice::AlsaDevice (const juce::String& deviceName, const juce::String& typeName, const juce::String& in,
                        const juce::String& out)
    : juce::AudioIODevice (deviceName, typeName), inputId (in), outputId (out)
{
    const auto outCaps = AlsaPcm::probe (outputId, false);
    const auto inCaps = AlsaPcm::probe (inputId, true);
    minOutputs = outCaps.minChannels;
    maxOutputs = outCaps.maxChannels;
    minInputs = inCaps.minChannels;
    maxInputs = inCaps.maxChannels;
    // Input and output run at one rate, so only the rates both take are
    // offered. With none in common the input's are: it sets the pace, and
    // opening says which rates clash.
    sampleRates = inCaps.sampleRates.isEmpty() ? outCaps.sampleRates : inCaps.sampleRates;
    if (! inCaps.sampleRates.isEmpty() && ! outCaps.sampleRates.isEmpty())
    {
        juce::Array<double> common;
        for (const double r : inCaps.sampleRates)
            if (outCaps.sampleRates.contains (r))
                common.add (r);
        if (! common.isEmpty())
            sampleRates = common;
    }
    inputChannelNames = channelNames (maxInputs);
    outputChannelNames = channelNames (maxOutputs);
}

AlsaDevice::~AlsaDevice() { close(); }

juce::Array<int> AlsaDevice::getAvailableBufferSizes()
{
    juce::Array<int> sizes;
    for (int n = 16; n <= 2048; n += n < 64 ? 16 : (n < 512 ? 32 : (n < 1024 ? 64 : 128)))
        sizes.add (n);
    // Periods beyond the engine's block play in pieces; large ones suit cards that crackle otherwise.
    sizes.addArray ({ 3072, 4096, 6144, 8192 });
    return sizes;
}

juce::String AlsaDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                               double sampleRate, int bufferSizeSamples)
{
    close();
    lastError.clear();
    activeInputs.clear();
    activeOutputs.clear();

    if (bufferSizeSamples <= 0)
        bufferSizeSamples = getDefaultBufferSize();
    if (sampleRate <= 0)
        for (const double r : sampleRates)
            if (r >= 44100.0)
            {
                sampleRate = r;
                break;
            }
    if (sampleRate <= 0)
        sampleRate = 44100.0;

    // The input opens before the output: some drivers fail the other way round.
    juce::BigInteger usedIns, usedOuts;
    std::unique_ptr<AlsaPcm> inputPcm, outputPcm;
    int period = bufferSizeSamples;
    unsigned int rate = (unsigned int) sampleRate;

    // The I/O loop moves whole periods of the input (of the output when there
    // is no input) and keeps silence ahead in the output, whose buffer must
    // hold it. The input keeps nothing ahead, but gets a buffer of two
    // periods at least where the card holds them (AlsaPcm::configure).
    const int pcmIns = channelsToOpen (inputChannels, minInputs, maxInputs, usedIns);
    if (inputId.isNotEmpty() && ! usedIns.isZero() && pcmIns > 0)
    {
        inputPcm = std::make_unique<AlsaPcm> (inputId, true);
        if (! inputPcm->isOpen()
            || ! inputPcm->configure (rate, pcmIns, period, { 0, 0 }))
            return lastError = inputPcm->getError();
        period = inputPcm->getPeriodFrames();
        rate = inputPcm->getSampleRate();
    }

    const int pcmOuts = channelsToOpen (outputChannels, minOutputs, maxOutputs, usedOuts);
    if (outputId.isNotEmpty() && ! usedOuts.isZero() && pcmOuts > 0)
    {
        // The output may take the loop's periods in pieces of its own size,
        // but it must play at the input's rate: anything else is a wrong
        // pitch and an xrun at every turn.
        outputPcm = std::make_unique<AlsaPcm> (outputId, false);
        const AlsaPcm::BufferNeed need { AlsaIoThread::prefillPeriods, inputPcm != nullptr ? period : 0 };
        if (! outputPcm->isOpen() || ! outputPcm->configure (rate, pcmOuts, period, need))
            return lastError = outputPcm->getError();
        if (inputPcm == nullptr)
        {
            period = outputPcm->getPeriodFrames();
            rate = outputPcm->getSampleRate();
        }
        else if (outputPcm->getSampleRate() != rate)
            return lastError = "The output device \"" + outputId + "\" cannot run at the input's rate of "
                               + juce::String (rate) + " Hz (it runs at " + juce::String (outputPcm->getSampleRate())
                               + " Hz)";
        // A card whose buffer holds only two periods may run one interrupt
        // interval for both directions, set by each stream to its own period:
        // an output at another period moves it under the input, which then
        // runs over at every turn. Such a card plays only at one period.
        else if (const int outputPeriod = outputPcm->getPeriodFrames();
                 outputPeriod != period && outputPcm->getBufferFrames() <= 2 * outputPeriod)
            return lastError = "The output device \"" + outputId + "\" cannot run at the input's period of "
                               + juce::String (period) + " frames (it holds two periods at most and runs at "
                               + juce::String (outputPeriod) + ")";
    }

    if (inputPcm == nullptr && outputPcm == nullptr)
    {
        // A PCM that could not even be looked at says why better than "no channels".
        for (const auto& [id, capture, requested] : { std::tuple (inputId, true, ! inputChannels.isZero()),
                                                      std::tuple (outputId, false, ! outputChannels.isZero()) })
            if (id.isNotEmpty() && requested)
                if (AlsaPcm pcm (id, capture); ! pcm.isOpen())
                    return lastError = pcm.getError();
        return lastError = "no channels";
    }

    currentBitDepth = outputPcm != nullptr ? outputPcm->getBitDepth() : inputPcm->getBitDepth();
    inputLatency = inputPcm != nullptr ? inputPcm->getLatencyFrames() : 0;
    outputLatency = outputPcm != nullptr ? outputPcm->getLatencyFrames() : 0;
    if (inputPcm == nullptr)
        usedIns.clear();
    if (outputPcm == nullptr)
        usedOuts.clear();

    auto thread = AlsaIoThread::create (std::move (inputPcm), std::move (outputPcm), usedIns, usedOuts, period);
    juce::String error;
    if (! thread->start (error))
        return lastError = error;

    io = std::move (thread);
    currentSampleRate = (double) rate;
    currentBufferSize = period;
    activeInputs = usedIns;
    activeOutputs = usedOuts;
    return {};
}

juce::String AlsaDevice::getFailure() const
{
    const int failure = io != nullptr ? io->getFailure() : 0;
    return failure != 0 ? AlsaIoThread::describeFailure (failure) : juce::String();
}

juce::String AlsaDevice::getRealtimeRefusal() const
{
    const int refused = io != nullptr ? io->getRealtimeError() : 0;
    return refused != 0 ? juce::String (std::strerror (refused)) : juce::String();
}

void AlsaDevice::close()
{
    stop();
    if (io != nullptr)
    {
        // A thread that does not leave in time ends by itself; it is never killed.
        io->stop (closeTimeoutMs);
        io.reset();
    }
}

void AlsaDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (io == nullptr)
        newCallback = nullptr;
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);
    if (io != nullptr)
        io->setCallback (newCallback);
    callback = newCallback;
}

void AlsaDevice::stop()
{
    auto* old = callback;
    start (nullptr);
    if (old != nullptr)
        old->audioDeviceStopped();
}
} // namespace corvane
