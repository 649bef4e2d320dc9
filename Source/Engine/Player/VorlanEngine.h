#pragma once

#include "Engine/Platform/EngineClock.h"
#include "Engine/Realtime/LockFreeQueue.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Platform/PlatformObserver.h"
#include "Engine/Realtime/QueueCapacities.h"
#include "Engine/Player/VorlanActor.h"
#include "Engine/Player/VorlanEngineObserver.h"
#include "Engine/Music/Track.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace juce
{
class AudioFormatManager;
class AudioPluginFormatManager;
}

namespace corvane
{
class VorlanPlayer;

/** The processing root: owns the one player lane, the queue through which the
    interface sends MIDI into the audio thread and the observers to which it
    hands what the audio side leaves for the interface.

    Per block (processTop, audio thread) it filters the device MIDI by the input
    channel, adds the interface's queued MIDI, tracks the sustain pedal and
    runs the player. On the message thread, dispatchToObservers (the
    controller's 33 ms tick) delivers posted messages, the player's MIDI, a copy
    of its note frame and its values to the observers, and logs (level 1) when
    modules had to prepare inside a block since the last dispatch.

    Threads: prepareToPlay and releaseResources on the thread that starts and
    stops the device; processTop on the audio thread; everything else on the
    message thread. The input channel and sustain state are relaxed atomics.
*/
class VorlanEngine : public VorlanActor,
                     public PlatformObserver
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VorlanEngine>;

    /** Writes one line to the program's log (the controller's file logger). */
    using LogWriter = std::function<void (const juce::String&)>;

    /** dataFolder: where the engine's own folders live (the settings folder).
        writeLog: the program's log for the start-up lines; may be empty. */
    VorlanEngine (const juce::File& dataFolder, LogWriter writeLog);
    ~VorlanEngine() override;

    //==========================================================================
    // Device threads

    /** Sample rate in Hz, block size in samples; logged and handed to the player. */
    void prepareToPlay (int sampleRate, int blockSize) override;
    void releaseResources() override;

    /** Runs one block; returns the media position in ms (always 0 here), or 0
        at once, touching nothing, when input and output differ in sample count. */
    int processTop (const juce::AudioBuffer<float>& input,
                    juce::AudioBuffer<float>& output,
                    const juce::MidiBuffer& midiIn,
                    juce::MidiBuffer* midiOut) override;

    //==========================================================================
    // Message thread

    void dispatchToObservers();

    bool play();
    bool stop();
    bool isRunning() const noexcept { return running; }

    /** Asks the audio thread to end every held note in its next block. */
    void allNotesOff();
    /** Queues controller 64 on channel 1: 127 when the pedal is up, else 0. */
    void toggleSustain();
    /** Queues one message for the next block, dropping the oldest when full;
        false when it could not be queued all the same. */
    bool queueMidi (const juce::MidiMessage& message);

    /** 0 = every channel, 1..16 = only that MIDI channel. */
    void setInputChannel (int channel) noexcept { inputChannel.store (channel, std::memory_order_relaxed); }
    int getInputChannel() const noexcept { return inputChannel.load (std::memory_order_relaxed); }
    bool isSustainDown() const noexcept { return sustain.load (std::memory_order_relaxed); }

    void addObserver (VorlanEngineObserver* observer);
    /** Removes the first entry equal to observer. */
    void removeObserver (VorlanEngineObserver* observer);

    /** logMessage (level, text) to every observer, on the calling thread.
        Levels: 0 info, 1 warning, 2 error, 3 notification, 4 comment. */
    void log (int level, const juce::String& text);

    /** Hands an object to every observer at the next dispatch; of several
        posted between two dispatches only the last arrives. */
    void postMessage (VorlanEngineObserver::PostedMessage message);

    /** The child `name` of the data folder, created when missing. An invalid
        File when the name is not one plain path component, or when the folder
        cannot be made (logged at level 2) or the name is taken by a file. */
    juce::File getDataFolder (const juce::String& name);
    juce::File getDataFolderRoot() const { return dataFolder; }

    /** The first track of the song that a media source plays beside the
        player; this program installs no media source, so always null. */
    Track::Ptr getFirstTrack() const { return nullptr; }

    /** The player at index, or null. */
    VorlanPlayer* getPlayer (int index) const;

    int getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    int getBlockSize() const noexcept { return blockSize.load (std::memory_order_relaxed); }
    float getPositionMs() const noexcept { return (float) positionMs; }

    /** The platform's machine identifier text. */
    juce::String getMachineId() const { return platform->getMachineId(); }
    Platform& getPlatform() { return *platform; }
    EngineClock& getClock() { return *clock; }

    juce::AudioFormatManager& getAudioFormats() { return *audioFormats; }
    juce::AudioPluginFormatManager& getPluginFormats() { return *pluginFormats; }

    /** What a message-queue consumer reads (for tests and meters). */
    int getNumQueuedMidi() const noexcept { return uiMidi.getNumReady(); }

private:
    void writeToLogger (const juce::String& line);
    void deliverPlayerFrame (VorlanPlayer& player);
    void reportFallbackPrepares();

    LogWriter logger;
    std::unique_ptr<Platform> platform;
    juce::Array<VorlanEngineObserver*> observers;
    juce::CriticalSection observerLock;

    juce::MidiBuffer blockMidi;
    std::unique_ptr<EngineClock> clock;
    juce::File dataFolder;
    bool running = false;
    juce::ReferenceCountedArray<VorlanActor> players;
    std::atomic<int> sampleRate { 0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<int> inputChannel { 0 };
    int positionMs = 0;
    std::atomic<bool> sustain { false };

    std::unique_ptr<juce::AudioFormatManager> audioFormats;
    std::unique_ptr<juce::AudioPluginFormatManager> pluginFormats;

    LockFreeQueue<juce::MidiMessage, QueueCapacities::engineMidi> uiMidi;
    LockFreeQueue<VorlanEngineObserver::PostedMessage, QueueCapacities::engineNotifications> notifications;

    std::unique_ptr<VorlanFrame> dispatchFrame; // the observers' copy of the player frame
    int reportedFallbackPrepares = 0;            // message thread

    JUCE_DECLARE_NON_COPYABLE (VorlanEngine)
};
} // namespace corvane
