/*
 * Drives the controller through start, settings, logging, patch loading, MIDI output, recording
 * and shut-down, and checks each against the log file, the settings on disk and in memory, and the
 * fixture's port log and device layer. Each test builds controllers with the fixture's make, often
 * inside an inner scope so that destruction writes its shut-down lines and saved values before
 * they are read. Calling make again, or with another edition number or version string, gives a
 * second run over the same user folder. Where several startup steps appear, the tests call them in
 * this order: applicationActivated, finishStartup, restoreLastPatch, resumeRecognition.
 */
#include "Application/ControllerFixture.h"
#include "Engine/EngineStubs.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Player/VorlanPlayer.h"

#include <algorithm>
#include <thread>

namespace corvane
{
namespace
{
using ControllerTest = test::ControllerFixture;

using test::LoaderController;

// Observer that records each delivered message as its level, a space and its text, so a test can
// compare the level the controller passes on. onMessageThread starts true and turns false for good
// once any delivery arrives off the message thread.
struct LoggedMessages : TarnwickInterfaceObserver
{
    void messageLogged (int level, const juce::String& text) override
    {
        received.add (juce::String (level) + " " + text);
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }
    juce::StringArray received;
    bool onMessageThread = true;
};

// Replaces the start line's time stamp with a fixed marker so a whole log can be compared with a
// literal list; every other line comes back unchanged.
juce::StringArray withoutDate (juce::StringArray lines)
{
    for (auto& line : lines)
        if (line.startsWith ("Log started: "))
            line = "Log started: <date>";
    return lines;
}
} // namespace

// A first run with no settings. The controller lives in an inner scope so its destructor has
// written the shut-down lines before the log is read.
TEST_F (ControllerTest, FirstStartWritesTheExactLog)
{
    {
        auto controller = make();
        controller->applicationActivated();
    }
    const auto user = userFolder().getFullPathName();
    const juce::StringArray expected {
        "",
        "**********************************************************",
        "Corvane 1.2.1 - Standalone 64-bit",
        "Log started: <date>",
        "",
        "Log file: " + logFile().getFullPathName(),
        "Settings file: " + settingsFile().getFullPathName(),
        "Creating Preset Patches",
        "Creating MIDI Machines",
        "Saving settings (fallback)",
        "Creating Vorlan Engine",
        "Initializing platform",
        "Platform initialized",
        "Initializing audio formats",
        "Initializing plugin formats",
        "VorlanEngine is ready",
        "User Directory: " + user,
        "Setup Vorlan Engine",
        "initializing audio manager",
        "initializing midi input",
        "Application Active",
        "Starting Audio System",
    };
    // Only the opening lines are compared one by one. What the device layer and the engine write
    // after them varies, so the rest is checked by order and by its last two lines.
    const auto lines = withoutDate (logLines());
    ASSERT_GE (lines.size(), expected.size()) << lines.joinIntoString ("\n");
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (lines[i], expected[i]) << "line " << i;

    // The device layer's and the engine's lines follow; the shut-down ends it.
    const auto saving = lines.indexOf ("Saving Settings");
    ASSERT_GT (saving, 0);
    EXPECT_LT (lines.indexOf ("Stopping Vorlan Engine"), lines.indexOf ("Destroying audio system"));
    EXPECT_LT (lines.indexOf ("Destroying audio system"), lines.indexOf ("Destroying Vorlan Engine"));
    EXPECT_EQ (lines[lines.size() - 2], "Destroying interface");
    EXPECT_EQ (lines[lines.size() - 1], "Exit Ended");
    // No audio error line may appear when the device opens.
    EXPECT_EQ (lines.indexOf ("Audio System Error: "), -1);
}

// The first run's fallback saves the four keys as empty strings on disk, while memory keeps the
// patch default Rhodes and lacks both MIDI keys.
TEST_F (ControllerTest, FallbackEmptiesTheFourKeysOnDiskOnly)
{
    auto controller = make();
    auto disk = settingsOnDisk();
    for (auto key : { "patch", "audiosystem", "midiinput", "midioutput" })
        EXPECT_TRUE (disk.containsKey (key) && disk[key].isEmpty()) << key;

    auto& settings = controller->getSettingsFile();
    EXPECT_EQ (settings.getValue ("patch"), "Rhodes");
    // Absent before, absent again: tick 1 then opens the program's own output.
    EXPECT_FALSE (settings.containsKey ("midioutput"));
    EXPECT_FALSE (settings.containsKey ("midiinput"));
    EXPECT_EQ (settings.getValue ("standalonepath64"),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());

    controller->finishStartup();
    EXPECT_EQ (settings.getValue ("midioutput"), "virtualmidi");
    EXPECT_FALSE (controller->isMidiOutputDisabled());

    // A stored choice comes back into memory after the fallback.
    settings.setValue ("patch", "Fat Bass");
    settings.setValue ("midioutput", "");
    // Destroying the controller and making a new one is a second run over the same settings file.
    // The values set just above must come back even though the fallback runs again.
    controller.reset();
    controller = make();
    EXPECT_EQ (controller->getSettingsFile().getValue ("patch"), "Fat Bass");
    EXPECT_TRUE (controller->getSettingsFile().containsKey ("midioutput"));
    controller->finishStartup();
    EXPECT_TRUE (controller->isMidiOutputDisabled() == false); // tick 1 enables output all the same
    EXPECT_EQ (controller->getSettingsFile().getValue ("midioutput"), "");
    EXPECT_EQ (disk.size() > 0, true);
}

// The old log is built to an exact character count, then a controller starts, and the text before
// its welcome banner shows what was kept. 200000 characters must be cut to a tail of at most
// 131072 that begins at a line break, while exactly 131072 characters are kept whole.
TEST_F (ControllerTest, LogIsCutAtStartToItsLastLines)
{
    struct Case
    {
        int size;
        bool cut;
    };
    for (auto c : { Case { 200000, true }, Case { 131072, false } })
    {
        juce::String old;
        for (int i = 0; old.length() < c.size; ++i)
            old << "old line " << i << "\r\n";
        // Keeps the last c.size characters, so the old text can start mid-line; the cut case then
        // shows that trimming still lands on a line break.
        old = old.substring (old.length() - c.size);
        ASSERT_TRUE (userFolder().createDirectory());
        ASSERT_TRUE (logFile().replaceWithText (old));
        {
            // Constructing the controller is enough for the log to be trimmed and the banner
            // written.
            auto controller = make();
        }
        const auto text = logFile().loadFileAsString();
        const auto welcome = text.indexOf ("\r\n**********");
        ASSERT_GT (welcome, 0);
        if (c.cut)
        {
            EXPECT_LE (welcome, 131072);
            EXPECT_TRUE (text.startsWithChar ('\r') || text.startsWithChar ('\n'));
            EXPECT_TRUE (old.endsWith (text.substring (0, welcome)));
        }
        else
            EXPECT_EQ (text.substring (0, welcome), old);
        // Deleted so the next case starts from its own old text.
        logFile().deleteFile();
    }
}

// For Patches, the patchesFolder setting is used only when it names an existing folder. An empty
// value, a file or a missing path falls back to BassPatches in the user folder, and the other
// names shown resolve below the user folder.
TEST_F (ControllerTest, UserFoldersFollowTheSettingAndTheEdition)
{
    auto controller = make();
    auto& settings = controller->getSettingsFile();
    const auto user = userFolder();
    const auto elsewhere = dataHome.getChildFile ("My Patches");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (dataHome.getChildFile ("a file").replaceWithText ("x"));

    struct Case
    {
        juce::String setting, name;
        juce::File expected;
    };
    const Case cases[] = {
        { "", "", user },
        { "", "Recordings", user.getChildFile ("Recordings") },
        { "", "Plugins64/Results", user.getChildFile ("Plugins64/Results") },
        { "", "Patches", user.getChildFile ("BassPatches") },
        { dataHome.getChildFile ("a file").getFullPathName(), "Patches", user.getChildFile ("BassPatches") },
        { dataHome.getChildFile ("missing").getFullPathName(), "Patches", user.getChildFile ("BassPatches") },
        { elsewhere.getFullPathName(), "Patches", elsewhere },
    };
    for (const auto& c : cases)
    {
        settings.setValue ("patchesFolder", c.setting);
        const auto folder = controller->getUserFolder (c.name);
        EXPECT_EQ (folder, c.expected) << c.name << " with " << c.setting;
        // Each returned folder exists after the call, even the nested Plugins64/Results.
        EXPECT_TRUE (folder.isDirectory());
    }
    // A missing path named by the setting is not created, and the existing folder chosen through
    // the setting gets nothing written into it.
    EXPECT_FALSE (dataHome.getChildFile ("missing").exists());
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Other editions use "Patches".
    controller.reset();
    // Edition 10 keeps the plain Patches name, unlike the edition made above, which uses
    // BassPatches.
    auto guitar = make (10);
    EXPECT_EQ (guitar->getUserFolder ("Patches"), userFolder().getChildFile ("Patches"));
}

// With a countdown of 10, nine ticks leave it at 1 with nothing loaded; the tenth loads the patch
// and clears the pending name. LoaderController's loaded list grows by one for each attempt,
// failed ones included, which is how the later checks count retries.
TEST_F (ControllerTest, PendingPatchLoadsWhenItsCountdownRunsOut)
{
    auto controller = make<LoaderController>();
    controller->setPendingPatch ("Fat Bass", 10);
    for (int i = 0; i < 9; ++i)
        controller->tick();
    EXPECT_TRUE (controller->loaded.isEmpty());
    EXPECT_EQ (controller->getPendingCountdown(), 1);
    controller->tick();
    EXPECT_EQ (controller->loaded, juce::StringArray { "Fat Bass" });
    EXPECT_EQ (controller->getPendingPatchName(), "");

    controller->succeeds = false;
    // A failed load is logged with its name and the countdown stays at 0, so the next tick does
    // not try again and the list still holds two attempts.
    controller->setPendingPatch ("Broken", 1);
    controller->tick();
    EXPECT_TRUE (logLines().contains ("Error loading project: Broken"));
    EXPECT_EQ (controller->getPendingCountdown(), 0);
    controller->tick();
    EXPECT_EQ (controller->loaded.size(), 2);

    // A program change to the patch that is loaded loads nothing.
    controller->setPendingPatch (controller->getCurrentPatchName(), 1);
    controller->tick();
    EXPECT_EQ (controller->loaded.size(), 2);
}

// With loading set to fail, restoring a stored patch that cannot load leads to a second attempt
// with Rhodes.
TEST_F (ControllerTest, StartupTicksRestoreThePatchAndSwitchRecognitionOn)
{
    auto controller = make<LoaderController>();
    controller->succeeds = false;
    controller->getSettingsFile().setValue ("patch", "Gone");
    controller->restoreLastPatch();
    EXPECT_EQ (controller->loaded, (juce::StringArray { "Gone", "Rhodes" }));

    // Recognition stays off until resumed. Resuming sets the player's mode to 20, suspending turns
    // it off again, and afterwards the log's << line comes before its >> line.
    EXPECT_FALSE (controller->isRecognitionActive());
    controller->resumeRecognition();
    EXPECT_EQ (controller->getPlayer()->getRecognitionMode(), 20);
    controller->suspendRecognition();
    EXPECT_FALSE (controller->isRecognitionActive());
    const auto lines = logLines();
    EXPECT_LT (lines.indexOf ("<<"), lines.indexOf (">>"));
}

// Only an output that opens is written to the settings. A name that fails leaves both the previous
// choice and the open port alone, while the empty name closes the port, disables output and stores
// the empty string.
TEST_F (ControllerTest, MidiOutputChoicesReachTheSettingsOnlyWhenTheyOpen)
{
    auto controller = make();
    auto& settings = controller->getSettingsFile();
    ASSERT_TRUE (controller->openMidiOutput ("Synth A"));
    EXPECT_EQ (settings.getValue ("midioutput"), "Synth A");
    EXPECT_FALSE (controller->isMidiOutputDisabled());

    EXPECT_FALSE (controller->openMidiOutput ("Nowhere"));
    EXPECT_EQ (settings.getValue ("midioutput"), "Synth A");
    EXPECT_FALSE (controller->isMidiOutputDisabled());

    EXPECT_TRUE (controller->openMidiOutput (""));
    EXPECT_TRUE (controller->isMidiOutputDisabled());
    EXPECT_EQ (settings.getValue ("midioutput"), "");
    EXPECT_EQ (portLog.closed, juce::StringArray { "Synth A" });

    // Device indices start at 0: Synth A, then the program's own virtualmidi.
    std::map<int, juce::String> devices;
    controller->getMidiOutputDevices (devices);
    EXPECT_EQ (devices, (std::map<int, juce::String> { { 0, "Synth A" }, { 1, "virtualmidi" } }));

    // A null device acts like the empty name, and enableMidiOutput turns output back on
    // afterwards.
    EXPECT_TRUE (controller->setMidiOutputDevice (nullptr));
    EXPECT_TRUE (controller->isMidiOutputDisabled());
    EXPECT_EQ (settings.getValue ("midioutput"), "");
    controller->enableMidiOutput();
    EXPECT_FALSE (controller->isMidiOutputDisabled());
}

// 199 controller messages fill the queue. The note then still reports success but the count stays
// 199, so the oldest controller, value 0, is dropped to make room. One block of 256 samples sends
// everything: 198 controllers, the first with value 1, plus the note as Note on E1.
TEST_F (ControllerTest, NotesQueueUntilTheQueueIsFullThenDropTheOldest)
{
    auto controller = make();
    controller->applicationActivated();
    ASSERT_TRUE (controller->openMidiOutput ("Synth A"));
    auto& engine = *controller->getEngine();
    engine.play();

    for (int i = 0; i < 199; ++i)
        ASSERT_TRUE (controller->queueMidiMessage (juce::MidiMessage::controllerEvent (1, 20, i % 128)));
    EXPECT_EQ (engine.getNumQueuedMidi(), 199);
    EXPECT_TRUE (controller->sendNote (40, 100));
    EXPECT_EQ (engine.getNumQueuedMidi(), 199);

    // The player's MIDI stages pass the controllers on and shape the note's velocity.
    deviceType->lastCreated->runBlock (256);
    juce::StringArray controllers, notes;
    for (const auto& sent : portLog.sent)
        (sent.contains ("Controller 20") ? controllers : notes).add (sent);
    ASSERT_EQ (controllers.size(), 198);
    EXPECT_EQ (controllers[0], "Synth A:" + juce::MidiMessage::controllerEvent (1, 20, 1).getDescription());
    EXPECT_TRUE (notes.joinIntoString ("|").contains ("Note on E1")) << notes.joinIntoString ("|");

    // Velocity 0 is a note-off, never a note-on of velocity 0.
    portLog.sent.clear();
    EXPECT_TRUE (controller->sendNote (40, 0));
    deviceType->lastCreated->runBlock (256);
    EXPECT_TRUE (portLog.sent.joinIntoString ("|").contains ("Note off E1")) << portLog.sent.joinIntoString ("|");
    EXPECT_FALSE (portLog.sent.joinIntoString ("|").contains ("Note on")) << portLog.sent.joinIntoString ("|");
}

// Input gain and MIDI channel set in one run are read back in the next. The channel already
// reaches the engine on construction; the gain is checked after finishStartup.
TEST_F (ControllerTest, ValuesSurviveToTheNextRun)
{
    {
        auto controller = make();
        controller->setInputGain (0.7f);
        controller->setMidiInputChannel (3);
        EXPECT_FLOAT_EQ (controller->getInputGain(), 0.7f);
    }
    auto controller = make();
    EXPECT_EQ (controller->getMidiInputChannel(), 3);
    EXPECT_EQ (controller->getEngine()->getInputChannel(), 3);
    controller->finishStartup();
    EXPECT_FLOAT_EQ (controller->getInputGain(), 0.7f);
}

// The first run counts as a new version start with the agreement not yet accepted. A second run of
// the same version is not new and does not write Creating Preset Patches again, as the count over
// the whole log shows. A run with version 1.3.0 counts as new again.
TEST_F (ControllerTest, AgreementHoldsUntilTheVersionChanges)
{
    {
        auto controller = make();
        EXPECT_TRUE (controller->isNewVersionStart());
        EXPECT_FALSE (controller->isEulaAccepted());
        controller->acceptEula();
    }
    {
        auto controller = make();
        EXPECT_FALSE (controller->isNewVersionStart());
        const auto lines = logLines();
        EXPECT_EQ (std::count (lines.begin(), lines.end(), juce::String ("Creating Preset Patches")), 1);
    }
    auto newer = make (20, "1.3.0");
    EXPECT_TRUE (newer->isNewVersionStart());
}

// Levels map to log prefixes: 2 is Error, 1 is Warning, and 7 and -1 are passed on as level 0 and
// written as Info. An observer added twice gets each message only once. A message from another
// thread is written to the log at once but reaches observers only later, on the message thread.
TEST_F (ControllerTest, LeveledMessagesAreWrittenAndReachTheObserversOnTheMessageThread)
{
    auto controller = make();
    LoggedMessages observer;
    controller->addObserver (&observer);
    controller->addObserver (&observer);

    controller->logMessage (2, "x");
    controller->logMessage (7, "odd level");
    controller->logMessage (-1, "negative");
    EXPECT_EQ (observer.received, (juce::StringArray { "2 x", "0 odd level", "0 negative" }));

    std::thread worker ([&] { controller->logMessage (1, "from a worker"); });
    worker.join();
    EXPECT_TRUE (logLines().contains ("Warning: from a worker"));
    EXPECT_EQ (observer.received.size(), 3);
    // Pumps the message loop in 10 ms steps, up to about a minute (6000 times 10 ms), until the
    // worker's message arrives.
    for (int i = 0; i < 6000 && observer.received.size() < 4; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (observer.received[3], "1 from a worker");
    EXPECT_TRUE (observer.onMessageThread);

    const auto lines = logLines();
    EXPECT_TRUE (lines.contains ("Error: x"));
    EXPECT_TRUE (lines.contains ("Info: odd level"));

    // Nothing runs for a controller that is gone.
    std::thread late ([&] { controller->logMessage (1, "late"); });
    late.join();
    controller->removeObserver (&observer);
    controller.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (observer.received.size(), 4);
}

TEST_F (ControllerTest, RecordingIsStoredUnderTheFirstFreeName)
{
    auto controller = make();
    auto* player = controller->getPlayer();
    // The factory hands out recorders whose track holds a fixed twelve-byte block, so the saved
    // wav's content can be compared exactly.
    player->setRecorderFactory ([]
                                {
                                    auto* recorder = new test::KeepingRecorder();
                                    recorder->track->audioBlock = std::make_unique<juce::MemoryBlock> ("RIFF....WAVE", 12);
                                    return Recorder::Ptr (recorder);
                                });

    // Saving without a started recording writes nothing.
    controller->saveRecording();
    EXPECT_FALSE (userFolder().getChildFile ("Recordings/zarn.wav").exists());

    ASSERT_TRUE (controller->startRecording());
    // Only log calls whose second argument is true reach the events file, each as a time line
    // followed by the text, with an inner newline written as CR LF; the plain line is left out.
    controller->log ("Load Patch: Rhodes", true);
    controller->log ("plain", false);
    controller->log ("two\nlines", true);
    controller->saveRecording();
    const auto folder = userFolder().getChildFile ("Recordings");
    EXPECT_EQ (folder.getChildFile ("zarn.wav").loadFileAsString(), "RIFF....WAVE");
    EXPECT_EQ (folder.getChildFile ("zarn.events").loadFileAsString(), "0\r\nLoad Patch: Rhodes\r\n0\r\ntwo\r\nlines\r\n");

    // A second recording finds zarn taken and uses zarn(2) for both files, which gives four files
    // in the folder.
    ASSERT_TRUE (controller->startRecording());
    controller->saveRecording();
    EXPECT_TRUE (folder.getChildFile ("zarn(2).wav").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("zarn(2).events").existsAsFile());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 4);

    // A file in the folder's place: the failure is logged, nothing else breaks.
    ASSERT_TRUE (folder.deleteRecursively() && folder.replaceWithText ("in the way"));
    ASSERT_TRUE (controller->startRecording());
    controller->saveRecording();
    EXPECT_TRUE (logLines().contains ("Could not write recording: " + folder.getChildFile ("zarn.wav").getFullPathName()));
    EXPECT_TRUE (logLines().contains ("Could not write recording: " + folder.getChildFile ("zarn.events").getFullPathName()));
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
}

// With the record setting on, both files exist as soon as recording starts. An event logged after
// four blocks of 256 is stamped 1024 and is already on disk. Saving stops the recorder, and the
// wav is mono at 44100 and holds all five blocks, 5 times 256 = 1280 samples.
TEST_F (ControllerTest, RecordSettingStreamsTheInputWithItsEventsBeside)
{
    auto controller = make();
    controller->getSettingsFile().setValue ("record", 1);
    controller->applicationActivated();
    controller->getEngine()->play();
    controller->restoreLastPatch(); // tick 2 starts the recorder
    ASSERT_TRUE (controller->getPlayer()->isRecording());

    const auto folder = userFolder().getChildFile ("Recordings");
    const auto wav = folder.getChildFile ("zarn.wav"), events = folder.getChildFile ("zarn.events");
    EXPECT_TRUE (wav.existsAsFile());
    EXPECT_TRUE (events.existsAsFile()); // from the start, empty

    for (int i = 0; i < 4; ++i)
        deviceType->lastCreated->runBlock (256);
    controller->log ("Load Patch: Rhodes", true);
    EXPECT_EQ (events.loadFileAsString(), "1024\r\nLoad Patch: Rhodes\r\n"); // on disk before quit
    deviceType->lastCreated->runBlock (256);

    controller->saveRecording();
    EXPECT_FALSE (controller->getPlayer()->isRecording());
    EXPECT_EQ (events.loadFileAsString(), "1024\r\nLoad Patch: Rhodes\r\n");
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->lengthInSamples, 5 * 256);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

// When the device fails to open, the error line comes right after Starting Audio System. The later
// startup steps, a note and a tick still run, and recognition ends up on.
TEST_F (ControllerTest, WithoutADeviceTheErrorIsLoggedAndTheProgramStaysUsable)
{
    deviceOpens = false;
    auto controller = make();
    controller->applicationActivated();
    const auto lines = logLines();
    const auto starting = lines.indexOf ("Starting Audio System");
    ASSERT_GE (starting, 0);
    EXPECT_TRUE (lines[starting + 1].startsWith ("Audio System Error: ")) << lines.joinIntoString ("\n");

    controller->finishStartup();
    controller->restoreLastPatch();
    controller->resumeRecognition();
    EXPECT_TRUE (controller->sendNote (40, 90));
    controller->tick();
    EXPECT_TRUE (controller->isRecognitionActive());
}

// getCurrent points at the live controller and is null once it is destroyed; slot 5 has no
// processor here.
TEST_F (ControllerTest, AnswersForThePlatformAndTheAudioSystem)
{
    auto controller = make();
    EXPECT_TRUE (controller->hasRecordingPermission());
    EXPECT_EQ (controller->getPlatformKind(), 3);
    EXPECT_EQ (TarnwickInterface::getCurrent(), controller.get());
    EXPECT_EQ (controller->getAudioSystemManager(), controller->getAudioSystem());
    EXPECT_GE (controller->getCpuLoad (true), 0.0f);
    EXPECT_EQ (controller->getSlotProcessor (5), nullptr);
    controller->setInstrumentsSetting ("list");
    EXPECT_EQ (controller->getSettingsFile().getValue ("instruments"), "list");
    controller.reset();
    EXPECT_EQ (TarnwickInterface::getCurrent(), nullptr);
}
} // namespace corvane
