/*
 * Connects the user interface to the engine of player 0. The constructor opens the settings and
 * the log, puts factory files back on a new-version start, writes a fallback save, then creates
 * the engine and its audio system; the destructor saves device state and settings and tears these
 * down in reverse. finishStartup and restoreLastPatch are separate later start-up steps, and tick,
 * called repeatedly, dispatches engine notifications, runs deferred patch loads from program
 * changes and refreshes the crash status. A patch is parsed first, then the slots are cleared and
 * filled from a PatchTree; saving writes the slot modules back into that same tree. Settings, the
 * log, patches and recordings all live in folders beside the settings file.
 */
#include "Application/TarnwickInterface.h"

#include "Application/ModuleFactory.h"
#include "Application/SettingsFile.h"
#include "Engine/Platform/AtomicFileWriter.h"
#include "Engine/Platform/LinuxCrashHandler.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/Processors/ProcessorDescriptions.h"
#include "Patches/BuiltInPatches.h"
#include "Patches/FactoryPatches.h"
#include "Patches/FactoryScripts.h"
#include "Patches/ModuleStateText.h"
#include "Patches/PatchFile.h"
#include "Patches/PatchLibrary.h"

#include <juce_events/juce_events.h>

namespace corvane
{
namespace
{
// The file logger is created with this limit, so on opening it keeps only the last 128 KiB of the
// previous log.
constexpr juce::int64 logStartSizeLimit = 128 * 1024;
// tick refreshes the crash status and watches audio delivery at most once per this period.
constexpr juce::uint32 crashStatusPeriodMs = 1000;

std::unique_ptr<AudioSystemManager> makeSystemAudio (VorlanEngine& engine, const juce::String& productName,
                                                     const juce::XmlElement* savedState, juce::Logger* log)
{
    // The default audio-system factory, used when the caller passes none; tests can pass their own
    // instead.
    return std::make_unique<JuceAudioSystem> (engine, productName, savedState, log);
}

const char* levelName (int level)
{
    static const char* const names[] = { "Info", "Warning", "Error", "Notification", "Comment" };
    // Levels outside 0..4 are logged as "Info".
    return level >= 0 && level <= 4 ? names[level] : names[0];
}
} // namespace

TarnwickInterface::TarnwickInterface (int productKind, const juce::String& productName, const juce::String& version,
                                      bool beta, const juce::String& hostType, AudioSystemFactory audioSystems,
                                      UIResources* resources)
    : ControlValues (productKind),
      uiResources (resources),
      catalogue ({ [this] (const juce::String& name) { return getUserFolder (name); },
                   [this] (const juce::String& key) { return getSettingsFile().getValue (key); },
                   [this] (const juce::String& line) { writeLine (line); } })
{
    audioUnitHost = hostType == "AudioUnit";
    defaultPatchName = productKind == ProductKinds::bass ? "Rhodes" : "Test Piano";

    current = this;
    setProductIdentity (productKind, productName, version, beta, hostType);

    LinuxCrashHandler::install();
    LinuxCrashHandler::setStatusText ("No audio system");

    juce::File settingsKeptAs;
    // The settings are opened before the log, because the log file's folder comes from the
    // settings file and the log reports where an unreadable settings file was moved.
    settings = SettingsFile::open (getProductName(), settingsKeptAs);
    // The executable's path is rewritten on every start, so it always points at the program that
    // ran last.
    getSettingsFile().setValue ("standalonepath64",
                                juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());

    openLog (settingsKeptAs);

    if (isNewVersionStart())
    {
        // Until this version's agreement is accepted every start puts the
        // shipped factory patches and scripts back (files without write bits
        // are kept); afterwards the user's changes to them stay.
        writeLine ("Creating Preset Patches");
        installFactoryPatches();
        writeLine ("Creating MIDI Machines");
        installDefaultMidiMachines();
    }

    // This save comes before the engine and devices exist; see its own comments for why.
    saveSettingsFallback();

    writeLine ("Creating Vorlan Engine");
    ownedEngine = new VorlanEngine (getUserFolder (""), [this] (const juce::String& line) { writeLine (line); });
    writeLine ("User Directory: " + getUserFolder ("").getFullPathName());
    writeLine ("Setup Vorlan Engine");

    // Only player 0 is driven here; getPlayer and getSlot always refer to it.
    attachPlayer (ownedEngine->getPlayer (0));
    VorlanEngineObserver::engine = ownedEngine.get();
    ownedEngine->addObserver (this);
    ownedEngine->getPlatform().addObserver (this);
    getPlayer()->setRecorderFactory ([this] { return makeRecorder(); });

    const auto deviceState = getSettingsFile().getXmlValue ("audiosystem");
    writeLine ("initializing audio manager");
    // A caller without a factory gets the system audio built by makeSystemAudio.
    if (! audioSystems)
        audioSystems = makeSystemAudio;
    // The stored device state goes to the new audio system. The result may be null, and the later
    // uses here and in tick check for that.
    audioSystem = audioSystems (*ownedEngine, getProductName(), deviceState.get(), logger.get());
    refreshCrashStatus();

    writeLine ("initializing midi input");
    if (audioSystem != nullptr)
        audioSystem->setMidiInput (getSettingsFile().getValue ("midiinput"));
    // The input channel defaults to 0 when no "midiinputchannel" is stored.
    ownedEngine->setInputChannel (getSettingsFile().getIntValue ("midiinputchannel", 0));
}

TarnwickInterface::~TarnwickInterface()
{
    // Cleared first, so log notifications already posted to the message thread from other threads
    // do nothing once the controller is gone.
    alive->store (false);

    writeLine ("Saving Settings");
    if (settings != nullptr)
    {
        if (audioSystem != nullptr)
        {
            // An audio system that reports no state stores an empty "audiosystem" value, which
            // replaces the previous device state.
            if (auto state = audioSystem->createStateXml())
                getSettingsFile().setValue ("audiosystem", state.get());
            else
                getSettingsFile().setValue ("audiosystem", juce::String());
        }
        // Saved while the audio system still exists, since its state is read just above.
        saveSettings();
    }

    writeLine ("Stopping Vorlan Engine");
    ownedEngine->getPlatform().removeObserver (this);

    writeLine ("Destroying audio system");
    // The audio system was built on a reference to the engine, so it is destroyed before the
    // engine.
    audioSystem.reset();

    writeLine ("Destroying Vorlan Engine");
    ownedEngine->removeObserver (this);
    VorlanEngineObserver::engine = nullptr;
    ownedEngine = nullptr;

    writeLine ("Destroying interface");
    current = nullptr;
    writeLine ("Exit Ended");
    // From here on a crash report names no log file and no audio status.
    LinuxCrashHandler::setLogFile ({});
    LinuxCrashHandler::setStatusText ("No audio system");

    settings.reset();
}

void TarnwickInterface::openLog (const juce::File& settingsKeptAs)
{
    // For example, a product named "P" hosted as "Standalone" logs to "P Log Standalone.txt" in
    // the user folder.
    const auto file = getUserFolder ("").getChildFile (getProductName() + " Log " + getHostType() + ".txt");
    const auto welcome = getProductName() + " " + getVersionText() + " - " + getHostType() + " 64-bit";
    logger = std::make_unique<juce::FileLogger> (file, welcome, logStartSizeLimit);
    LinuxCrashHandler::setLogFile (file);

    writeLine ("Log file: " + file.getFullPathName());
    writeLine ("Settings file: " + getSettingsFile().getFile().getFullPathName());
    // keptAs is an invalid File when the settings file was fine or absent, so this line appears
    // only after a file was moved aside.
    if (settingsKeptAs != juce::File())
        writeLine ("Settings file unreadable, kept as: " + settingsKeptAs.getFullPathName());
}

void TarnwickInterface::saveSettingsFallback()
{
    // So that a crash while the devices open or the patch loads does not repeat at
    // the next start. Keys that were absent stay absent: a first start then opens
    // the program's own MIDI output, as the default of tick 1 says.
    auto& file = getSettingsFile();
    // The patch name and the device keys are remembered before they are blanked, so they can be
    // put back in memory afterwards.
    const auto patch = file.getValue ("patch");
    const char* deviceKeys[] = { "audiosystem", "midiinput", "midioutput" };
    juce::StringPairArray kept;
    for (auto key : deviceKeys)
        if (file.containsKey (key))
            kept.set (key, file.getValue (key));

    file.setValue ("patch", juce::String());
    for (auto key : deviceKeys)
        file.setValue (key, juce::String());
    writeLine ("Saving settings (fallback)");
    // Only the blanked copy reaches the disk now. The restored values below are saved at
    // shut-down, because nothing saves on a timer.
    saveSettings();

    // An empty or absent "patch" becomes defaultPatchName, so a first start loads the default
    // patch.
    file.setValue ("patch", patch.isNotEmpty() ? patch : defaultPatchName);
    for (auto key : deviceKeys)
    {
        if (kept.containsKey (key))
            file.setValue (key, kept[key]);
        else
            file.removeValue (key);
    }
}

bool TarnwickInterface::saveSettings()
{
    // A failed save is only logged; callers get false and decide what to do.
    if (getSettingsFile().save())
        return true;
    writeLine ("Could not save settings: " + getSettingsFile().getFile().getFullPathName());
    return false;
}

//==============================================================================
void TarnwickInterface::addEngineObserver (VorlanEngineObserver* observer) { ownedEngine->addObserver (observer); }
void TarnwickInterface::removeEngineObserver (VorlanEngineObserver* observer) { ownedEngine->removeObserver (observer); }

void TarnwickInterface::applicationActivated()
{
    writeLine ("Application Active");
    // Without an audio system there is nothing to start, but the activation is still logged.
    if (audioSystem == nullptr)
        return;
    writeLine ("Starting Audio System");
    const auto error = audioSystem->startAudio();
    if (error.isNotEmpty())
        writeLine ("Audio System Error: " + error);
    refreshCrashStatus();
}

void TarnwickInterface::applicationBackground()
{
    writeLine ("Application Background");
    // Audio keeps running in the background while a MIDI output device is open, presumably so that
    // output keeps being fed; without one, the audio is stopped.
    if (audioSystem == nullptr || audioSystem->getMidiOutputDevice() != nullptr)
        return;
    writeLine ("Stopping Audio System");
    const auto error = audioSystem->stopAudio();
    if (error.isNotEmpty())
        writeLine ("Audio System Error: " + error);
}

void TarnwickInterface::finishStartup()
{
    setInputGain ((float) getSettingsFile().getDoubleValue ("inputgain", 1.0));
    writeLine ("initializing midi output");
    // "virtualmidi" is used when the key is absent; a stored empty value opens no output.
    const auto output = getSettingsFile().getValue ("midioutput", "virtualmidi");
    if (output.isNotEmpty())
        openMidiOutput (output);
    enableMidiOutput();
    writeLine ("Discover available MIDI Machines");
    discoverMidiMachines (catalogue.midiMachineList);
    writeLine ("Rebuild known plugins");
    rebuildKnownPlugins();
}

void TarnwickInterface::restoreLastPatch()
{
    // When the stored patch cannot be loaded, the default patch is tried once; its result is not
    // checked.
    if (! loadPatch (getSettingsFile().getValue ("patch", defaultPatchName)))
        loadPatch (defaultPatchName);

    // A positive "record" setting restarts recording only after the patch is loaded, so loading
    // that patch is not logged as an event of the recording.
    if (getSettingsFile().getIntValue ("record", 0) > 0 && ! getPlayer()->isRecording())
        startRecording();
}

void TarnwickInterface::resumeRecognition()
{
    writeLine ("<<");
    ownedEngine->allNotesOff();
    getPlayer()->setRecognitionMode (getProductKind());
}

void TarnwickInterface::suspendRecognition()
{
    writeLine (">>");
    getPlayer()->setRecognitionMode (0);
    ownedEngine->allNotesOff();
}


Recorder::Ptr TarnwickInterface::makeRecorder()
{
    // Before any device prepared the engine its rate is not known yet.
    const int rate = ownedEngine->getSampleRate();
    wavRecorder = WavMuxer::create (getUserFolder ("Recordings"), rate > 0 ? rate : 44100.0,
                                    [this] (const juce::String& line) { writeLine (line); });
    // The muxer is kept in wavRecorder so that writeRecordingEvents and saveRecording can reach
    // its file.
    return wavRecorder.get();
}

bool TarnwickInterface::startRecording()
{
    // The events file is written as soon as recording starts, so it exists alongside the audio
    // from the beginning.
    if (! getPlayer()->startRecording (false))
        return false;
    writeRecordingEvents();
    return true;
}

Track::Ptr TarnwickInterface::finishRecording() { return getPlayer()->stopRecording(); }

void TarnwickInterface::saveRecording()
{
    // Plug-in editor windows are closed before the recording stops.
    getPlayer()->closeEditorWindows();
    auto track = finishRecording();
    if (track == nullptr)
        return;

    // The muxer's audio is already complete on disk; a second finish only
    // hands out the same track again.
    if (wavRecorder != nullptr && wavRecorder->finish() == track)
        writeRecordingEvents();
    else
        storeRecording (*track);
    // The muxer is dropped either way, and the next recording gets a new one from makeRecorder.
    wavRecorder = nullptr;
}

void TarnwickInterface::writeRecordingEvents()
{
    if (wavRecorder == nullptr)
        return;
    // The events file's name is derived from the muxer's wav file, which keeps the two together.
    const auto eventsFile = RecordingFiles::eventsFileFor (wavRecorder->getFile());
    if (! AtomicFileWriter::writeText (eventsFile, RecordingFiles::eventsText (recordingEvents)))
        writeLine ("Could not write recording: " + eventsFile.getFullPathName());
}

void TarnwickInterface::storeRecording (const Track& track)
{
    const auto folder = getUserFolder ("Recordings");
    auto wav = RecordingFiles::reserveWavFile (folder);
    const auto* audio = track.audioBlock.get();
    // When no wav file can be reserved, the error names the first wav file name, and the events
    // are still written beside that name.
    if (wav == juce::File())
    {
        wav = folder.getChildFile (RecordingFiles::wavFileName (1));
        writeLine ("Could not write recording: " + wav.getFullPathName());
    }
    else if (! AtomicFileWriter::write (wav, audio != nullptr ? audio->getData() : nullptr, audio != nullptr ? audio->getSize() : 0))
    {
        writeLine ("Could not write recording: " + wav.getFullPathName());
    }

    const auto eventsFile = RecordingFiles::eventsFileFor (wav);
    if (! AtomicFileWriter::writeText (eventsFile, RecordingFiles::eventsText (recordingEvents)))
        writeLine ("Could not write recording: " + eventsFile.getFullPathName());
}

//==============================================================================
void TarnwickInterface::tick()
{
    ownedEngine->dispatchToObservers();

    // The load happens on the tick that brings the countdown to zero. With setPendingPatch (name,
    // 3), the first tick leaves 2, the second leaves 1, and the third loads. A countdown of 0 or
    // less never loads and leaves the name pending.
    if (pendingCountdown > 0 && --pendingCountdown == 0)
    {
        auto name = getPendingPatchName();
        // A pending name equal to the current patch is not reloaded, so repeating the same program
        // change does not reset the rack.
        if (name == currentPatchName)
            name = {};
        if (name.isNotEmpty() && ! loadPatch (name))
            writeLine ("Error loading project: " + name);
        const juce::SpinLock::ScopedLockType guard (pendingLock);
        // The name is read and written only under pendingLock; pendingCountdown is used without
        // it.
        pendingPatchName = {};
    }

    takeShareText();

    // The unsigned subtraction still gives the right interval after the millisecond counter wraps
    // around.
    if (juce::Time::getMillisecondCounter() - lastStatusRefreshMs >= crashStatusPeriodMs)
    {
        if (audioSystem != nullptr)
            audioSystem->watchDelivery();
        refreshCrashStatus();
    }
}

void TarnwickInterface::setPendingPatch (const juce::String& name, int countdownTicks)
{
    {
        const juce::SpinLock::ScopedLockType guard (pendingLock);
        pendingPatchName = name;
    }
    pendingCountdown = countdownTicks;
}

juce::String TarnwickInterface::getPendingPatchName() const
{
    const juce::SpinLock::ScopedLockType guard (pendingLock);
    return pendingPatchName;
}

void TarnwickInterface::refreshCrashStatus()
{
    lastStatusRefreshMs = juce::Time::getMillisecondCounter();
    LinuxCrashHandler::setStatusText (audioSystem != nullptr ? audioSystem->getStatusText() : "No audio system");
}

//==============================================================================
void TarnwickInterface::playerMidiMessage (VorlanPlayer&, const juce::MidiMessage& message)
{
    // Only controller and program-change messages are handled; every other message is ignored
    // here.
    if (message.isController())
        controllerMessage (message.getControllerNumber(), message.getControllerValue());
    else if (message.isProgramChange())
        programChange (message.getProgramChangeNumber());
}

void TarnwickInterface::controllerMessage (int cc, int value)
{
    // A value from 0..127 maps to 0..1, so 64 gives about 0.504.
    const auto x = (float) value * (1.0f / 127.0f);
    if (! midiLearn.isArmed())
    {
        const auto control = midiLearn.controlFor (cc);
        // A CC with no mapped control gives a negative index and is ignored.
        if (control >= 0)
            setControlNormalised (control, x, cc);
        return;
    }
    const auto control = midiLearn.getArmedControl();
    midiLearn.learn (cc, control);
    // Another control's entry for this CC would take it back at the next apply.
    recordMidiLearn (control, cc, true);
    setControlNormalised (control, x, cc);
    // Learning is one-shot: the first CC that arrives while armed is bound, applied, and then the
    // map is disarmed.
    midiLearn.arm (MidiLearnMap::noArmedControl);
}

void TarnwickInterface::programChange (int program)
{
    writeLine ("Program Change " + juce::String (program));
    auto name = findPatchForProgram (program);
    if (name.isEmpty())
    {
        const auto list = getPatchList();
        // When no patch carries the program's number, the program wraps over the sorted list: with
        // five patches, program 7 picks index 2.
        name = list[program % list.size()];
    }
    // Each change restarts the countdown, so in a quick burst of program changes only the last one
    // is loaded.
    setPendingPatch (name, programChangeCountdown);
    const auto pending = getPendingPatchName();
    // Observers receive the name as stored, read back under the lock.
    for (auto* observer : observers)
        observer->programChangeReceived (pending);
}

void TarnwickInterface::loadMidiLearnMap() { midiLearn.load (getChildTree (patch.getValueTree(), "midilearn")); }

void TarnwickInterface::forgetController (int cc)
{
    midiLearn.forget (cc);
    forgetMidiLearn (cc);
}

juce::String TarnwickInterface::findPatchForProgram (int program)
{
    if (program >= 1000)
        return {};
    for (const auto& entry : getPatchList())
    {
        // For example, "Rock/0012 _Lead" gives the name "0012 _Lead", the number "0012" and the
        // digits "12", which match program 12. A number of only zeros trims to nothing and never
        // matches.
        const auto name = entry.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        const auto number = name.contains (" _") ? name.upToFirstOccurrenceOf (" _", false, false) : name;
        if (number.isEmpty() || ! number.containsOnly ("0123456789"))
            continue;
        const auto digits = number.trimCharactersAtStart ("0");
        if (digits.isNotEmpty() && digits.length() <= 4 && digits.getIntValue() == program)
            return entry;
    }
    return {};
}


//==============================================================================
bool TarnwickInterface::loadPatch (const juce::String& name, juce::String* missingInstrument)
{
    log ("Load Patch: " + name, true);

    // The text is chosen and parsed first: a patch that cannot be read leaves
    // the rack, the tree and the name alone, so a later save cannot write an
    // empty rack over the previous patch.
    PatchFile::ReadResult parsed;
    // A built-in text wins over a user file of the same name.
    if (const auto text = BuiltInPatches::findText (name))
        parsed = PatchFile::readText (*text);
    else if (const auto file = patchFile (name); file.has_value() && file->existsAsFile())
        parsed = PatchFile::readFile (*file);
    if (! parsed)
        return false;

    // Slots 0-13 are cleared only after the text has parsed, so a failed load keeps the previous
    // rack.
    for (int slot = 0; slot <= 13; ++slot)
        getSlot (slot).clear();
    // The name is set before applying, because applyPatchXml stores currentPatchName in the
    // settings.
    currentPatchName = name;
    juce::String missing;
    const auto applied = applyPatchXml (parsed.xml.get(), missing);
    if (missingInstrument != nullptr)
        *missingInstrument = missing;
    return applied;
}

bool TarnwickInterface::applyPatchXml (const juce::XmlElement* element, juce::String& missingInstrument)
{
    if (element == nullptr)
        return false;
    patch = PatchTree (PatchFile::fromXml (*element));
    getSettingsFile().setValue ("patch", currentPatchName);

    int taken = 0;
    // Converted legacy keys take the first MIDI-machine slots, and the stored machines fill the
    // rest. With both pitch-shift and sustain set, taken is 2, midimachine1 and midimachine2 go to
    // slots 2 and 3, and midimachine3 and midimachine4 are not loaded.
    applyLegacyKeys (taken);
    for (int i = 0; i < 4 - taken; ++i)
    {
        const auto key = "midimachine" + juce::String (i + 1);
        loadModule (taken + i, patch.getString (key), patch.getString (key + "-state"));
    }

    const auto instrument = patch.getStringForBuild ("instrument");
    if (loadModule (5, instrument, patch.getStringForBuild ("instrument-state")) == "missing")
        missingInstrument = instrument;

    // Entries marked true read their values per build; both cabinets, the reverb and the tool use
    // one shared value.
    const std::tuple<int, const char*, bool> slots[] = {
        { 6, "instrument-effect", true }, { 7, "stomp-effect", true }, { 8, "amp", true },
        { 9, "amp-effect", true },        { 10, "amp-cabinet", false }, { 11, "master-effect", true },
        { 12, "reverb-cabinet", false },  { 13, "reverb", false },      { 4, "tool", false },
    };
    for (const auto& [slot, key, perBuild] : slots)
    {
        const juce::String stateKey = juce::String (key) + "-state";
        loadModule (slot, perBuild ? patch.getStringForBuild (key) : patch.getString (key),
                    perBuild ? patch.getStringForBuild (stateKey) : patch.getString (stateKey));
    }

    // MIDI-learn mappings and patch controls are applied only after every module is in place, and
    // then observers hear of the change.
    loadMidiLearnMap();
    applyPatchControls();
    for (auto* observer : observers)
        observer->patchChanged();
    return true;
}

void TarnwickInterface::applyLegacyKeys (int& taken)
{
    if (const auto shift = patch.getInt ("pitch-shift", 0); shift != 0 && loadModule (0, "Transposer", {}).isEmpty())
    {
        // For a shift of 14, octaves is 1, so the first parameter is 0.75 and the second is 2 / 24
        // + 0.5, about 0.583. Division truncates toward zero, so -14 gives 0.25 and about 0.417.
        const auto octaves = shift / 12;
        auto transposer = getSlotProcessor (0);
        transposer->setParameter (0, (float) octaves * 0.25f + 0.5f);
        transposer->setParameter (1, (float) (shift - 12 * octaves) / 24.0f + 0.5f);
        // The key is zeroed because the Transposer now carries the shift; a later save therefore
        // does not convert it again.
        patch.setInt ("pitch-shift", 0);
        ++taken;
    }
    if (const auto sustain = patch.getInt ("sustain", 0); sustain > 0 && loadModule (taken, "Sustain", {}).isEmpty())
    {
        // A sustain of 40 sets the Sustain module's first parameter to 0.4.
        getSlotProcessor (taken)->setParameter (0, (float) sustain / 100.0f);
        patch.setInt ("sustain", 0);
        ++taken;
    }
}

juce::String TarnwickInterface::loadModule (int slot, const juce::String& name, const juce::String& state)
{
    auto& manager = getSlot (slot);
    if (name.isEmpty())
    {
        clearModule (manager);
        return {};
    }
    const auto bendRange = getPlayer()->getPitchBendRange();

    if ((slot == 10 || slot == 12 || slot == 13) && name.endsWithChar (')'))
    {
        // A cabinet or reverb name of the form "Name (id)" is split into "Name" and "id"; if id
        // does not parse, the name is looked up like any other.
        const auto identifier = name.fromFirstOccurrenceOf ("(", false, false).dropLastCharacters (1);
        if (const auto id = GeneratedModuleId::parse (identifier))
        {
            juce::PluginDescription generated;
            generated.name = name.upToFirstOccurrenceOf (" (", false, false);
            generated.pluginFormatName = "Built-in";
            generated.fileOrIdentifier = juce::String (id->kind) + "_" + juce::String ((juce::int64) id->seed);
            return corvane::loadModule (manager, *ownedEngine, generated, state, bendRange);
        }
    }

    if (const auto listed = findListedModule (slot, name))
        return corvane::loadModule (manager, *ownedEngine, *listed, state, bendRange);

    juce::PluginDescription byName;
    byName.fileOrIdentifier = name;
    // No list has it and no module of that name can be built: the patch's
    // module is not installed here (an instrument the user may download).
    return corvane::loadModule (manager, *ownedEngine, byName, state, bendRange).isEmpty() ? juce::String() : "missing";
}

std::optional<juce::PluginDescription> TarnwickInterface::findListedModule (int slot, const juce::String& name)
{
    for (const auto& description : getPluginListForSlot (slot))
        if (formatPluginDisplayName (description) == name)
            return description;
    return std::nullopt;
}

bool TarnwickInterface::savePatch (const juce::String& name)
{
    if (PatchLibrary::isReservedName (name))
        return false;
    const auto file = patchFile (name);
    if (! file.has_value())
        return false;
    createPatchXml();
    // The patch list is rescanned whether or not the write succeeded.
    const auto written = file->getParentDirectory().createDirectory() && PatchFile::write (*file, patch.getValueTree());
    getPatchList (true);
    return written;
}

std::unique_ptr<juce::XmlElement> TarnwickInterface::createPatchXml()
{
    // Saving also records the current patch name as the one to restore at the next start.
    getSettingsFile().setValue ("patch", currentPatchName);
    writeModulesToPatch();
    return PatchFile::toXml (patch.getValueTree());
}

void TarnwickInterface::writeModulesToPatch()
{
    const std::tuple<const char*, int, bool> perBuildSlots[] = {
        { "midimachine1", 0, false }, { "midimachine2", 1, false }, { "midimachine3", 2, false },
        { "midimachine4", 3, false }, { "instrument", 5, true },    { "instrument-effect", 6, true },
        { "stomp-effect", 7, true },  { "amp", 8, true },           { "amp-effect", 9, true },
    };
    for (const auto& [key, slot, perBuild] : perBuildSlots)
        writeSlotToPatch (key, slot, perBuild);

    // The cabinet slots store only the module's display name, with no state key.
    auto writeNameOnly = [this] (const char* key, int slot)
    {
        const auto module = getSlotProcessor (slot);
        patch.setString (key, module != nullptr ? getDisplayName (*module) : juce::String());
    };
    writeNameOnly ("amp-cabinet", 10);
    writeSlotToPatch ("master-effect", 11, true);
    writeNameOnly ("reverb-cabinet", 12);
    writeSlotToPatch ("reverb", 13, false);
    writeSlotToPatch ("tool", 4, false);
}

void TarnwickInterface::writeSlotToPatch (const juce::String& key, int slot, bool perBuild)
{
    const auto module = getSlotProcessor (slot);
    juce::String name, state;
    bool bothBuilds = true;
    if (module != nullptr)
    {
        name = getDisplayName (*module);
        juce::MemoryBlock block;
        module->getStateInformation (block);
        state = block.isEmpty() ? juce::String() : ModuleStateText::encode (block);
        // bothBuilds is false only for external processors; an empty slot keeps it true.
        bothBuilds = dynamic_cast<ExternalProcessor*> (module.get()) == nullptr;
    }
    if (perBuild)
    {
        setPatchModuleValue (patch, key, name, bothBuilds);
        setPatchModuleValue (patch, key + "-state", state, bothBuilds);
    }
    else
    {
        patch.setString (key, name);
        patch.setString (key + "-state", state);
    }
}

juce::StringArray TarnwickInterface::getPatchList (bool rescan)
{
    // The list is cached and rescanned only on request or when empty; the callers that change
    // files ask for a rescan.
    if (rescan || patchList.isEmpty())
    {
        patchList.clear();
        scanPatchFolder (getUserFolder ("Patches"), defaultPatchName, patchList);
        patchList.sort (true);
    }
    return patchList;
}

bool TarnwickInterface::createPatch (const juce::String& name, bool fromCurrentState)
{
    const auto file = patchFile (name);
    if (! file.has_value() || file->existsAsFile())
        return false;
    if (fromCurrentState)
        return savePatch (name);
    // A patch that is not made from the current state is written as an empty PatchTree.
    const auto written = file->getParentDirectory().createDirectory() && PatchFile::write (*file, PatchTree().getValueTree());
    getPatchList (true);
    return written;
}

bool TarnwickInterface::isUserPatch (const juce::String& name) const
{
    // An empty name asks about the current patch.
    return ! PatchLibrary::isBuiltInName (name.isNotEmpty() ? name : currentPatchName);
}

bool TarnwickInterface::patchExists (const juce::String& name)
{
    // "default" and names starting with "test " always count as existing; a name that resolves to
    // no file also counts as existing.
    if (name.equalsIgnoreCase ("default") || name.startsWithIgnoreCase ("test "))
        return true;
    const auto file = patchFile (name);
    return ! file.has_value() || file->existsAsFile();
}

bool TarnwickInterface::renamePatch (const juce::String& oldName, const juce::String& newName)
{
    const auto source = patchFile (oldName);
    const auto target = patchFile (newName);
    if (! source.has_value() || ! target.has_value() || ! source->existsAsFile() || target->existsAsFile())
        return false;
    // Both names resolve to the same path, so there is nothing to move and the rename counts as
    // done.
    if (source->getFullPathName() == target->getFullPathName())
        return true;
    const auto moved = target->getParentDirectory().createDirectory() && source->moveFileTo (*target);
    getPatchList (true);
    return moved;
}

bool TarnwickInterface::deletePatch (const juce::String& name)
{
    const auto file = patchFile (name);
    if (! file.has_value() || ! file->existsAsFile() || ! file->deleteFile())
        return false;
    if (name == currentPatchName)
        loadPatch ("Default");
    getPatchList (true);
    return true;
}

std::optional<juce::File> TarnwickInterface::patchFile (const juce::String& name)
{
    return PatchLibrary::resolve (getUserFolder ("Patches"), name);
}

//==============================================================================
void TarnwickInterface::setContentFolder (const juce::String& key, const juce::String& path)
{
    getSettingsFile().setValue (key, path);
    // Changing a content folder rebuilds the known plug-ins straight away.
    rebuildKnownPlugins();
}

juce::File TarnwickInterface::getUserFolder (const juce::String& name)
{
    if (name == "Patches")
    {
        const auto chosen = getSettingsFile().getValue ("patchesFolder");
        if (chosen.isNotEmpty())
        {
            // A relative path is resolved against the working directory; an absolute path is taken
            // as it is. A chosen path that is not a directory is ignored.
            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (chosen);
            if (folder.isDirectory())
                return folder;
        }
        // When no chosen folder applies, the bass product keeps its patches in "BassPatches".
        if (getProductKind() == ProductKinds::bass)
            return getUserFolder ("BassPatches");
    }

    // Every other folder sits beside the settings file and is created the first time it is asked
    // for.
    auto folder = getSettingsFile().getFile().getParentDirectory();
    if (name.isNotEmpty())
        folder = folder.getChildFile (name);
    if (! folder.exists())
        folder.createDirectory();
    return folder;
}

void TarnwickInterface::installFactoryPatches (FactoryFileWriter::Mode mode)
{
    installFactoryPatchFiles (getProductKind(), getUserFolder ("Patches"), mode);
}

void TarnwickInterface::installDefaultMidiMachines (FactoryFileWriter::Mode mode)
{
    FactoryScripts::install (getUserFolder ("MIDIMachines"), mode);
}

// An absent "eula-standalone" value also counts as a new-version start.
bool TarnwickInterface::isNewVersionStart() { return getSettingsFile().getValue ("eula-standalone") != getVersionText(); }

void TarnwickInterface::acceptEula() { getSettingsFile().setValue ("eula-standalone", getVersionText()); }

void TarnwickInterface::setInstrumentsSetting (const juce::String& text) { getSettingsFile().setValue ("instruments", text); }

void TarnwickInterface::writeLine (const juce::String& line)
{
    if (logger != nullptr)
        logger->logMessage (line);
}

void TarnwickInterface::log (const juce::String& text, bool record)
{
    // Only a running recording keeps the line: the patch that tick 2 loads
    // before its recorder starts is not an event of that recording.
    if (record && getPlayer() != nullptr && getPlayer()->isRecording())
    {
        recordingEvents.add ({ getPlayer()->getRecordingPosition(), text });
        // On disk at once, so that a crash keeps the events with the audio.
        writeRecordingEvents();
    }
    writeLine (text);
}

void TarnwickInterface::logMessage (int level, const juce::String& text)
{
    writeLine (juce::String (levelName (level)) + ": " + text);
    // Observers receive only levels 1..4; every other level is passed as 0.
    const auto passedLevel = level >= 1 && level <= 4 ? level : 0;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        notifyMessageLogged (passedLevel, text);
        return;
    }
    // From other threads the notification is posted to the message thread, and it is dropped if
    // the controller has been destroyed by then.
    juce::MessageManager::callAsync ([this, guard = alive, passedLevel, text]
                                     {
                                         if (guard->load())
                                             notifyMessageLogged (passedLevel, text);
                                     });
}

void TarnwickInterface::notifyMessageLogged (int level, const juce::String& text)
{
    for (auto* observer : observers)
        observer->messageLogged (level, text);
}

//==============================================================================
VorlanPlayer* TarnwickInterface::getPlayer() const { return ownedEngine != nullptr ? ownedEngine->getPlayer (0) : nullptr; }

float TarnwickInterface::getCpuLoad (bool peak) { return audioSystem != nullptr ? audioSystem->getCpuLoad (peak) : 0.0f; }

bool TarnwickInterface::isRecognitionActive() const { return getPlayer()->getRecognitionMode() != 0; }

bool TarnwickInterface::hasRecordingPermission() const { return ownedEngine->getPlatform().hasRecordPermission(); }

int TarnwickInterface::getPlatformKind() const { return ownedEngine->getPlatform().getScreenClass(); }

bool TarnwickInterface::openMidiOutput (const juce::String& name)
{
    // The disabled flag is set before the open, and an empty name marks output as disabled.
    audioSystem->midiOutputDisabled = name.isEmpty();
    if (! audioSystem->openMidiOutput (name))
        return false;
    // The name is stored only when the output opened.
    getSettingsFile().setValue ("midioutput", name);
    return true;
}

bool TarnwickInterface::setMidiOutputDevice (MidiOutputDevice::Ptr device)
{
    audioSystem->midiOutputDisabled = device == nullptr;
    // The device name is stored even when setting the device then fails.
    getSettingsFile().setValue ("midioutput", device != nullptr ? device->getName() : juce::String());
    return audioSystem->setMidiOutputDevice (device);
}

bool TarnwickInterface::isMidiOutputDisabled() const { return audioSystem->midiOutputDisabled.load(); }

void TarnwickInterface::enableMidiOutput() { audioSystem->midiOutputDisabled = false; }

void TarnwickInterface::getMidiOutputDevices (std::map<int, juce::String>& devices)
{
    if (audioSystem != nullptr)
        devices = audioSystem->getMidiOutputRouteManager().getDeviceList();
}

void TarnwickInterface::setMidiInput (const juce::String& name)
{
    getSettingsFile().setValue ("midiinput", name);
    audioSystem->setMidiInput (name);
}

void TarnwickInterface::setMidiInputChannel (int channel)
{
    getSettingsFile().setValue ("midiinputchannel", channel);
    ownedEngine->setInputChannel (channel);
}

int TarnwickInterface::getMidiInputChannel() { return getSettingsFile().getIntValue ("midiinputchannel", 0); }

bool TarnwickInterface::sendNote (juce::uint8 note, juce::uint8 velocity)
{
    // A velocity of 0 sends a note-off; all notes go out on channel 1.
    return queueMidiMessage (velocity == 0 ? juce::MidiMessage::noteOff (1, note) : juce::MidiMessage::noteOn (1, note, velocity));
}

bool TarnwickInterface::queueMidiMessage (const juce::MidiMessage& message) { return ownedEngine->queueMidi (message); }

void TarnwickInterface::allNotesOff() { ownedEngine->allNotesOff(); }

void TarnwickInterface::addPlatformObserver (PlatformObserver* observer) { ownedEngine->getPlatform().addObserver (observer); }

void TarnwickInterface::removePlatformObserver (PlatformObserver* observer)
{
    ownedEngine->getPlatform().removeObserver (observer);
}

void TarnwickInterface::toggleSustain() { ownedEngine->toggleSustain(); }

float TarnwickInterface::getOutputLevel() const { return getPlayer()->getMasterPeak(); }
float TarnwickInterface::getInstrumentLevel() const { return getPlayer()->getInstrumentPeak(); }
float TarnwickInterface::getAmpLevel() const { return getPlayer()->getAmpPeak(); }
float TarnwickInterface::getInputLevel() const { return getPlayer()->getInputLevel(); }
float TarnwickInterface::getInputGain() const { return getPlayer()->getInputGain(); }

void TarnwickInterface::setInputGain (float gain)
{
    getSettingsFile().setValue ("inputgain", (double) gain);
    getPlayer()->setInputGain (gain);
}

PluginManager& TarnwickInterface::getSlot (int index) { return getPlayer()->getSlot (index); }

VSTHostProcessor::Ptr TarnwickInterface::getSlotProcessor (int index) { return getSlot (index).getProcessor(); }
} // namespace corvane
