#include "Engine/Devices/JuceAudioSystem.h"

#include "Engine/Devices/AlsaDevice.h"
#include "Engine/Devices/AlsaDeviceType.h"
#include "Engine/Devices/JackDeviceType.h"
#include "Engine/Processors/Processor2.h"

#include <cmath>

namespace corvane
{
namespace
{
// The framework's logger only exposes its write to subclasses; the controller
// hands us its log as a plain juce::Logger.
struct LoggerAccess : juce::Logger
{
    static void write (juce::Logger& logger, const juce::String& line) { (logger.*(&LoggerAccess::logMessage)) (line); }
};

bool jackServerAnswers (juce::AudioIODeviceType& jack)
{
    // The JACK type lists its ports only when a server is running; it never starts one.
    jack.scanForDevices();
    return ! jack.getDeviceNames (false).isEmpty() || ! jack.getDeviceNames (true).isEmpty();
}

/** What the program asks of a device nobody chose: 44.1 kHz, 256 samples, the default channels. */
juce::AudioDeviceManager::AudioDeviceSetup preferredSetup()
{
    juce::AudioDeviceManager::AudioDeviceSetup preferred;
    preferred.sampleRate = 44100.0;
    preferred.bufferSize = 256;
    preferred.useDefaultInputChannels = true;
    preferred.useDefaultOutputChannels = true;
    return preferred;
}
} // namespace

void JuceAudioSystem::createSystemDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types, bool savedTypeGiven)
{
    std::unique_ptr<juce::AudioIODeviceType> jack;
    if (auto* framework = juce::AudioIODeviceType::createAudioIODeviceType_JACK())
        jack = std::make_unique<JackDeviceType> (std::unique_ptr<juce::AudioIODeviceType> (framework));
    std::unique_ptr<juce::AudioIODeviceType> alsa = std::make_unique<AlsaDeviceType>();

    // With nothing saved the first type that lists devices plays; the order
    // is also the order in which other types stand in for a saved type.
    const bool jackFirst = jack != nullptr && (savedTypeGiven || jackServerAnswers (*jack));
    if (jackFirst)
        types.add (jack.release());
    if (alsa != nullptr)
        types.add (alsa.release());
    if (jack != nullptr)
        types.add (jack.release());
}

JuceAudioSystem::JuceAudioSystem (Processor2& e, const juce::String& productName, const juce::XmlElement* savedState,
                                  juce::Logger* logger, DeviceTypeFactory deviceTypes,
                                  std::unique_ptr<MidiPortSystem> midiPorts)
    : AudioSystemManager (e, productName, std::move (midiPorts)),
      log (logger),
      deviceManager (deviceTypes ? std::move (deviceTypes)
                                 : DeviceTypeFactory ([saved = savedState != nullptr
                                                               && savedState->getStringAttribute ("deviceType").isNotEmpty()] (
                                                          juce::OwnedArray<juce::AudioIODeviceType>& types) {
                                       createSystemDeviceTypes (types, saved);
                                   })),
      choice (deviceManager, [this] (const juce::String& line) { writeLog (line); })
{
    blockMidi.ensureSize ((size_t) blockMidiCapacityBytes);
    inputBlock.setSize (2, maxBlockSize);
    outputBlock.setSize (2, maxBlockSize);

    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (auto* jack = dynamic_cast<JackDeviceType*> (type))
            jackType = jack;

    // The manager would fall back to the default devices by itself when the
    // saved ones do not open, but then answers with the fallback's result
    // alone and takes the fallback for the choice; the choice makes the
    // fallback itself, so that the saved devices stay chosen and are told.
    const auto error = choice.openAtStart (savedState, preferredSetup());
    initialisationError = deviceIsOpen() ? juce::String() : error;
    updateInputNotice();
}

JuceAudioSystem::~JuceAudioSystem()
{
    // The controller's log may be gone by now; this line is for the debugger only.
    juce::Logger::writeToLog ("Destroy Audio System");
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
}

void JuceAudioSystem::writeLog (const juce::String& line)
{
    if (log != nullptr)
        LoggerAccess::write (*log, line);
}

juce::String JuceAudioSystem::getStatusText()
{
    juce::String deviceError;
    {
        const juce::ScopedLock sl (deviceErrorLock);
        deviceError = lastDeviceError;
    }
    const auto problem = getDeviceProblem();
    return "Audio Device Error: " + juce::String (getCallbackCount()) + " " + juce::String (getSampleRateInUse()) + " "
           + juce::String (getBlocksPerSecond()) + " (" + initialisationError + ")" + deviceError
           + (problem.isNotEmpty() ? " " + problem : juce::String());
}

juce::String JuceAudioSystem::getDeviceProblem() const
{
    if (const auto failure = deviceFailure(); failure.isNotEmpty())
        return "The audio device stopped: " + failure;
    if (const auto opening = choice.describeOpening (notDelivering); opening.isNotEmpty())
        return opening;
    if (notDelivering)
        return "The audio device delivers no audio";
    if (audioStarted && ! deviceIsOpen())
        return "No audio device is open";
    if (const auto missing = choice.describeMissingInput(); missing.isNotEmpty())
        return missing;
    return inputNotice;
}

bool JuceAudioSystem::deviceIsOpen() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen();
}

juce::String JuceAudioSystem::deviceFailure() const
{
    auto* alsa = dynamic_cast<AlsaDevice*> (deviceManager.getCurrentAudioDevice());
    return alsa != nullptr ? alsa->getFailure() : juce::String();
}

JackDeviceType* JuceAudioSystem::currentJackType() const
{
    return jackType != nullptr && deviceManager.getCurrentDeviceTypeObject() == jackType ? jackType : nullptr;
}

void JuceAudioSystem::updateInputNotice()
{
    inputNotice.clear();
    auto* device = deviceManager.getCurrentAudioDevice();
    if (currentJackType() != nullptr && device != nullptr && deviceManager.getAudioDeviceSetup().inputDeviceName.isEmpty())
        inputNotice = jackType->hasPhysicalCapture() ? "No audio input is chosen: choose the input in the audio panel"
                                                     : "The JACK server has no sound card input: choose the input in the audio panel";
}

void JuceAudioSystem::watchDelivery()
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto blocks = deliveredBlocks.load (std::memory_order_relaxed);
    const auto starts = deviceStarts.load (std::memory_order_relaxed);
    auto* device = deviceManager.getCurrentAudioDevice();
    const bool running = audioStarted && device != nullptr && device->isOpen() && device->isPlaying();

    // A device that stopped for good is told once, with its cause; it is no
    // longer playing, so it is not taken for one that delivers nothing.
    if (const auto failure = deviceFailure(); failure.isEmpty())
        failureLogged = false;
    else if (! failureLogged)
    {
        failureLogged = true;
        writeLog ("Audio Device Error: " + device->getName() + " stopped: " + failure);
    }

    // A device that was stopped, reopened or gave a block starts a new watch.
    if (! running || blocks != watchedBlocks || starts != watchedStarts)
    {
        if (notDelivering && running && blocks != watchedBlocks)
            writeLog ("Audio device delivers audio again");
        notDelivering = false;
        watchedBlocks = blocks;
        watchedStarts = starts;
        lastDeliveryMs = now;
        return;
    }

    if (! notDelivering && now - lastDeliveryMs >= deliveryLimitMs)
    {
        notDelivering = true;
        writeLog ("Audio Device Error: " + device->getName() + " delivers no audio (no block for "
                  + juce::String ((int) ((now - lastDeliveryMs) / 1000)) + " s)");
    }
}

std::unique_ptr<juce::XmlElement> JuceAudioSystem::createStateXml() { return choice.createStateXml(); }

juce::String JuceAudioSystem::startAudio()
{
    // Started also when nothing opened: the devices may open later, through
    // the reset or a setter, and their blocks must reach the engine then.
    deviceManager.addAudioCallback (this);
    audioStarted = true;
    lastDeliveryMs = juce::Time::getMillisecondCounter();
    if (inputNotice.isNotEmpty() && inputNotice != loggedInputNotice)
        writeLog ("  - " + inputNotice);
    loggedInputNotice = inputNotice;
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! device->isOpen() || ! device->isPlaying())
        reopen();
    // A failure with nothing in its place is the controller's to log.
    if (choice.isFallingBack())
        choice.logOpening();
    return choice.getOpenError();
}

juce::String JuceAudioSystem::stopAudio()
{
    audioStarted = false;
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
    return initialisationError;
}

void JuceAudioSystem::restartAudio()
{
    // The panel's reset has no answer of its own: the log keeps the failure.
    reopen();
    choice.logOpening();
}

void JuceAudioSystem::reopen()
{
    // What the device opened now gives starts a new watch: the reset is what
    // a user tries on a device that delivers nothing.
    notDelivering = false;
    lastDeliveryMs = juce::Time::getMillisecondCounter();
    choice.reopen();
    afterChange ({});
}

juce::String JuceAudioSystem::afterChange (const juce::String& error)
{
    if (deviceIsOpen())
        initialisationError.clear();
    updateInputNotice();
    return error;
}

juce::String JuceAudioSystem::getDeviceTypeName()
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    return type != nullptr ? type->getTypeName() : juce::String();
}

juce::StringArray JuceAudioSystem::getDeviceNames (bool inputs)
{
    // The selector offers every JACK client; the device manager sees fewer.
    if (auto* jack = currentJackType(); jack != nullptr && inputs)
        return jack->getAllInputNames();
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    return type != nullptr ? type->getDeviceNames (inputs) : juce::StringArray();
}

juce::String JuceAudioSystem::getCurrentDeviceName (bool input)
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    auto* device = deviceManager.getCurrentAudioDevice();
    if (type == nullptr || device == nullptr)
        return {};
    const int index = type->getIndexOfDevice (device, input);
    return index >= 0 ? type->getDeviceNames (input)[index] : juce::String();
}

int JuceAudioSystem::getInputChannel()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getActiveInputChannels().getHighestBit() : 0;
}

int JuceAudioSystem::getOutputChannelPair()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getActiveOutputChannels().getHighestBit() - 1 : 0;
}

juce::StringArray JuceAudioSystem::getInputChannelNames()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getInputChannelNames() : juce::StringArray();
}

juce::StringArray JuceAudioSystem::getOutputChannelNames()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getOutputChannelNames() : juce::StringArray();
}

int JuceAudioSystem::getSampleRate()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr ? (int) std::floor (device->getCurrentSampleRate() + 0.5) : 0;
}

int JuceAudioSystem::getBufferSize()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentBufferSizeSamples() : 0;
}

juce::String JuceAudioSystem::setDevices (const juce::String& inputName, const juce::String& outputName)
{
    return afterChange (choice.chooseDevices (inputName, outputName));
}

juce::String JuceAudioSystem::setInputChannel (int channel)
{
    return afterChange (choice.changeChannels ([channel] (Setup& setup) {
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        if (channel >= 0)
            setup.inputChannels.setBit (channel);
    }));
}

juce::String JuceAudioSystem::setOutputChannelPair (int firstChannel)
{
    return afterChange (choice.changeChannels ([firstChannel] (Setup& setup) {
        setup.useDefaultOutputChannels = false;
        setup.outputChannels.clear();
        for (int c : { firstChannel, firstChannel + 1 })
            if (c >= 0)
                setup.outputChannels.setBit (c);
    }));
}

juce::String JuceAudioSystem::setSampleRate (int rate, int bufferSize)
{
    return afterChange (choice.changeTiming ([rate, bufferSize] (Setup& setup) {
        setup.sampleRate = rate;
        if (bufferSize > 0)
            setup.bufferSize = bufferSize;
    }));
}

juce::String JuceAudioSystem::setBufferSize (int bufferSize)
{
    return afterChange (choice.changeTiming ([bufferSize] (Setup& setup) { setup.bufferSize = bufferSize; }));
}

juce::String JuceAudioSystem::showControlPanel()
{
    // Neither JACK nor ALSA has a driver panel, so there is nothing to call.
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        return "Control panel not avaiable for your audio driver";
    return "Error opening the audio driver's control window";
}

void JuceAudioSystem::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                        float* const* outputChannelData, int numOutputChannels,
                                                        int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    if (numSamples <= 0 || numSamples > maxBlockSize)
    {
        // The framework does not clear the device buffers for us: a refused block
        // would otherwise play whatever they held.
        for (int c = 0; c < numOutputChannels; ++c)
            if (outputChannelData[c] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[c], juce::jmax (0, numSamples));
        return;
    }

    inputBlock.setSize (numInputChannels, numSamples, false, false, true);
    for (int c = 0; c < numInputChannels; ++c)
    {
        if (inputChannelData[c] != nullptr)
            inputBlock.copyFrom (c, 0, inputChannelData[c], numSamples);
        else
            inputBlock.clear (c, 0, numSamples);
    }
    outputBlock.setSize (2, numSamples, false, false, true);

    callbackCount.fetch_add (1, std::memory_order_relaxed);
    deliveredBlocks.fetch_add (1, std::memory_order_relaxed);
    blockMidi.clear();
    processBlock (inputBlock, outputBlock, blockMidi);

    for (int c = 0; c < numOutputChannels; ++c)
    {
        if (outputChannelData[c] == nullptr)
            continue;
        if (c < 2)
            juce::FloatVectorOperations::copy (outputChannelData[c], outputBlock.getReadPointer (c), numSamples);
        else
            juce::FloatVectorOperations::clear (outputChannelData[c], numSamples);
    }
}

void JuceAudioSystem::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    callbackCount.store (0);
    deviceStarts.fetch_add (1, std::memory_order_relaxed);
    const double rawRate = device->getCurrentSampleRate();
    const int bufferSize = device->getCurrentBufferSizeSamples();
    writeLog ("Starting device: " + device->getName() + " " + juce::String (device->getCurrentBitDepth()) + " "
              + juce::String (rawRate) + " " + juce::String (bufferSize));

    const int rate = (int) std::floor (rawRate + 0.5);
    if (rate < 1)
        writeLog ("  - Error: audio device runs with a sample rate of " + juce::String (rate) + " samples pr second");
    if (bufferSize < 1)
        writeLog ("  - Error: audio device runs with a buffer size of " + juce::String (bufferSize) + " samples");
    // The manager also announces a device that did not open; it has no
    // thread that could have been refused.
    if (auto* alsa = dynamic_cast<AlsaDevice*> (device); alsa != nullptr && alsa->wasRefusedRealtimePriority()
                                                          && ! realtimeRefusalLogged)
    {
        realtimeRefusalLogged = true;
        writeLog ("  - The audio thread runs without real-time priority (" + alsa->getRealtimeRefusal()
                  + "): the audio may drop out while the computer is busy");
    }

    if (getSampleRateInUse() > 0)
    {
        engine.releaseResources();
        sampleRate.store (0);
        blockSize.store (0);
    }

    // The blocks are sized for the largest block the callback accepts, so that
    // a device changing its block size does not make the audio thread allocate.
    const int inputs = juce::jmax (1, device->getActiveInputChannels().countNumberOfSetBits());
    inputBlock.setSize (inputs, maxBlockSize, false, true, true);

    // The JACK and ALSA devices hand a longer period over in pieces of at most
    // maxBlockSize (BlockSplitter), so that is the longest block the engine sees.
    const int engineBlockSize = juce::jmin (bufferSize, maxBlockSize);
    sampleRate.store (rate);
    blockSize.store (engineBlockSize);
    if (rate > 0)
        engine.prepareToPlay (rate, engineBlockSize);
}

void JuceAudioSystem::audioDeviceStopped()
{
    writeLog ("Stopping device");
    if (getSampleRateInUse() > 0)
        engine.releaseResources();
    sampleRate.store (0);
    blockSize.store (0);
}

void JuceAudioSystem::audioDeviceError (const juce::String& errorMessage)
{
    const juce::ScopedLock sl (deviceErrorLock);
    lastDeviceError = errorMessage;
}
} // namespace corvane
