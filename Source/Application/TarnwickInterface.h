#pragma once

#include "Application/TarnwickInterfaceObserver.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/Platform/PlatformObserver.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanEngineObserver.h"
#include "Song/RecordingFiles.h"
#include "Song/WavMuxer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace corvane
{
class PluginManager;
class VorlanPlayer;

/** The central controller: the one object through which the interface reaches
    the engine, the settings, the log and (later) the patches.

    Its constructor is the start-up of everything below the interface: product
    identity, crash handler, settings file, log, the settings fallback, the engine
    with its player, the audio device layer and the MIDI input. Three start-up
    ticks follow from the application's timer (finishStartup, restoreLastPatch,
    resumeRecognition); saveRecording is the quit path; the destructor is the
    shut-down, which saves the settings.

    It holds the only reference to the engine and owns the audio system; one
    juce::FileLogger serves its own lines, the device layer's and the engine's.

    Message thread, except logMessage, which may arrive on any thread.
*/
class TarnwickInterface : public VorlanEngineObserver,
                          public PlatformObserver
{
public:
    /** Follows control values (the controls come with the patch tree). Message thread. */
    class ControlObserver
    {
    public:
        virtual ~ControlObserver() = default;
        virtual void controlChanged (int controlId, float normalisedValue) {}
        virtual void controlValueStored (int controlId, float normalisedValue) {}
    };

    /** Builds the audio system over the engine: product name, the stored device
        state (may be null) and the log. Tests give one with their own devices. */
    using AudioSystemFactory = std::function<std::unique_ptr<JuceAudioSystem> (
        VorlanEngine& engine, const juce::String& productName, const juce::XmlElement* savedState, juce::Logger* log)>;

    /** A patch load noted for the recording: the recorder's position when it was logged. */
    using RecordingEvent = RecordingFiles::Event;

    /** The start-up sequence. audioSystems: empty for the machine's JACK and ALSA devices. */
    TarnwickInterface (int productKind, const juce::String& productName, const juce::String& version, bool beta,
                       const juce::String& hostType, AudioSystemFactory audioSystems = {});
    /** The shut-down sequence. */
    ~TarnwickInterface() override;

    /** The controller while one exists, else null. */
    static TarnwickInterface* getCurrent() noexcept { return current; }

    //==========================================================================
    // Observers
    void addObserver (TarnwickInterfaceObserver* observer) { observers.addIfNotAlreadyThere (observer); }
    void removeObserver (TarnwickInterfaceObserver* observer) { observers.removeFirstMatchingValue (observer); }
    void addControlObserver (ControlObserver* observer) { controlObservers.addIfNotAlreadyThere (observer); }
    void removeControlObserver (ControlObserver* observer) { controlObservers.removeFirstMatchingValue (observer); }
    void addEngineObserver (VorlanEngineObserver* observer);
    void removeEngineObserver (VorlanEngineObserver* observer);

    //==========================================================================
    // Life cycle
    void applicationActivated() override;
    void applicationBackground() override;
    /** Tick 1: input gain, MIDI output, MIDI machines, module catalogue. */
    void finishStartup();
    /** Tick 2: the last patch, and a recorder when the setting "record" asks for one. */
    void restoreLastPatch();
    /** Tick 3 (and when a page that paused it closes): all notes off, recognition on. */
    void resumeRecognition();
    void suspendRecognition();
    /** The quit path: editor windows closed, a running recording stored. */
    void saveRecording();
    Track::Ptr finishRecording();
    bool startRecording();

    /** Every 33 ms: engine dispatch, then a pending patch whose countdown ran out. */
    void tick();

    /** Asks for a patch to load after countdown ticks (program change). */
    void setPendingPatch (const juce::String& name, int countdownTicks);
    juce::String getPendingPatchName() const;
    int getPendingCountdown() const noexcept { return pendingCountdown; }

    //==========================================================================
    // Operations that later parts of the program fill in
    void discoverMidiMachines() {}
    void rebuildKnownPlugins() {}
    /** Loads a patch by name; false until patch loading exists. */
    virtual bool loadPatch (const juce::String& name);
    void installFactoryPatches() {}
    void installDefaultMidiMachines() {}

    //==========================================================================
    // Settings, folders, agreement, log
    juce::ApplicationProperties& getSettings() { return *settings; }
    juce::PropertiesFile& getSettingsFile() { return *settings->getUserSettings(); }
    /** The named subfolder of the user folder, created when missing; "" is the user folder. */
    juce::File getUserFolder (const juce::String& name);
    bool isNewVersionStart();
    bool isEulaAccepted() { return ! isNewVersionStart(); }
    void acceptEula();
    void setInstrumentsSetting (const juce::String& text);
    /** Saves the settings file now; a failure is logged. */
    bool saveSettings();

    /** A plain line, noted for the recording first when record is set. */
    void log (const juce::String& text, bool record = false);
    /** A leveled engine message: written at once, handed to the observers on the message thread. */
    void logMessage (int level, const juce::String& text) override;
    const juce::Array<RecordingEvent>& getRecordingEvents() const { return recordingEvents; }
    juce::File getLogFile() const { return logger != nullptr ? logger->getLogFile() : juce::File(); }

    //==========================================================================
    // Engine, player and audio system
    VorlanEngine* getEngine() const { return ownedEngine.get(); }
    VorlanPlayer* getPlayer() const;
    float getCpuLoad (bool peak);
    bool isRecognitionActive() const;
    bool hasRecordingPermission() const;
    int getPlatformKind() const;
    const juce::String& getDefaultPatchName() const { return defaultPatchName; }
    juce::String getCurrentPatchName() const { return currentPatchName; }

    bool openMidiOutput (const juce::String& name);
    bool setMidiOutputDevice (MidiOutputDevice::Ptr device);
    bool isMidiOutputDisabled() const;
    void enableMidiOutput();
    void getMidiOutputDevices (std::map<int, juce::String>& devices);
    void setMidiInput (const juce::String& name);
    void setMidiInputChannel (int channel);
    int getMidiInputChannel();
    ExternalAudioSystem* getAudioSystem() const { return audioSystem.get(); }
    AudioSystemManager* getAudioSystemManager() const { return audioSystem.get(); }

    /** A note-on on channel 1, or a note-off for velocity 0; a full queue loses its oldest entry. */
    bool sendNote (juce::uint8 note, juce::uint8 velocity);
    bool queueMidiMessage (const juce::MidiMessage& message);
    void allNotesOff();
    void toggleSustain();

    float getOutputLevel() const;
    float getInstrumentLevel() const;
    float getAmpLevel() const;
    float getInputLevel() const;
    float getInputGain() const;
    void setInputGain (float gain);

    PluginManager& getSlot (int index);
    VSTHostProcessor::Ptr getSlotProcessor (int index);

private:
    void writeLine (const juce::String& line);
    void notifyMessageLogged (int level, const juce::String& text);
    void openLog (const juce::File& settingsKeptAs);
    void saveSettingsFallback();
    void refreshCrashStatus();
    Recorder::Ptr makeRecorder();
    void writeRecordingEvents();
    void storeRecording (const Track& track);

    static inline TarnwickInterface* current = nullptr;

    juce::String defaultPatchName;
    bool audioUnitHost = false;
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<juce::ApplicationProperties> settings;
    VorlanEngine::Ptr ownedEngine;
    std::unique_ptr<JuceAudioSystem> audioSystem;

    juce::String currentPatchName;
    mutable juce::SpinLock pendingLock;
    juce::String pendingPatchName;
    int pendingCountdown = 0;

    juce::Array<TarnwickInterfaceObserver*> observers;
    juce::Array<ControlObserver*> controlObservers;
    juce::Array<RecordingEvent> recordingEvents;
    WavMuxer::Ptr wavRecorder; // the recorder this controller made, while its recording lasts

    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    juce::uint32 lastStatusRefreshMs = 0;

    JUCE_DECLARE_NON_COPYABLE (TarnwickInterface)
};
} // namespace corvane
