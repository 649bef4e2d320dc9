#include "Engine/Devices/JuceAudioSystem.h"

#include "Engine/Devices/AlsaDevice.h"
#include "Engine/Devices/AlsaDeviceType.h"
#include "Engine/Devices/JackDeviceType.h"
#include "Engine/Processors/Processor2.h"

#include <cmath>
#include <tuple>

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

bool namesDevices (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    return setup.inputDeviceName.isNotEmpty() || setup.outputDeviceName.isNotEmpty();
}

bool sameDevices (const juce::AudioDeviceManager::AudioDeviceSetup& a, const juce::AudioDeviceManager::AudioDeviceSetup& b)
{
    return a.inputDeviceName == b.inputDeviceName && a.outputDeviceName == b.outputDeviceName;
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

/** The setup a saved state asks for, read as the device manager reads it. */
juce::AudioDeviceManager::AudioDeviceSetup savedSetup (const juce::XmlElement& state,
                                                       juce::AudioDeviceManager::AudioDeviceSetup setup)
{
    const auto both = state.getStringAttribute ("audioDeviceName");
    setup.inputDeviceName = both.isNotEmpty() ? both : state.getStringAttribute ("audioInputDeviceName");
    setup.outputDeviceName = both.isNotEmpty() ? both : state.getStringAttribute ("audioOutputDeviceName");
    setup.bufferSize = state.getIntAttribute ("audioDeviceBufferSize", setup.bufferSize);
    setup.sampleRate = state.getDoubleAttribute ("audioDeviceRate", setup.sampleRate);
    setup.inputChannels.parseString (state.getStringAttribute ("audioDeviceInChans", "11"), 2);
    setup.outputChannels.parseString (state.getStringAttribute ("audioDeviceOutChans", "11"), 2);
    setup.useDefaultInputChannels = ! state.hasAttribute ("audioDeviceInChans");
    setup.useDefaultOutputChannels = ! state.hasAttribute ("audioDeviceOutChans");
    return setup;
}
} // namespace

void JuceAudioSystem::createSystemDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types, bool savedTypeGiven)
{
    std::unique_ptr<juce::AudioIODeviceType> jack;
    if (auto* framework = juce::AudioIODeviceType::createAudioIODeviceType_JACK())
        jack = std::make_unique<JackDeviceType> (std::unique_ptr<juce::AudioIODeviceType> (framework));
    std::unique_ptr<juce::AudioIODeviceType> alsa = std::make_unique<AlsaDeviceType>();

    // The manager starts with the first type that lists devices; a saved type is
    // looked up by name, so the order only matters when nothing was saved.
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
                                   }))
{
    blockMidi.ensureSize ((size_t) blockMidiCapacityBytes);
    inputBlock.setSize (2, maxBlockSize);
    outputBlock.setSize (2, maxBlockSize);

    const auto preferred = preferredSetup();

    // The JACK type must know the saved input before the device manager
    // chooses, or a saved choice of another program's outputs would not open.
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (auto* jack = dynamic_cast<JackDeviceType*> (type))
            jackType = jack;
    if (jackType != nullptr && savedState != nullptr)
        jackType->keepInput (savedState->getStringAttribute ("audioDeviceName").isNotEmpty()
                                 ? savedState->getStringAttribute ("audioDeviceName")
                                 : savedState->getStringAttribute ("audioInputDeviceName"));

    // The manager would fall back to the default devices by itself when the
    // saved ones do not open, but then answers with the fallback's result
    // alone (no error at all when there is no default device either) and
    // takes the fallback for the choice. The fallback is made here instead,
    // so that the saved devices stay the choice and their error is told.
    const bool stateSaved = savedState != nullptr && savedState->hasTagName ("DEVICESETUP");
    const auto firstError = deviceManager.initialise (1, 2, savedState, false, {}, &preferred);
    initialisationError = firstError;
    const auto saved = stateSaved ? savedSetup (*savedState, preferred) : Setup();
    if (firstError.isNotEmpty() && namesDevices (saved))
    {
        // Saved devices that are away stay the choice, for a reset once they are back.
        chosenSetup = saved;
        fallBackFrom (firstError);
    }
    else
    {
        if (firstError.isNotEmpty() && stateSaved)
            initialisationError = deviceManager.initialise (1, 2, nullptr, false);
        openError = deviceIsOpen() ? juce::String() : (firstError.isNotEmpty() ? firstError : initialisationError);
        keepChosenSetup (deviceManager.getAudioDeviceSetup());
    }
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
    if (openError.isNotEmpty())
        return "The audio device could not open: " + openError;
    if (fallbackError.isNotEmpty())
        if (auto* device = deviceManager.getCurrentAudioDevice())
            return device->getName() + " plays in place of " + chosenDeviceName() + ", which could not open: "
                   + fallbackError;
    if (notDelivering)
        return "The audio device delivers no audio";
    if (audioStarted && ! deviceIsOpen())
        return "No audio device is open";
    return inputNotice;
}

bool JuceAudioSystem::deviceIsOpen() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen();
}

juce::String JuceAudioSystem::chosenDeviceName() const
{
    return chosenSetup.outputDeviceName.isNotEmpty() ? chosenSetup.outputDeviceName : chosenSetup.inputDeviceName;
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

std::unique_ptr<juce::XmlElement> JuceAudioSystem::createStateXml()
{
    auto state = deviceManager.createStateXml();
    // The manager saves only a setup that opened; a choice waiting for its
    // card (or played by a fallback meanwhile) is what the next start must try.
    if (! chosenSetupUnsaved || ! namesDevices (chosenSetup))
        return state;
    if (state == nullptr)
        state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    state->setAttribute ("deviceType", getDeviceTypeName());
    state->removeAttribute ("audioDeviceName");
    state->setAttribute ("audioOutputDeviceName", chosenSetup.outputDeviceName);
    state->setAttribute ("audioInputDeviceName", chosenSetup.inputDeviceName);
    if (chosenSetup.sampleRate > 0)
        state->setAttribute ("audioDeviceRate", chosenSetup.sampleRate);
    if (chosenSetup.bufferSize > 0)
        state->setAttribute ("audioDeviceBufferSize", chosenSetup.bufferSize);
    for (const auto& [useDefault, channels, key] :
         { std::tuple (chosenSetup.useDefaultInputChannels, chosenSetup.inputChannels, "audioDeviceInChans"),
           std::tuple (chosenSetup.useDefaultOutputChannels, chosenSetup.outputChannels, "audioDeviceOutChans") })
    {
        if (useDefault)
            state->removeAttribute (key);
        else
            state->setAttribute (key, channels.toString (2));
    }
    return state;
}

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
        reopenChosenDevices();
    if (fallbackError.isNotEmpty() && ! fallbackLogged)
        logFallback();
    return openError;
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
    const auto error = reopenChosenDevices();
    if (fallbackError.isNotEmpty())
        logFallback();
    else if (error.isNotEmpty())
        writeLog ("Audio Device Error: " + chosenDeviceName() + " could not open: " + error);
}

void JuceAudioSystem::logFallback()
{
    fallbackLogged = true;
    writeLog ("Audio Device Error: " + chosenDeviceName() + " could not open: " + fallbackError);
    if (auto* device = deviceManager.getCurrentAudioDevice())
        writeLog ("  - " + device->getName() + " plays in its place");
}

void JuceAudioSystem::keepChosenSetup (const Setup& setup)
{
    if (namesDevices (setup))
        chosenSetup = setup;
}

JuceAudioSystem::Setup JuceAudioSystem::setupToChange() const
{
    // A change made while no device is open (a buffer size while the card is
    // away) changes the devices last chosen. The manager's setup names none
    // then, or the defaults it failed to open in their place, and taken as
    // chosen it would be saved as the choice.
    const auto setup = deviceManager.getAudioDeviceSetup();
    return namesDevices (setup) && deviceIsOpen() ? setup : chosenSetup;
}

JuceAudioSystem::Setup JuceAudioSystem::defaultDevicesSetup() const
{
    const auto preferred = preferredSetup();
    auto setup = chosenSetup;
    if (setup.sampleRate <= 0)
        setup.sampleRate = preferred.sampleRate;
    if (setup.bufferSize <= 0)
        setup.bufferSize = preferred.bufferSize;
    // The chosen channels may not exist on other devices.
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    const auto defaultName = [type] (bool input) {
        return type != nullptr ? type->getDeviceNames (input)[type->getDefaultDeviceIndex (input)] : juce::String();
    };
    setup.inputDeviceName = defaultName (true);
    setup.outputDeviceName = defaultName (false);
    return setup;
}

void JuceAudioSystem::fallBackFrom (const juce::String& chosenError)
{
    fallbackError.clear();
    const auto fallback = defaultDevicesSetup();
    if (namesDevices (fallback) && ! sameDevices (fallback, chosenSetup))
    {
        // Not a choice: the saved state keeps naming the chosen devices.
        if (deviceManager.setAudioDeviceSetup (fallback, false).isEmpty() && deviceIsOpen())
        {
            fallbackError = chosenError;
            fallbackLogged = false;
            noteOpenAttempt ({});
            return;
        }
        deviceManager.closeAudioDevice();
    }
    noteOpenAttempt (chosenError);
}

void JuceAudioSystem::noteOpenAttempt (const juce::String& error)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (error.isEmpty() && device != nullptr && device->isOpen())
    {
        openError.clear();
        initialisationError.clear();
    }
    else if (error.isNotEmpty())
        openError = error;
}

bool JuceAudioSystem::listsChosenDevices (const juce::AudioIODeviceType& type) const
{
    return (chosenSetup.inputDeviceName.isEmpty() || type.getDeviceNames (true).contains (chosenSetup.inputDeviceName))
           && (chosenSetup.outputDeviceName.isEmpty()
               || type.getDeviceNames (false).contains (chosenSetup.outputDeviceName));
}

juce::String JuceAudioSystem::reopenChosenDevices()
{
    // The manager forgets the device names when an open fails (a card that
    // is away) and would open nothing after that; the devices last chosen are
    // kept here, so that a reset opens them once they are back. A fallback
    // that plays is not a choice.
    if (fallbackError.isEmpty() && deviceIsOpen())
        keepChosenSetup (deviceManager.getAudioDeviceSetup());
    deviceManager.closeAudioDevice();
    fallbackError.clear();
    // What the device opened now gives starts a new watch: the reset is what
    // a user tries on a device that delivers nothing.
    notDelivering = false;
    lastDeliveryMs = juce::Time::getMillisecondCounter();

    // A card that was away when the devices were listed (a USB interface
    // plugged in after the start) is looked for again.
    if (auto* alsa = dynamic_cast<AlsaDeviceType*> (deviceManager.getCurrentDeviceTypeObject());
        alsa != nullptr && (! namesDevices (chosenSetup) || ! listsChosenDevices (*alsa)))
    {
        alsa->forgetScan();
        alsa->scanForDevices();
    }
    // With nothing chosen (no device was there at the start) the default
    // devices are tried, as at a first start.
    if (! namesDevices (chosenSetup))
        keepChosenSetup (defaultDevicesSetup());

    juce::String error;
    if (namesDevices (chosenSetup))
    {
        // A choice that did not open when it was made is saved now that it does.
        error = deviceManager.setAudioDeviceSetup (chosenSetup, chosenSetupUnsaved);
        if (error.isEmpty())
        {
            chosenSetupUnsaved = false;
            noteOpenAttempt (error);
        }
        else
            fallBackFrom (error);
    }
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

void JuceAudioSystem::closeFailedAlsaDevice()
{
    if (auto* alsa = dynamic_cast<AlsaDevice*> (deviceManager.getCurrentAudioDevice());
        alsa != nullptr && (! alsa->isOpen() || alsa->getFailure().isNotEmpty()))
        deviceManager.closeAudioDevice();
}

juce::String JuceAudioSystem::applySetup (const Setup& setup)
{
    if (auto* jack = currentJackType())
        jack->keepInput (setup.inputDeviceName);
    closeFailedAlsaDevice();
    // A new choice ends a fallback. The fallback is closed first: the manager
    // takes the same setup again as nothing to do, and would not save it.
    if (fallbackError.isNotEmpty())
        deviceManager.closeAudioDevice();
    fallbackError.clear();
    keepChosenSetup (setup);
    const auto error = deviceManager.setAudioDeviceSetup (setup, true);
    // Taken as chosen, the manager saved the setup unless it failed to open.
    chosenSetupUnsaved = error.isNotEmpty() && namesDevices (setup);
    noteOpenAttempt (error);
    updateInputNotice();
    return error;
}

juce::String JuceAudioSystem::setDevices (const juce::String& inputName, const juce::String& outputName)
{
    auto setup = setupToChange();
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
    {
        if (inputName.isNotEmpty())
            setup.inputDeviceName = inputName;
        if (outputName.isNotEmpty())
            setup.outputDeviceName = outputName;
    }
    else if (type->hasSeparateInputsAndOutputs())
    {
        const auto inputs = getDeviceNames (true);
        if (inputName.isNotEmpty())
            setup.inputDeviceName = inputName;
        else if (inputs.contains (outputName))
            setup.inputDeviceName = outputName;

        if (outputName.isNotEmpty())
            setup.outputDeviceName = outputName;
        else if (type->getDeviceNames (false).contains (inputName))
            setup.outputDeviceName = inputName;
    }
    else
    {
        setup.inputDeviceName = inputName.isNotEmpty() ? inputName : outputName;
        setup.outputDeviceName = outputName.isNotEmpty() ? outputName : inputName;
    }

    setup.sampleRate = 44100.0;
    setup.bufferSize = 256;
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    return applySetup (setup);
}

juce::String JuceAudioSystem::changeSetup (const std::function<void (Setup&)>& change)
{
    if (fallbackError.isEmpty())
    {
        auto setup = setupToChange();
        change (setup);
        return applySetup (setup);
    }

    // The fallback plays what the user set, and the chosen devices will once
    // they open; only the chosen ones are saved.
    change (chosenSetup);
    chosenSetupUnsaved = true;
    auto fallback = deviceManager.getAudioDeviceSetup();
    change (fallback);
    closeFailedAlsaDevice();
    const auto error = deviceManager.setAudioDeviceSetup (fallback, false);
    if (error.isNotEmpty())
        fallbackError.clear();
    noteOpenAttempt (error);
    updateInputNotice();
    return error;
}

juce::String JuceAudioSystem::setInputChannel (int channel)
{
    return changeSetup ([channel] (Setup& setup) {
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        if (channel >= 0)
            setup.inputChannels.setBit (channel);
    });
}

juce::String JuceAudioSystem::setOutputChannelPair (int firstChannel)
{
    return changeSetup ([firstChannel] (Setup& setup) {
        setup.useDefaultOutputChannels = false;
        setup.outputChannels.clear();
        for (int c : { firstChannel, firstChannel + 1 })
            if (c >= 0)
                setup.outputChannels.setBit (c);
    });
}

juce::String JuceAudioSystem::setSampleRate (int rate, int bufferSize)
{
    return changeSetup ([rate, bufferSize] (Setup& setup) {
        setup.sampleRate = rate;
        if (bufferSize > 0)
            setup.bufferSize = bufferSize;
    });
}

juce::String JuceAudioSystem::setBufferSize (int bufferSize)
{
    return changeSetup ([bufferSize] (Setup& setup) { setup.bufferSize = bufferSize; });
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
