/*
 * Tests the engine's logging, observer notifications, MIDI routing and data folders. The fixture
 * builds an engine on a temporary folder with a log callback and sets unity velocity gain. It
 * prepares the engine at 48000 Hz with 256-sample blocks and keeps player 0. block runs one block
 * of silence with the given MIDI and returns the MIDI out, checking that every message sits at
 * sample position 0. RecordingObserver instances attach to the engine, collect what
 * dispatchToObservers and the log deliver, and leave when destroyed.
 */
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/EngineStubs.h"
#include "Engine/FloodingWriter.h"
#include "Engine/RenderHarness.h"

#include <gtest/gtest.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the construction lines reach this callback. Later lines, such as the one from
        // prepareToPlay, go to observers, as the first test shows.
        engine = new VorlanEngine (folder.getFile(), [this] (const juce::String& line) { logLines.push_back (line.toStdString()); });
        engine->getPlayer (0)->setVelocityGain (1.0f); // velocities pass the velocity stage unchanged
        engine->prepareToPlay (48000, 256);
        player = engine->getPlayer (0);
        ASSERT_NE (player, nullptr);
        midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
    }

    void TearDown() override
    {
        // The observer is released while the engine still exists, so it can leave the engine
        // before the engine is destroyed.
        observer.reset();
        engine = nullptr;
    }

    /** One block of silence with the given MIDI; returns the MIDI out. */
    std::vector<juce::MidiMessage> block (const std::vector<juce::MidiMessage>& midi, int n = 256)
    {
        // Fresh buffers each call: mono in, stereo out of n samples.
        juce::AudioBuffer<float> in (1, n), out (2, n);
        in.clear();
        juce::MidiBuffer midiIn;
        for (const auto& m : midi)
            midiIn.addEvent (m, 17); // any in-block position; the engine moves it to 0
        engine->processTop (in, out, midiIn, &midiOut);
        std::vector<juce::MidiMessage> result;
        for (const auto event : midiOut)
        {
            EXPECT_EQ (event.samplePosition, 0);
            result.push_back (event.getMessage());
        }
        return result;
    }

    // Raw bytes must match exactly, so channel, type and values all count. The timestamp is not
    // part of the comparison.
    static bool contains (const std::vector<juce::MidiMessage>& list, const juce::MidiMessage& m)
    {
        for (const auto& x : list)
            if (x.getRawDataSize() == m.getRawDataSize() && std::memcmp (x.getRawData(), m.getRawData(), (size_t) m.getRawDataSize()) == 0)
                return true;
        return false;
    }

    juce::TemporaryFile folder;
    std::vector<std::string> logLines;
    VorlanEngine::Ptr engine;
    VorlanPlayer* player = nullptr;
    std::unique_ptr<RecordingObserver> observer;
    juce::MidiBuffer midiOut;
};
} // namespace

TEST_F (EngineTest, ConstructionAndPrepareLogLines)
{
    const std::vector<std::string> expected { "Initializing platform", "Platform initialized", "Initializing audio formats",
                                              "Initializing plugin formats", "VorlanEngine is ready" };
    EXPECT_EQ (logLines, expected);

    observer = std::make_unique<RecordingObserver> (*engine);
    engine->prepareToPlay (44100, 256);
    // The prepare line arrives prefixed with level 0 and carries the new rate and block size.
    EXPECT_EQ (observer->logs, (std::vector<std::string> { "0 VorlanEngine processing 44100 256" }));
    EXPECT_EQ (engine->getSampleRate(), 44100);
    EXPECT_EQ (engine->getBlockSize(), 256);
}

TEST_F (EngineTest, ShutdownLinesGoToObservers)
{
    observer = std::make_unique<RecordingObserver> (*engine);
    engine->play();
    // Releasing the last reference shuts the engine down. Because play () ran first, shutdown also
    // emits the stop notifications.
    engine = nullptr;
    const std::vector<std::string> expected { "0 Shutting down VORLAN Engine", "0 Stopping engine...", "0 Engine stopped",
                                              "0 Destroying Plugin Managers" };
    EXPECT_EQ (observer->logs, expected);
    EXPECT_EQ (observer->calls, (std::vector<std::string> { "starting", "started", "stopping", "stopped" }));
    EXPECT_EQ (observer->engine, nullptr); // its destructor must not reach the dead engine
}

TEST_F (EngineTest, MismatchedBlockIsIgnored)
{
    auto recogniser = juce::ReferenceCountedObjectPtr<StubRecogniser> (new StubRecogniser());
    player->setRecogniserFactory ([&] (int, int, const Tuning&, int) { return recogniser; });
    player->setRecognitionMode (20);

    // The output has 128 samples against 256 in. processTop returns 0 and leaves out untouched, so
    // 0.7 stays. The recogniser is not called and no MIDI goes out.
    juce::AudioBuffer<float> in (1, 256), out (2, 128);
    in.clear();
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (out.getWritePointer (ch), 0.7f, 128);
    juce::MidiBuffer midiIn;
    midiIn.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);

    EXPECT_EQ (engine->processTop (in, out, midiIn, &midiOut), 0);
    EXPECT_EQ (out.getSample (0, 0), 0.7f);
    EXPECT_EQ (out.getSample (1, 127), 0.7f);
    EXPECT_EQ (recogniser->calls, 0);
    EXPECT_TRUE (midiOut.isEmpty());

    juce::AudioBuffer<float> matching (2, 256);
    EXPECT_EQ (engine->processTop (in, matching, midiIn, &midiOut), 0); // the media position, always 0
    EXPECT_EQ (recogniser->calls, 1);
}

TEST_F (EngineTest, InputChannelFilter)
{
    const auto on3 = juce::MidiMessage::noteOn (3, 50, (juce::uint8) 90);
    const auto on4 = juce::MidiMessage::noteOn (4, 52, (juce::uint8) 90);
    const auto clock = juce::MidiMessage::midiClock();
    const auto cc3 = juce::MidiMessage::controllerEvent (3, 7, 100);

    struct Case
    {
        int channel;
        bool on3Passes, on4Passes, clockPasses, cc3Passes;
    };
    // Channel 3 passes its own note and controller and blocks channel 4 and the clock. Channel 0
    // passes everything. Channel 4 passes only its note, so a message without a channel, such as
    // the clock, passes only when the channel is 0.
    for (const auto& c : { Case { 3, true, false, false, true }, Case { 0, true, true, true, true }, Case { 4, false, true, false, false } })
    {
        SCOPED_TRACE (c.channel);
        engine->setInputChannel (c.channel);
        const auto out = block ({ on3, on4, clock, cc3 });
        EXPECT_EQ (contains (out, on3), c.on3Passes);
        EXPECT_EQ (contains (out, on4), c.on4Passes);
        EXPECT_EQ (contains (out, clock), c.clockPasses);
        EXPECT_EQ (contains (out, cc3), c.cc3Passes);
        block ({ juce::MidiMessage::allNotesOff (3) }); // keeps nothing held between cases
        engine->allNotesOff();
        block ({});
    }
}

TEST_F (EngineTest, InterfaceMidiIsMergedAfterTheFilter)
{
    engine->setInputChannel (3);
    const auto keyboard = juce::MidiMessage::noteOn (4, 60, (juce::uint8) 80);
    // Queued interface MIDI skips the channel filter: this channel 4 note goes out, while the
    // device's channel 4 note in the same block is dropped.
    engine->queueMidi (keyboard);
    EXPECT_EQ (engine->getNumQueuedMidi(), 1);
    const auto out = block ({ juce::MidiMessage::noteOn (4, 62, (juce::uint8) 80) });
    EXPECT_TRUE (contains (out, keyboard));
    EXPECT_FALSE (contains (out, juce::MidiMessage::noteOn (4, 62, (juce::uint8) 80)));
    // The block drains the whole queue.
    EXPECT_EQ (engine->getNumQueuedMidi(), 0);
}

TEST_F (EngineTest, InterfaceQueueDropsTheOldest)
{
    // 250 distinct controller messages; the queue holds 199, so the first 51 go.
    for (int i = 0; i < 250; ++i)
        engine->queueMidi (juce::MidiMessage::controllerEvent (1, 20 + i / 128, i % 128));
    // Controller numbers run 20 for i = 0 to 127 and 21 for i = 128 to 249.
    const auto out = block ({});
    ASSERT_EQ (out.size(), 199u);
    for (int k = 0; k < 199; ++k)
    {
        // Example: k = 0 is i = 51, controller 20 value 51. k = 198 is i = 249, controller 21
        // value 121.
        const int i = 51 + k;
        EXPECT_EQ (out[(size_t) k].getControllerNumber(), 20 + i / 128) << k;
        EXPECT_EQ (out[(size_t) k].getControllerValue(), i % 128) << k;
    }
}

TEST_F (EngineTest, AWriterThatKeepsQueueingCannotHoldTheBlock)
{
    // Pushes cheaper than the block's takes, from a full queue on.
    const auto message = juce::MidiMessage::controllerEvent (1, 7, 100);
    // The writer calls queueMidi over and over from its own thread until stop.
    FloodingWriter writer ([this, &message] (int) { engine->queueMidi (message); });
    // Waiting for a half-full queue makes the block start while the writer is pushing.
    while (engine->getNumQueuedMidi() < QueueCapacities::engineMidi / 2)
        std::this_thread::yield();
    const auto out = block ({});
    writer.stop();
    EXPECT_FALSE (writer.hasRunOut()) << "the block waited for the writer to pause";
    EXPECT_GE (out.size(), 1u);
    // The block took a bounded batch, between one message and the queue's capacity.
    EXPECT_LE (out.size(), (size_t) QueueCapacities::engineMidi);
}

TEST_F (EngineTest, SustainFollowsController64)
{
    EXPECT_FALSE (engine->isSustainDown());
    // The threshold is 64: a value of 64 presses the pedal, 63 releases it.
    block ({ juce::MidiMessage::controllerEvent (2, 64, 64) });
    EXPECT_TRUE (engine->isSustainDown());
    block ({ juce::MidiMessage::controllerEvent (2, 64, 63) });
    EXPECT_FALSE (engine->isSustainDown());

    // The toggle queues the opposite of the current state.
    engine->toggleSustain();
    // From a released pedal, the toggle queues controller 64 with value 127 on channel 1. The
    // sustain state follows once the block has run.
    auto out = block ({});
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].isControllerOfType (64));
    EXPECT_EQ (out[0].getControllerValue(), 127);
    EXPECT_EQ (out[0].getChannel(), 1);
    EXPECT_TRUE (engine->isSustainDown());
    engine->toggleSustain();
    out = block ({});
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].getControllerValue(), 0);
    EXPECT_FALSE (engine->isSustainDown());
}

TEST_F (EngineTest, OnlyTheLastNotificationIsDelivered)
{
    observer = std::make_unique<RecordingObserver> (*engine);
    VorlanEngineObserver::PostedMessage first (new Track()), second (new Track());
    // A second post before dispatch replaces the first. Only the last is delivered, and a further
    // dispatch delivers nothing.
    engine->postMessage (first);
    engine->postMessage (second);
    engine->dispatchToObservers();
    ASSERT_EQ (observer->posted.size(), 1u);
    EXPECT_EQ (observer->posted[0], second);
    engine->dispatchToObservers();
    EXPECT_EQ (observer->posted.size(), 1u);
}

TEST_F (EngineTest, PlayAndStopNotifyOnce)
{
    observer = std::make_unique<RecordingObserver> (*engine);
    // stop before play returns false, and a second play or stop returns false too, so each
    // notification is sent once.
    EXPECT_FALSE (engine->stop());
    EXPECT_TRUE (engine->play());
    EXPECT_FALSE (engine->play());
    EXPECT_TRUE (engine->isRunning());
    EXPECT_TRUE (engine->stop());
    EXPECT_FALSE (engine->stop());
    EXPECT_EQ (observer->calls, (std::vector<std::string> { "starting", "started", "stopping", "stopped" }));
    EXPECT_TRUE (engine->getClock().isPaused());
}

TEST_F (EngineTest, DispatchDeliversMidiFrameAndValues)
{
    observer = std::make_unique<RecordingObserver> (*engine);
    RecordingObserver mediaOnly (*engine);
    // With player events turned off, this observer receives no MIDI, frames or values below.
    mediaOnly.wantsPlayerEvents = false;

    block ({ juce::MidiMessage::noteOn (5, 45, (juce::uint8) 99), juce::MidiMessage::controllerEvent (5, 1, 33) });
    engine->dispatchToObservers();

    ASSERT_EQ (observer->midi.size(), 1u); // only the frame's own messages go up, not its notes
    EXPECT_TRUE (observer->midi[0].isControllerOfType (1));
    ASSERT_EQ (observer->frames.size(), 1u);
    ASSERT_EQ (observer->frames[0].size(), 1u);
    // Channel 5, note 45 and velocity 99 match the note on unchanged, because SetUp set unity
    // velocity gain.
    EXPECT_EQ (observer->frames[0][0], (std::array<int, 4> { 5, 45, 99, 1 }));
    ASSERT_EQ (observer->values.size(), 1u);
    EXPECT_EQ (observer->values[0], (std::array<juce::int64, 3> { 0, 0, 0 }));

    // The frame goes up at every dispatch, new block or not.
    engine->dispatchToObservers();
    EXPECT_EQ (observer->frames.size(), 2u);

    EXPECT_TRUE (mediaOnly.midi.empty());
    EXPECT_TRUE (mediaOnly.frames.empty());
    EXPECT_TRUE (mediaOnly.values.empty());
}

TEST_F (EngineTest, ObserverLeavesOnDestruction)
{
    auto temporary = std::make_unique<RecordingObserver> (*engine);
    observer = std::make_unique<RecordingObserver> (*engine);
    // Once the temporary observer is gone, the log reaches only the remaining one.
    temporary.reset();
    engine->log (1, "still safe");
    EXPECT_EQ (observer->logs, (std::vector<std::string> { "1 still safe" }));
}

TEST_F (EngineTest, DataFolders)
{
    observer = std::make_unique<RecordingObserver> (*engine);
    const auto root = folder.getFile();
    // The temporary file only names a path; the test creates the directory itself.
    ASSERT_TRUE (root.createDirectory().wasOk());
    EXPECT_EQ (engine->getDataFolderRoot(), root);

    // Missing: created. Existing: returned as it is.
    const auto made = engine->getDataFolder ("Recordings");
    EXPECT_EQ (made, root.getChildFile ("Recordings"));
    EXPECT_TRUE (made.isDirectory());
    EXPECT_EQ (engine->getDataFolder ("Recordings"), made);
    // Creating a folder or finding an existing one logs nothing.
    EXPECT_TRUE (observer->logs.empty());

    // A file of that name is not a folder.
    ASSERT_TRUE (root.getChildFile ("notes.txt").replaceWithText ("x"));
    // Failure returns an empty juce::File and logs the failed creation.
    EXPECT_EQ (engine->getDataFolder ("notes.txt"), juce::File());

    // Only one plain path component.
    for (const char* bad : { "", "..", ".", "a/b", "/tmp", "..\\up" })
        EXPECT_EQ (engine->getDataFolder (bad), juce::File()) << bad;
    // Rejected names create nothing, not even the first component of "a/b".
    EXPECT_FALSE (root.getChildFile ("a").exists());

    // One line for notes.txt plus one for each of the six rejected names.
    ASSERT_EQ (observer->logs.size(), 7u);
    EXPECT_EQ (observer->logs[0], "2 Could not create directory: " + root.getChildFile ("notes.txt").getFullPathName().toStdString());
    // Removes the directory tree the test created.
    root.deleteRecursively();
}
} // namespace corvane
