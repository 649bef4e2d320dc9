/*
 * Owns the single player lane and feeds it one block at a time. On the audio thread, processTop
 * filters device MIDI by channel, appends MIDI queued by the interface, tracks the sustain pedal
 * and runs the lane. On the message thread, dispatchToObservers ticks the clock, flushes the
 * recorder and drains the notification queue and the player's outgoing MIDI, frame and values to
 * the observers under observerLock. The destructor cuts the links both ways, so that neither
 * players nor observers call back into a dead engine.
 */
#include "Engine/Player/VorlanEngine.h"

#include "Engine/Platform/LinuxPlatform.h"
#include "Engine/Realtime/MidiBlockCapacity.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/VSTHostProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

namespace corvane
{
namespace
{
// Room for a block's merged MIDI: what the device layer takes from the MIDI
// input's queue plus what a block takes from the interface's, each message as
// long as a queue slot holds.
constexpr int blockMidiCapacityBytes = MidiBlockCapacity::forQueuedMessages (QueueCapacities::midiInput + QueueCapacities::engineMidi);

// Channel messages give 1..16 from the status byte's low nibble (0x93 gives 4). System messages
// give 0, so an active channel filter drops them.
int channelOfStatus (std::uint8_t status) noexcept { return status >= 0xF0 ? 0 : (status & 0x0F) + 1; }

// One plain path component: no separators, not "." or "..".
bool isPlainFolderName (const juce::String& name)
{
    // Rejects anything that could leave the data folder: an empty name, separators, ".", ".." or
    // an absolute path.
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && name != "." && name != ".."
           && ! juce::File::isAbsolutePath (name);
}
} // namespace

VorlanEngine::VorlanEngine (const juce::File& folder, LogWriter writeLog)
    : logger (std::move (writeLog)), dataFolder (folder)
{
    // Reserves room up front so that adding a block's events need not grow the buffer on the audio
    // thread.
    blockMidi.ensureSize (blockMidiCapacityBytes);

    writeToLogger ("Initializing platform");
    platform = std::make_unique<LinuxPlatform>();
    platform->addObserver (this);
    writeToLogger ("Platform initialized");

    clock = std::make_unique<EngineClock> (*platform);
    running = false;
    sustain.store (false);

    // Exactly one player is created; processTop and getPlayer (0) rely on index 0.
    players.add (new VorlanPlayer (*this));

    writeToLogger ("Initializing audio formats");
    audioFormats = std::make_unique<juce::AudioFormatManager>();
    audioFormats->registerFormat (new juce::OggVorbisAudioFormat(), false);
    audioFormats->registerFormat (new juce::WavAudioFormat(), false);

    writeToLogger ("Initializing plugin formats");
    pluginFormats = std::make_unique<juce::AudioPluginFormatManager>();
    pluginFormats->addDefaultFormats();

    dispatchFrame = std::make_unique<VorlanFrame>();
    writeToLogger ("VorlanEngine is ready");
}

VorlanEngine::~VorlanEngine()
{
    // Teardown order matters: platform callbacks go first, then recognition is switched off and
    // the transport stopped, before the players lose their engine.
    log (0, "Shutting down VORLAN Engine");
    platform->removeAllObservers();
    log (0, "Stopping engine...");
    for (auto* actor : players)
        if (auto* player = dynamic_cast<VorlanPlayer*> (actor))
            player->setRecognitionMode (0);
    stop();
    log (0, "Engine stopped");

    for (auto* actor : players)
        if (auto* player = dynamic_cast<VorlanPlayer*> (actor))
            player->detachFromEngine();
    players.clear();

    const juce::ScopedLock guard (observerLock);
    for (auto* observer : observers)
        observer->engine = nullptr;
    observers.clear();
}

void VorlanEngine::writeToLogger (const juce::String& line)
{
    if (logger)
        logger (line);
}

//==============================================================================
void VorlanEngine::prepareToPlay (int rate, int size)
{
    log (0, "VorlanEngine processing " + juce::String (rate) + " " + juce::String (size));
    sampleRate.store (rate, std::memory_order_relaxed);
    blockSize.store (size, std::memory_order_relaxed);
    for (auto* player : players)
        player->prepareToPlay (rate, size);
}

void VorlanEngine::releaseResources()
{
    for (auto* player : players)
        player->releaseResources();
}

int VorlanEngine::processTop (const juce::AudioBuffer<float>& input,
                              juce::AudioBuffer<float>& output,
                              const juce::MidiBuffer& midiIn,
                              juce::MidiBuffer* midiOut)
{
    const int n = input.getNumSamples();
    // The block size is refreshed every block, since a device may deliver blocks shorter than the
    // prepared size.
    blockSize.store (n, std::memory_order_relaxed);
    // Returns before the output is cleared, so on a size mismatch the output keeps whatever it
    // held.
    if (output.getNumSamples() != n)
        return 0;

    blockMidi.clear();

    const int channelFilter = inputChannel.load (std::memory_order_relaxed);
    for (const auto event : midiIn)
    {
        if (event.numBytes < 1)
            continue;
        // A filter outside 1..16, such as 0, passes every event.
        if (channelFilter >= 1 && channelFilter <= 16 && channelOfStatus (event.data[0]) != channelFilter)
            continue;
        // Every event is placed at sample 0; timing inside the block is not kept.
        blockMidi.addEvent (event.data, event.numBytes, 0);
    }

    // The interface's messages bypass the channel filter: they are the user's own.
    // At most a queue's worth per block: a writer that keeps pace with this loop
    // would otherwise hold the block here for good.
    InlineMidiMessage queued;
    for (int taken = 0; taken < QueueCapacities::engineMidi && uiMidi.pop (queued) != 0; ++taken)
        blockMidi.addEvent (queued.getRawData(), queued.getRawDataSize(), 0);

    // Controller 64 on any channel counts; the last one in the block wins, with 64..127 meaning
    // down (a value of 63 means up).
    for (const auto event : blockMidi)
        if (event.numBytes >= 3 && (event.data[0] & 0xF0) == 0xB0 && event.data[1] == 64)
            sustain.store (event.data[2] >= 64, std::memory_order_relaxed);

    output.clear();
    // Only the first player runs; the output stays silent when there is none.
    if (auto* player = players.isEmpty() ? nullptr : players.getObjectPointerUnchecked (0))
        player->processLane (input, output, blockMidi, midiOut, positionMs, sampleRate.load (std::memory_order_relaxed));

    // positionMs is never changed here, so this is always 0.
    return positionMs;
}

//==============================================================================
void VorlanEngine::dispatchToObservers()
{
    // The clock advances first, so observers called afterwards see this tick's time.
    clock->advance();

    auto* player = getPlayer (0);
    if (player != nullptr)
        player->flushRecorder();

    reportFallbackPrepares();

    VorlanEngineObserver::PostedMessage message;
    // The lock is taken again for each message, so it is held only while that message is handed
    // out.
    while (notifications.pop (message) != 0)
    {
        const juce::ScopedLock guard (observerLock);
        for (auto* observer : observers)
            observer->messagePosted (message);
    }

    if (player == nullptr)
        return;

    juce::MidiMessage midi;
    while (player->popOutgoingMidi (midi))
    {
        const juce::ScopedLock guard (observerLock);
        for (auto* observer : observers)
            if (observer->wantsPlayerEvents)
                observer->playerMidiMessage (*player, midi);
    }

    deliverPlayerFrame (*player);

    // Each queue is drained and only its last value is kept: pops of 5 then 7 report 7. A queue
    // that was empty reports 0.
    juce::int64 values[3] {};
    for (int q = 0; q < 3; ++q)
    {
        juce::int64 value = 0;
        while (player->popValue (q, value))
            values[q] = value;
    }
    const juce::ScopedLock guard (observerLock);
    for (auto* observer : observers)
        if (observer->wantsPlayerEvents)
            observer->playerValues (*player, values[0], values[1], values[2]);
}

void VorlanEngine::reportFallbackPrepares()
{
    // A module that had to prepare inside a block may have dropped out the
    // sound; say so once per new occurrence.
    const int fallbacks = VSTHostProcessor::getFallbackPrepareCount();
    // Logs only when the global count has changed since the last report, so each dispatch reports
    // only new occurrences.
    if (fallbacks == reportedFallbackPrepares)
        return;
    reportedFallbackPrepares = fallbacks;
    log (1, "Modules prepared on the audio thread: " + juce::String (fallbacks));
}

void VorlanEngine::deliverPlayerFrame (VorlanPlayer& player)
{
    // The audio side tries once per block and skips; this side insists: a few
    // quick attempts, then yield between attempts.
    bool taken = player.tryLockInterfaceFrame();
    // Makes up to 22 quick attempts in all before falling back to yielding.
    for (int attempt = 0; ! taken && attempt < 21; ++attempt)
        taken = player.tryLockInterfaceFrame();
    while (! taken)
    {
        std::this_thread::yield();
        taken = player.tryLockInterfaceFrame();
    }

    *dispatchFrame = player.getInterfaceFrame();
    player.unlockInterfaceFrame();

    const juce::ScopedLock guard (observerLock);
    for (auto* observer : observers)
        if (observer->wantsPlayerEvents)
            observer->playerFrame (player, *dispatchFrame);
}

bool VorlanEngine::play()
{
    // A second play while running returns false without notifying. Observers hear "starting"
    // before the clock is unpaused and "started" after it.
    if (running)
        return false;
    {
        const juce::ScopedLock guard (observerLock);
        for (auto* observer : observers)
            observer->transportStarting();
    }
    clock->setPaused (false);
    running = true;
    const juce::ScopedLock guard (observerLock);
    for (auto* observer : observers)
        observer->transportStarted();
    return true;
}

bool VorlanEngine::stop()
{
    if (! running)
        return false;
    {
        const juce::ScopedLock guard (observerLock);
        for (auto* observer : observers)
            observer->transportStopping();
    }
    clock->setPaused (true);
    running = false;
    const juce::ScopedLock guard (observerLock);
    for (auto* observer : observers)
        observer->transportStopped();
    return true;
}

void VorlanEngine::allNotesOff()
{
    for (auto* actor : players)
        if (auto* player = dynamic_cast<VorlanPlayer*> (actor))
            player->requestAllNotesOff();
}

void VorlanEngine::toggleSustain()
{
    // Decides from the pedal state last seen by the audio thread; the change takes effect when the
    // queued message is processed in a block.
    queueMidi (juce::MidiMessage::controllerEvent (1, 64, isSustainDown() ? 0 : 127));
}

bool VorlanEngine::queueMidi (const juce::MidiMessage& message)
{
    return uiMidi.pushDroppingOldest (message);
}

void VorlanEngine::addObserver (VorlanEngineObserver* observer)
{
    const juce::ScopedLock guard (observerLock);
    observers.add (observer);
}

void VorlanEngine::removeObserver (VorlanEngineObserver* observer)
{
    const juce::ScopedLock guard (observerLock);
    observers.removeFirstMatchingValue (observer);
}

void VorlanEngine::log (int level, const juce::String& text)
{
    const juce::ScopedLock guard (observerLock);
    for (auto* observer : observers)
        observer->logMessage (level, text);
}

void VorlanEngine::postMessage (VorlanEngineObserver::PostedMessage message)
{
    notifications.pushDroppingOldest (message);
}

juce::File VorlanEngine::getDataFolder (const juce::String& name)
{
    // A default-constructed data folder also makes the request unusable.
    const bool usable = isPlainFolderName (name) && dataFolder != juce::File();
    const auto folder = usable ? dataFolder.getChildFile (name) : juce::File();
    if (usable && folder.isDirectory())
        return folder;

    // Creates the folder only when nothing exists under that name; a file with that name falls
    // through to the error.
    if (usable && ! folder.exists() && folder.createDirectory().wasOk() && folder.isDirectory())
        return folder;

    // For an unusable name, the logged path is pieced together by hand, because getChildFile was
    // never called.
    log (2, "Could not create directory: "
                + (usable ? folder.getFullPathName() : dataFolder.getFullPathName() + "/" + name));
    return {};
}

VorlanPlayer* VorlanEngine::getPlayer (int index) const
{
    // Returns null both for an index out of range and for an actor that is not a VorlanPlayer.
    return juce::isPositiveAndBelow (index, players.size()) ? dynamic_cast<VorlanPlayer*> (players.getObjectPointerUnchecked (index)) : nullptr;
}
} // namespace corvane
