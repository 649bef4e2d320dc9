/*
 * Tests MIDI machines placed in the machine slots of player 0 of a neutral engine. Notes enter as
 * timed MIDI over rendered silent blocks, and the MIDI that comes out is checked. ProbeMachine
 * records, per block, what it saw of one pitch, and BendingRecogniser feeds the chain a bent note.
 * The fixture can render a number of blocks and count allocations over a warm-up pass and a
 * measured pass. It can also render 200 blocks while a second thread keeps changing machine
 * settings. A fixture that stops early simply ends that test.
 */
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Player/VorlanFrame.h"
// The harness needs the frame before it.
#include "Engine/RenderHarness.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Music/Tuning.h"
#include "MidiProcessors/ArpeggiatorProcessor.h"
#include "MidiProcessors/BassMidiProcessor.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Support/AllocationCounter.h"
#include "MidiProcessors/NeutralEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

namespace corvane
{
using namespace corvane::test;

namespace
{
// One block is 256 samples at 44100 Hz; event positions divided by blockSize give block indices.
constexpr int rate = 44100;
constexpr int blockSize = 256;

/** A MIDI machine that passes its frame on unchanged and remembers, per
    block, what it saw of one pitch. */
class ProbeMachine : public MidiProcessor
{
public:
    struct Seen
    {
        // frames of -1 marks a block in which the watched pitch was absent.
        int frames = -1; // -1: the pitch was not in the frame
        float pitch = 0.0f, amplitude = 0.0f;
    };

    explicit ProbeMachine (int pitchToWatch) : watched (pitchToWatch) {}

    // Copying the frame to output leaves the chain unchanged downstream. The watched pitch is
    // looked up on channel 0 of the frame.
    void process (juce::AudioBuffer<float>&, VorlanFrame& frame) override
    {
        output = frame;
        Seen s;
        if (const auto* note = frame.findNote (0, watched))
            s = { note->frames, note->currentPitch(), note->currentAmplitude() };
        // One entry is added per process call, so the size of seen counts the blocks the machine
        // ran.
        seen.push_back (s);
    }

    int watched;
    std::vector<Seen> seen;
};

/** Reports the same bent note every block, so that the chain carries bends. */
class BendingRecogniser : public RecognitionProcessor
{
public:
    // Each block reports only channel 1, pitch 45, amplitude 90, with frames counting 1, 2, 3 and
    // so on. Its pitch cycles through 45.1, 45.2, 45.3, 45.4 and 45.0, so a new bend arrives every
    // block.
    bool process (const float*, int, int, VorlanFrame& out) override
    {
        out.clearNotes();
        if (out.addNote (1, 45, 90.0f, false))
        {
            auto& note = out.notes.back();
            note.frames = ++age;
            note.pitchHistory.write (45.0f + 0.1f * (float) (age % 5));
        }
        out.summary.durationMs = 5.8;
        return true;
    }
    // Fixed answers.
    float getPitchLevel (int) override { return 0.0f; }
    float getLevel() override { return 0.0f; }
    void setSensitivity (float) override {}
    float getConfidence() override { return 0.0f; }

    int age = 0;
};

class MachinesInPlayer : public ::testing::Test
{
protected:
    // Stops the test if the engine has no player 0.
    void SetUp() override
    {
        engine = makeNeutralEngine (rate, blockSize);
        player = engine->getPlayer (0);
        ASSERT_NE (player, nullptr);
    }

    // Renders count blocks of mono silence with the given MIDI in fixed-size blocks and returns
    // the MIDI the engine produced.
    std::vector<TimedMidi> blocks (int count, std::vector<TimedMidi> midi = {})
    {
        juce::AudioBuffer<float> silence (1, count * blockSize);
        silence.clear();
        return render (*engine, silence, midi, rate, BlockPolicy::fixed (blockSize), 2, false).midi;
    }

    /** Blocks of silence with the MIDI that fill (buffer, block index) gives:
        warm-up blocks first, then the same again with the allocation counter
        armed around each block alone. Returns the allocations counted. */
    std::size_t allocationsInSteadyState (const std::function<void (juce::MidiBuffer&, int)>& fill, int count = 200)
    {
        // Both buffers are sized before the passes so their growth is never counted.
        juce::AudioBuffer<float> in (1, blockSize), out (2, blockSize);
        in.clear();
        juce::MidiBuffer blockIn, blockOut;
        blockIn.ensureSize (1024);
        blockOut.ensureSize (VorlanFrame::midiCapacityBytes);
        std::size_t allocations = 0;
        // Pass 0 warms up; pass 1 repeats the same block indices with the counter armed.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int b = 0; b < count; ++b)
            {
                blockIn.clear();
                fill (blockIn, b);
                if (pass == 0)
                {
                    engine->processTop (in, out, blockIn, &blockOut);
                    continue;
                }
                // The counter covers processTop only, not the clearing and filling of the input.
                AllocationCounter counter;
                engine->processTop (in, out, blockIn, &blockOut);
                allocations += counter.allocations();
            }
        }
        return allocations;
    }

    /** Runs 200 blocks of notes from firstPitch up and pedal changes while
        another thread calls edit (step) in a loop, as an editor would. */
    void runWhileEditing (const std::function<void (int)>& edit, int firstPitch)
    {
        std::atomic<bool> done { false };
        // Keeps editing until the rendering is done, yielding between steps so the two threads
        // interleave.
        std::thread editor ([&] {
            for (int i = 0; ! done.load(); ++i)
            {
                edit (i);
                std::this_thread::yield();
            }
        });

        // Each block starts with a note-on, stepping through nine pitches from firstPitch, and
        // flips the sustain pedal, controller 64, down or up. No note-offs are sent.
        std::vector<TimedMidi> midi;
        for (int b = 0; b < 200; ++b)
        {
            midi.push_back ({ b * blockSize, juce::MidiMessage::noteOn (1, firstPitch + b % 9, (juce::uint8) 100) });
            midi.push_back ({ b * blockSize, juce::MidiMessage::controllerEvent (1, 64, b % 2 == 0 ? 127 : 0) });
        }
        blocks (200, midi);
        // The thread is joined before done and the captured edit go out of scope.
        done = true;
        editor.join();
    }

    static int noteOnsOf (const std::vector<TimedMidi>& midi, int pitch)
    {
        int count = 0;
        for (const auto& e : midi)
            count += e.message.isNoteOn() && e.message.getNoteNumber() == pitch ? 1 : 0;
        return count;
    }

    VorlanEngine::Ptr engine;
    VorlanPlayer* player = nullptr;
};
} // namespace

// A one-octave transposer turns 40 into 52, which the probe in the next slot watches.
TEST_F (MachinesInPlayer, AddedNoteReachesTheNextMachineAsNewThenAgesAndLeavesOnce)
{
    juce::ReferenceCountedObjectPtr<TransposeMidiProcessor> transposer (new TransposeMidiProcessor());
    transposer->setOctaves (1);
    juce::ReferenceCountedObjectPtr<ProbeMachine> probe (new ProbeMachine (52));
    player->getSlot (midiMachine1Slot).setProcessor (transposer.get(), 0);
    player->getSlot (midiMachine2Slot).setProcessor (probe.get(), 0);

    const auto midi = blocks (3, { { 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90) } });
    ASSERT_EQ (probe->seen.size(), 3u);
    // The added note arrives with frames 1 and gains one each block.
    EXPECT_EQ (probe->seen[0].frames, 1);
    EXPECT_EQ (probe->seen[1].frames, 2);
    EXPECT_EQ (probe->seen[2].frames, 3);
    EXPECT_FLOAT_EQ (probe->seen[0].amplitude, 90.0f);
    // Only the transposed pitch is sent out, once.
    EXPECT_EQ (noteOnsOf (midi, 52), 1);
    EXPECT_EQ (noteOnsOf (midi, 40), 0);
}

TEST_F (MachinesInPlayer, SustainedNoteKeepsPitchAndLevelAndAgesByOnePerBlock)
{
    juce::ReferenceCountedObjectPtr<SustainMidiProcessor> sustain (new SustainMidiProcessor());
    juce::ReferenceCountedObjectPtr<ProbeMachine> probe (new ProbeMachine (40));
    player->getSlot (midiMachine1Slot).setProcessor (sustain.get(), 0);
    player->getSlot (midiMachine2Slot).setProcessor (probe.get(), 0);

    // The pedal arrives through the interface's queue, as the editor's pedal click sends it.
    engine->queueMidi (juce::MidiMessage::controllerEvent (1, 64, 127));
    // The pedal is queued before this block, so it is down when the note arrives.
    blocks (1, { { 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 80) } });
    EXPECT_TRUE (sustain->isPedalDown());
    // The note is released in the next block, but the pedal holds it.
    blocks (4, { { 0, juce::MidiMessage::noteOff (1, 40) } });

    ASSERT_EQ (probe->seen.size(), 5u);
    // Under the pedal the note keeps pitch 40 and amplitude 80 and ages 1 to 5.
    for (size_t i = 0; i < probe->seen.size(); ++i)
    {
        EXPECT_EQ (probe->seen[i].frames, (int) i + 1) << i;
        EXPECT_FLOAT_EQ (probe->seen[i].pitch, 40.0f) << i;
        EXPECT_FLOAT_EQ (probe->seen[i].amplitude, 80.0f) << i;
    }

    engine->queueMidi (juce::MidiMessage::controllerEvent (1, 64, 0));
    const auto midi = blocks (1);
    EXPECT_FALSE (sustain->isPedalDown());
    // Lifting the pedal sends exactly one message, the held note's note-off.
    ASSERT_EQ (midi.size(), 1u);
    EXPECT_TRUE (midi[0].message.isNoteOff());
}

TEST_F (MachinesInPlayer, SteadyStateAllocatesNothing)
{
    // The factory always returns the same recogniser, so its age keeps counting across calls.
    juce::ReferenceCountedObjectPtr<BendingRecogniser> recogniser (new BendingRecogniser());
    player->setRecogniserFactory ([recogniser] (int, int, const Tuning&, int) { return recogniser; });
    player->setRecognitionMode (20);
    player->setPitchBends (1, 2);

    juce::ReferenceCountedObjectPtr<TransposeMidiProcessor> transposer (new TransposeMidiProcessor());
    // The controller parameter is 20/127, and the fill below toggles controller 20 every block.
    transposer->setParameter (TransposeMidiProcessor::octavesParameter, 0.75f);
    transposer->setParameter (TransposeMidiProcessor::controllerParameter, 20.0f / 127.0f);
    transposer->setParameter (TransposeMidiProcessor::retriggerParameter, 1.0f);
    juce::ReferenceCountedObjectPtr<SustainMidiProcessor> sustain (new SustainMidiProcessor());
    player->getSlot (midiMachine1Slot).setProcessor (transposer.get(), 0);
    player->getSlot (midiMachine2Slot).setProcessor (sustain.get(), 0);

    // Notes, both pedals going up and down, a passing controller, on every block.
    const auto allocations = allocationsInSteadyState ([] (juce::MidiBuffer& midi, int b) {
        // Each note-off is for the pitch three steps ahead of the note-on in the seven-pitch
        // cycle, which was played four blocks earlier.
        midi.addEvent (juce::MidiMessage::noteOn (1, 50 + b % 7, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 50 + (b + 3) % 7), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, b % 2 == 0 ? 127 : 0), 0);
        // The sustain pedal goes down every third block and up in between.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, b % 3 == 0 ? 127 : 0), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, b), 0);
    });
    EXPECT_EQ (allocations, 0u);
}

// Nothing is expected: the test passes when rendering and these calls from another thread run
// together to the end.
TEST_F (MachinesInPlayer, EditorsAndParametersMayChangeWhileBlocksRun)
{
    juce::ReferenceCountedObjectPtr<TransposeMidiProcessor> transposer (new TransposeMidiProcessor());
    juce::ReferenceCountedObjectPtr<SustainMidiProcessor> sustain (new SustainMidiProcessor());
    player->getSlot (midiMachine1Slot).setProcessor (transposer.get(), 0);
    player->getSlot (midiMachine2Slot).setProcessor (sustain.get(), 0);

    juce::MemoryBlock state;
    runWhileEditing (
        [&] (int i) {
            transposer->setParameter (i % 5, (float) (i % 11) / 10.0f);
            transposer->setOctaves (i % 3 - 1);
            transposer->setController (i % 2 == 0 ? 64 : 0);
            sustain->setSustainType (i % 4);
            sustain->setParameter (1, 0.5f);
            // Cleared so each round trip carries only the latest state.
            state.reset();
            sustain->getStateInformation (state);
            sustain->setStateInformation (state.getData(), (int) state.getSize());
            (void) transposer->isControllerDown();
            (void) sustain->isPedalDown();
        },
        40);
}

TEST_F (MachinesInPlayer, BasslineSendsOnlyTheBassNoteAndAnnouncesItsRange)
{
    // Each kind is given with its lowest note and the range top the player must announce.
    for (const auto& [kind, low, high] : { std::tuple { ProductKinds::bass, 28, 38 }, std::tuple { ProductKinds::guitar, 38, 48 } })
    {
        SCOPED_TRACE (kind);
        // The low note and 55 arrive together; only the low one may be sent.
        player->getSlot (midiMachine1Slot).setProcessor (new BasslineMidiProcessor (kind), 0);
        const auto midi = blocks (2, { { 0, juce::MidiMessage::noteOn (1, low, (juce::uint8) 90) },
                                       { 0, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90) } });
        EXPECT_EQ (noteOnsOf (midi, low), 1);
        EXPECT_EQ (noteOnsOf (midi, 55), 0);

        VorlanFrame recognition;
        // Exactly one note list is copied, holding the announced bass range.
        ASSERT_EQ (player->tryCopyNoteList (recognition), 1);
        EXPECT_EQ (recognition.bassLow, low);
        EXPECT_EQ (recognition.bassHigh, high);
        // Both notes are released so the next kind starts with nothing held.
        blocks (1, { { 0, juce::MidiMessage::noteOff (1, low) }, { 0, juce::MidiMessage::noteOff (1, 55) } });
    }
}

TEST_F (MachinesInPlayer, BassOnlyHoldsItsNoteAfterTheRelease)
{
    player->getSlot (midiMachine1Slot).setProcessor (new BassMidiProcessor (ProductKinds::bass), 0);
    const auto started = blocks (1, { { 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 50) } });
    EXPECT_EQ (noteOnsOf (started, 40), 1);
    // After the release, three blocks pass with no MIDI at all: the machine keeps its note
    // sounding.
    const auto released = blocks (3, { { 0, juce::MidiMessage::noteOff (1, 40) } });
    EXPECT_TRUE (released.empty());
}

TEST_F (MachinesInPlayer, ArpeggiatorTonesLeaveOnTheirStepBlocks)
{
    juce::ReferenceCountedObjectPtr<ArpeggiatorProcessor> arp (new ArpeggiatorProcessor());
    // With the master clock set to 0, steps fall about 21.5 blocks apart, so onsets come at blocks
    // 0, 22, 43 and 65.
    arp->setParameter (ArpeggiatorProcessor::masterClockParameter, 0.0f);
    player->getSlot (midiMachine1Slot).setProcessor (arp.get(), 0);

    const auto midi = blocks (70, { { 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90) } });
    std::vector<std::pair<juce::int64, int>> onsets;
    for (const auto& e : midi)
        if (e.message.isNoteOn())
            onsets.emplace_back (e.position / blockSize, e.message.getNoteNumber());
    const std::vector<std::pair<juce::int64, int>> expected { { 0, 64 }, { 22, 67 }, { 43, 71 }, { 65, 76 } };
    EXPECT_EQ (onsets, expected);
}

TEST_F (MachinesInPlayer, BassAndArpeggiatorMachinesAllocateNothingInSteadyState)
{
    juce::ReferenceCountedObjectPtr<BasslineMidiProcessor> bassline (new BasslineMidiProcessor (ProductKinds::bass));
    // With onlyBass off, every note passes on to the arpeggiator and the bass machine.
    bassline->setParameter (BasslineMidiProcessor::onlyBassParameter, 0.0f);
    player->getSlot (midiMachine1Slot).setProcessor (bassline.get(), 0);
    player->getSlot (midiMachine2Slot).setProcessor (new ArpeggiatorProcessor(), 0);
    player->getSlot (midiMachine3Slot).setProcessor (new BassMidiProcessor (ProductKinds::bass), 0);

    const auto allocations = allocationsInSteadyState ([] (juce::MidiBuffer& midi, int b) {
        // Velocities vary from 60 to 99, and each note-off trails its note-on by six places in a
        // twelve-pitch cycle starting at 28.
        midi.addEvent (juce::MidiMessage::noteOn (1, 28 + b % 12, (juce::uint8) (60 + b % 40)), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 28 + (b + 6) % 12), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, b % 3 == 0 ? 127 : 0), 0);
    });
    EXPECT_EQ (allocations, 0u);
}

TEST_F (MachinesInPlayer, BassAndArpeggiatorSettingsMayChangeWhileBlocksRun)
{
    juce::ReferenceCountedObjectPtr<BasslineMidiProcessor> bassline (new BasslineMidiProcessor (ProductKinds::bass));
    juce::ReferenceCountedObjectPtr<ArpeggiatorProcessor> arp (new ArpeggiatorProcessor());
    juce::ReferenceCountedObjectPtr<BassMidiProcessor> bassOnly (new BassMidiProcessor (ProductKinds::bass));
    player->getSlot (midiMachine1Slot).setProcessor (bassline.get(), 0);
    player->getSlot (midiMachine2Slot).setProcessor (arp.get(), 0);
    player->getSlot (midiMachine3Slot).setProcessor (bassOnly.get(), 0);

    runWhileEditing (
        [&] (int i) {
            bassline->setParameter (i % 7, (float) (i % 5) / 4.0f);
            bassline->setOnlyBass (i % 2 == 0);
            bassline->setAutoBass (i % 3 != 0);
            // A reset is requested on every eleventh step.
            if (i % 11 == 0)
                bassline->requestReset();
            (void) bassline->isPedalDown();
            arp->setParameter (i % 6, (float) (i % 9) / 8.0f);
            // Modes cycle from 0 to 8.
            arp->setMode (i % 9);
            bassOnly->setParameter (i % 2, (float) (i % 4) / 3.0f);
        },
        28);
}
} // namespace corvane
