#pragma once

#include "Application/ControlValues.h"
#include "Application/MidiLearnMap.h"
#include "Application/ModuleCatalogue.h"
#include "Application/PatchShareText.h"
#include "Application/TarnwickInterfaceObserver.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/Platform/PlatformObserver.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanEngineObserver.h"
#include "Patches/FactoryFileWriter.h"
#include "Song/RecordingFiles.h"
#include "Song/WavMuxer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace corvane
{
class PluginManager;
class UIResources;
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
                          public PlatformObserver,
                          public ControlValues
{
public:
    /** Ticks between a program change and the load of its patch (about 330 ms). */
    static constexpr int programChangeCountdown = 10;

    /** Builds the audio system over the engine: product name, the stored device
        state (may be null) and the log. Tests give one with their own devices. */
    using AudioSystemFactory = std::function<std::unique_ptr<AudioSystemManager> (
        VorlanEngine& engine, const juce::String& productName, const juce::XmlElement* savedState, juce::Logger* log)>;

    /** A patch load noted for the recording: the recorder's position when it was logged. */
    using RecordingEvent = RecordingFiles::Event;

    /** The start-up sequence. audioSystems: empty for the machine's JACK and ALSA devices. */
    TarnwickInterface (int productKind, const juce::String& productName, const juce::String& version, bool beta,
                       const juce::String& hostType, AudioSystemFactory audioSystems = {},
                       UIResources* resources = nullptr);
    /** The shut-down sequence. */
    ~TarnwickInterface() override;

    /** The controller while one exists, else null. */
    static TarnwickInterface* getCurrent() noexcept { return current; }

    //==========================================================================
    // Observers
    void addObserver (TarnwickInterfaceObserver* observer) { observers.addIfNotAlreadyThere (observer); }
    void removeObserver (TarnwickInterfaceObserver* observer) { observers.removeFirstMatchingValue (observer); }
    void addEngineObserver (VorlanEngineObserver* observer);
    void addPlatformObserver (PlatformObserver* observer);
    void removePlatformObserver (PlatformObserver* observer);

    /** The interface's shared resources (not owned; null without an interface). */
    UIResources* getResources() const noexcept { return uiResources; }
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

    /** Every 33 ms: engine dispatch, then a pending patch whose countdown ran
        out, then the newest text of the share-text queue. */
    void tick();

    /** Asks for a patch to load after countdown ticks (program change). */
    void setPendingPatch (const juce::String& name, int countdownTicks);
    juce::String getPendingPatchName() const;
    int getPendingCountdown() const noexcept { return pendingCountdown; }

    //==========================================================================
    // MIDI learn and program change

    /** Player 0's MIDI for the interface: control changes steer learned controls
        (or teach the armed one), program changes choose the patch to load. */
    void playerMidiMessage (VorlanPlayer& player, const juce::MidiMessage& message) override;
    /** Rebuilds the CC map from the current patch (patch apply); the armed control stays. */
    void loadMidiLearnMap();
    /** The smallest CC number steering a control, or -1. */
    int getLearnedController (int controlId) const { return midiLearn.getLearnedController (controlId); }
    /** Forgets a CC number, in the map and in the patch, so it stays forgotten after the next apply. */
    void forgetController (int cc);
    /** Arms a control for the next CC message; MidiLearnMap::noArmedControl (16) disarms. */
    void armMidiLearn (int controlId) { midiLearn.arm (controlId); }
    int getArmedControl() const noexcept { return midiLearn.getArmedControl(); }
    /** The patch whose name is the program number ("12", "012", "12 _Fat Bass"), or "". */
    juce::String findPatchForProgram (int program);

    void setPatchDescription (const juce::String& text) { patch.setString ("description", text); }
    juce::String getPatchDescription() const { return patch.getString ("description"); }

    //==========================================================================
    // Module catalogue (message thread)

    /** Clears and refills the six lists of the catalogue. */
    void rebuildKnownPlugins() { catalogue.rebuild(); }
    /** The list a slot offers: 0-3 MIDI machines, 4 tools, 6-9 and 11 effects,
        10 and 12 cabinets, 13 reverb, any other instruments. */
    ModuleList& getPluginListForSlot (int slot) { return catalogue.getListForSlot (slot); }
    void discoverMidiMachines (ModuleList& list) { catalogue.discoverMidiMachines (list); }
    void rediscoverMidiMachines() { catalogue.rediscoverMidiMachines(); }
    void loadKnownPluginFiles (ModuleList& list) { catalogue.loadKnownPluginFiles (list); }
    void loadSfzSampleBanks (ModuleList& list) { catalogue.loadSfzSampleBanks (list); }
    void loadCabinetFolder (ModuleList& list) { catalogue.loadCabinetFolder (list); }
    void loadReverbFolder (ModuleList& list) { catalogue.loadReverbFolder (list); }
    /** Store the folder setting ("reverbs", "cabinets", "sfzs") and rebuild the catalogue. */
    void setReverbFolder (const juce::String& path) { setContentFolder ("reverbs", path); }
    void setCabinetFolder (const juce::String& path) { setContentFolder ("cabinets", path); }
    void setSfzFolder (const juce::String& path) { setContentFolder ("sfzs", path); }
    ModuleCatalogue& getModuleCatalogue() noexcept { return catalogue; }

    //==========================================================================
    // Patches (message thread)

    /** Loads a built-in patch ("Default" or "", "Test Piano", "Rhodes"; exact
        names) or the patch file of the name, and applies it. The text is read
        and parsed before anything changes: false leaves the rack, the tree and
        the name as they were. missingInstrument receives the instrument name
        of a patch whose instrument no list and no built-in module has. */
    virtual bool loadPatch (const juce::String& name, juce::String* missingInstrument = nullptr);
    /** Makes the element the current patch: modules into slots 0-13, legacy
        keys, MIDI learn, every control, observers told. False for null. */
    bool applyPatchXml (const juce::XmlElement* element, juce::String& missingInstrument);
    /** Puts a module, found by display name in the slot's list (or by a
        generated name in the cabinet and reverb slots, or built in by name),
        with a state text into slot 0..13. "" on success; "missing" when no list
        entry has the name and no module of that name can be built; else the
        factory's error text. An empty name clears the slot. */
    juce::String loadModule (int slot, const juce::String& name, const juce::String& state);
    /** The entry of the slot's list whose display name is name, or nothing. */
    std::optional<juce::PluginDescription> findListedModule (int slot, const juce::String& name);

    /** Rebuilds slots 0-13 and the shared controls from a share text's code.
        The code is read and every module built first: false (a code that does
        not read completely) leaves the rack, the tree and the name as they were. */
    virtual bool applyShareCode (const juce::String& code);
    /** Where share texts wait for the tick (written by one thread, the clipboard watcher). */
    ShareTextQueue& getShareTextQueue() noexcept { return shareTexts; }

    /** Writes the current patch with its modules to the named file, atomically.
        False for the built-in and "test " names, a name outside the patches
        folder, or a failed write (the old file then stays as it was). */
    bool savePatch (const juce::String& name);
    bool saveCurrentPatch() { return savePatch (currentPatchName); }
    /** The current patch with slots 0-13 written into it, as XML. */
    std::unique_ptr<juce::XmlElement> createPatchXml();
    void writeModulesToPatch();
    /** One slot's display name and state under key (and key + "-state");
        perBuild writes the "-32"/"-64" variants ("-64" only for a hosted plug-in). */
    void writeSlotToPatch (const juce::String& key, int slot, bool perBuild);

    /** The patch names, sorted ignoring case; rescanned when asked or empty. */
    virtual juce::StringArray getPatchList (bool rescan = false);
    /** A new patch file: the current state (saving's refusals apply) or an empty patch. */
    bool createPatch (const juce::String& name, bool fromCurrentState);
    /** False for the built-in patches' names; "" asks about the current patch. */
    bool isUserPatch (const juce::String& name) const;
    /** Whether the name is taken (or may not be used). */
    bool patchExists (const juce::String& name);
    bool renamePatch (const juce::String& oldName, const juce::String& newName);
    /** Deletes the patch file; the current patch's deletion loads "Default". */
    bool deletePatch (const juce::String& name);

    //==========================================================================
    // First-run content (message thread)

    /** Writes the edition's factory patches into the patches folder; by default
        over files of the same names (read-only ones are kept). No rescan. */
    void installFactoryPatches (FactoryFileWriter::Mode mode = FactoryFileWriter::Mode::replaceExisting);
    /** Writes the example scripts into "MIDIMachines" and its "Helpers" folder. */
    void installDefaultMidiMachines (FactoryFileWriter::Mode mode = FactoryFileWriter::Mode::replaceExisting);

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
    void controllerMessage (int cc, int value);
    void programChange (int program);
    void setContentFolder (const juce::String& key, const juce::String& path);
    std::optional<juce::File> patchFile (const juce::String& name);
    void applyLegacyKeys (int& takenMachineSlots);
    void takeShareText();

    static inline TarnwickInterface* current = nullptr;

    UIResources* const uiResources;
    juce::String defaultPatchName;
    bool audioUnitHost = false;
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<juce::ApplicationProperties> settings;
    VorlanEngine::Ptr ownedEngine;
    std::unique_ptr<AudioSystemManager> audioSystem;

    juce::String currentPatchName;
    juce::StringArray patchList;
    mutable juce::SpinLock pendingLock;
    juce::String pendingPatchName;
    int pendingCountdown = 0;
    ShareTextQueue shareTexts;

    juce::Array<TarnwickInterfaceObserver*> observers;
    MidiLearnMap midiLearn;
    ModuleCatalogue catalogue;
    juce::Array<RecordingEvent> recordingEvents;
    WavMuxer::Ptr wavRecorder; // the recorder this controller made, while its recording lasts

    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    juce::uint32 lastStatusRefreshMs = 0;

    JUCE_DECLARE_NON_COPYABLE (TarnwickInterface)
};
} // namespace corvane
