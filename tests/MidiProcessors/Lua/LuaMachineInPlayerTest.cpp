/*
 * Checks that Lua MIDI-machine scripts turn played MIDI into the expected note output when they
 * sit in a player inside a neutral engine. It also checks that a machine's block processing stops
 * allocating once warmed up, and that it keeps working while another thread edits and reads it.
 * The fixture builds the engine and takes player 0 in SetUp. install then loads a fixture script
 * into the first MIDI-machine slot, and play renders silence carrying the given messages and sorts
 * the output note lines by block. The two plain tests skip the player and drive a rig's machine
 * directly with a hand-built VorlanFrame.
 */
#include "MidiProcessors/Lua/ScriptRig.h"

#include "Engine/Player/VorlanFrame.h"
// The harness needs the frame before it.
#include "Engine/RenderHarness.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Support/AllocationCounter.h"
#include "MidiProcessors/NeutralEngine.h"
#include "Engine/MidiText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace corvane
{
using namespace corvane::test;

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 256;

// Folder of fixture scripts, set at build time by CORVANE_LUA_FIXTURES; install looks up
// "<name>.lua" in it and also passes it as the script folder.
const juce::File fixtures (CORVANE_LUA_FIXTURES);

/** A factory-style script in the first MIDI-machine slot of a player. */
class LuaMachineInPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = makeNeutralEngine (rate, blockSize);
        player = engine->getPlayer (0);
        ASSERT_NE (player, nullptr);
    }

    // Throws with the script name and load error, so a missing or broken fixture stops the test
    // instead of installing null. The slot gets only a raw pointer, and the machine member owns
    // the processor for as long as the engine may call it.
    LuaMidiProcessor& install (const juce::String& scriptName)
    {
        juce::String error;
        machine = LuaMidiProcessor::createFromFile (fixtures.getChildFile (scriptName + ".lua"), fixtures, error);
        if (machine == nullptr)
            throw std::runtime_error ((scriptName + ": " + error).toStdString());
        player->getSlot (midiMachine1Slot).setProcessor (machine.get(), 0);
        return *machine;
    }

    /** One block per entry of played (its messages at the block's start); the
        note lines each block sent. */
    std::vector<Lines> play (const std::vector<std::vector<juce::MidiMessage>>& played)
    {
        // Each block's messages go at that block's first sample: block 2 starts at 2 × 256 = 512.
        std::vector<TimedMidi> midi;
        for (size_t b = 0; b < played.size(); ++b)
            for (const auto& m : played[b])
                midi.push_back ({ (int) b * blockSize, m });
        // A silent mono buffer of played.size() × 256 samples, so the render covers exactly one
        // block per entry of played.
        juce::AudioBuffer<float> silence (1, (int) played.size() * blockSize);
        silence.clear();
        const auto result = render (*engine, silence, midi, rate, BlockPolicy::fixed (blockSize), 2, false);

        std::vector<Lines> blocks (played.size());
        for (const auto& event : result.midi)
        {
            const auto& m = event.message;
            std::string line;
            // Only note-ons and note-offs become lines, as "on channel pitch velocity" and "off
            // channel pitch"; isNoteOff (true) also counts a note-on with velocity zero as an off.
            // Every other event is dropped.
            if (m.isNoteOn())
                line = "on " + std::to_string (m.getChannel()) + " " + std::to_string (m.getNoteNumber()) + " " + std::to_string ((int) m.getVelocity());
            else if (m.isNoteOff (true))
                line = "off " + std::to_string (m.getChannel()) + " " + std::to_string (m.getNoteNumber());
            else
                continue;
            // Each line is sorted into the block its sample position falls in: position 300 / 256
            // = block 1.
            blocks[(size_t) (event.position / blockSize)].push_back (line);
        }
        return blocks;
    }

    // Both helpers play on channel 1, so every expected line of the script tests starts with that
    // channel unless a script moves the note.
    static juce::MidiMessage on (int pitch, int velocity = 100) { return juce::MidiMessage::noteOn (1, pitch, (juce::uint8) velocity); }
    static juce::MidiMessage off (int pitch) { return juce::MidiMessage::noteOff (1, pitch); }

    VorlanEngine::Ptr engine;
    VorlanPlayer* player = nullptr;
    LuaMidiProcessor::Ptr machine;
};
} // namespace

TEST_F (LuaMachineInPlayer, AddBassNoteAddsTheOctaveBelowAtHalfVelocity)
{
    auto& m = install ("Add Bass Note");
    EXPECT_EQ (m.getDescriptiveName(), "This example machine will add a note one octave lower for any played note.");
    const auto blocks = play ({ { on (45) }, {}, { off (45) } });
    // The added note is 45 − 12 = 33 at 100 / 2 = 50, and releasing 45 also releases 33 in the
    // same block.
    EXPECT_EQ (blocks[0], (Lines { "on 1 45 100", "on 1 33 50" }));
    EXPECT_EQ (blocks[1], Lines {});
    EXPECT_EQ (blocks[2], (Lines { "off 1 45", "off 1 33" }));
}

TEST_F (LuaMachineInPlayer, HarmonizerAddsTheChordOfEachScaleDegree)
{
    auto& m = install ("Harmonizer");
    EXPECT_EQ (m.getParameterText (0), "C");
    // Notes are struck and released in alternate blocks, so each chord can be read from its own
    // even block. Pitch 61 is not in the default C scale, so it comes out alone and is still held
    // when this play call ends.
    const auto blocks = play ({ { on (60) }, { off (60) }, { on (62) }, { off (62) }, { on (71) }, { off (71) }, { on (61) } });
    EXPECT_EQ (blocks[0], (Lines { "on 1 60 100", "on 1 64 100", "on 1 67 100" }));
    EXPECT_EQ (blocks[2], (Lines { "on 1 62 100", "on 1 65 100", "on 1 69 100" }));
    EXPECT_EQ (blocks[4], (Lines { "on 1 71 100", "on 1 74 100", "on 1 79 100" }));
    EXPECT_EQ (blocks[6], (Lines { "on 1 61 100" }));
    EXPECT_EQ (blocks[1], (Lines { "off 1 60", "off 1 64", "off 1 67" }));

    // The value is in the script's own units rather than 0 to 1; 3.0 reads back as "D".
    m.setParameter (0, 3.0f); // D major: D is degree 1
    EXPECT_EQ (m.getParameterText (0), "D");
    // The release of 61 comes first because that note was still sounding from the previous play
    // call. 50 is D, and it gets the D major triad 54 and 57.
    EXPECT_EQ (play ({ { off (61), on (50) } })[0], (Lines { "off 1 61", "on 1 50 100", "on 1 54 100", "on 1 57 100" }));
}

TEST_F (LuaMachineInPlayer, ChannelSplitSendsLowAndHighNotesToTheirChannels)
{
    auto& m = install ("Channel Split");
    // With the default split, 45 stays on channel 1 and 55 moves to channel 2.
    auto blocks = play ({ { on (45) }, { on (55) } });
    EXPECT_EQ (blocks[0], (Lines { "on 1 45 100" }));
    EXPECT_EQ (blocks[1], (Lines { "on 2 55 100" }));
    m.setParameter (0, 60.0f);
    // Both held notes are released first. Once the split point is 60, 57 lies below it and stays
    // on channel 1.
    blocks = play ({ { off (45), off (55) }, { on (57) } });
    EXPECT_EQ (blocks[1], (Lines { "on 1 57 100" }));
}

TEST_F (LuaMachineInPlayer, LowestNoteInBassRangePlaysOnlyTheLowestNote)
{
    install ("Lowest note in bassrange");
    // 40 is lower than the sounding 45, so block 1 ends 45 and plays 40. Releasing 40 does not
    // bring 45 back, so releasing 45 in block 3 sends nothing.
    const auto blocks = play ({ { on (45) }, { on (40) }, { off (40) }, { off (45) }, {} });
    EXPECT_EQ (blocks[0], (Lines { "on 1 45 100" }));
    EXPECT_EQ (blocks[1], (Lines { "off 1 45", "on 1 40 100" }));
    EXPECT_EQ (blocks[2], (Lines { "off 1 40" }));
    EXPECT_EQ (blocks[3], Lines {});
}

// Eleven notes on pitches 30 to 40 are held. Each block strikes one of them again, and the script
// reads note fields and harmonics and adds an octave note for every struck note. The first 1000
// blocks warm up. In the next 1000, AllocationCounter must see no heap allocation, and the host
// allocator's count of system allocations must not change.
TEST (LuaMachineBlocks, SteadyBlocksAllocateNothing)
{
    LuaMachineRig rig;
    auto& machine = rig.make (R"(
function OnFrame(notes, frame)
  local sum = 0
  for i = 1, #notes do sum = sum + notes[i].f0 + notes[i].harmonics[1] + notes[i].duration end
  total = sum
end
function OnNote(c, p, v) Note(c, p + 12, v) end
)");
    VorlanFrame played;
    played.frameDuration = 5.33f;
    for (int i = 0; i < 11; ++i)
        played.addNote (1, 30 + i, 90.0f, false);
    juce::AudioBuffer<float> noAudio (0, 0);

    auto block = [&] (int b) {
        // b % 11 cycles through all eleven pitches, so each note is struck again every eleventh
        // block.
        const int pitch = 30 + b % 11; // one note struck again every block
        played.removeNote (1, pitch, nullptr);
        played.addNote (1, pitch, 90.0f, false);
        // Setting frames to zero gives the note the age of a new strike, so the script's OnNote
        // sees it.
        played.notes.back().frames = 0;
        played.ageNotes();
        machine.process (noAudio, played);
    };
    for (int b = 0; b < 1000; ++b)
        block (b);
    const auto systemBefore = machine.getHost()->getAllocator().getSystemAllocations();
    std::size_t allocations = 0;
    for (int b = 0; b < 1000; ++b)
    {
        AllocationCounter counter;
        block (b);
        allocations += counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (machine.getHost()->getAllocator().getSystemAllocations(), systemBefore);
    // OnNote doubles each struck note an octave up, but the machine output holds 11 notes, one for
    // each pitch.
    EXPECT_EQ (machine.getOutput().notes.size(), 11u);
    EXPECT_GT (machine.getHost()->getGlobalNumber ("total"), 0.0);
    EXPECT_TRUE (rig.lines().empty());
}

// An audio thread runs 2000 blocks, striking a note on even blocks and clearing all notes on odd
// ones. Meanwhile the main thread keeps setting both parameters, reading text, values and state,
// and draining printed lines. The blocks counter must reach exactly 2000, and the Print every
// tenth block must produce at least one line.
TEST (LuaMachineThreads, BlocksRunWhileTheMessageThreadEditsAndReads)
{
    LuaMachineRig rig;
    auto& machine = rig.make (R"(
gain = 1
mode = 1
function OnStart() Knob('gain', 0, 0, 2) List('mode', 0, 'a', 'b') end
function OnFrame(notes) blocks = (blocks or 0) + 1 if blocks % 10 == 0 then Print('block', blocks, gain) end end
function OnNote(c, p, v) Note(c, p, math.floor(v * gain)) end
)");
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        VorlanFrame played;
        played.frameDuration = 5.33f;
        juce::AudioBuffer<float> noAudio (0, 0);
        for (int b = 0; b < 2000; ++b)
        {
            if (b % 2 == 0)
            {
                played.addNote (1, 40 + b % 12, 90.0f, false);
                played.notes.back().frames = 0;
            }
            else
                played.clearNotes();
            played.ageNotes();
            machine.process (noAudio, played);
        }
        done = true;
    });

    int lines = 0;
    for (int i = 0; ! done.load(); ++i)
    {
        // The gain knob cycles through 0, 0.5 and 1.0, and the list value alternates between 1 and
        // 2.
        machine.setParameter (0, (float) (i % 3) * 0.5f);
        machine.setParameter (1, (float) (1 + i % 2));
        machine.getParameterText (1);
        machine.getParameter (0);
        juce::MemoryBlock state;
        machine.getStateInformation (state);
        lines += (int) rig.lines().size();
        std::this_thread::yield();
    }
    audio.join();
    // Lines printed in the last blocks, after the loop last drained, are counted here.
    lines += (int) rig.lines().size();
    EXPECT_EQ (machine.getHost()->getGlobalNumber ("blocks"), 2000.0);
    EXPECT_GE (lines, 1);
}
} // namespace corvane
