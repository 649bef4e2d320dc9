/*
 * Tests the factory Lua MIDI-machine scripts: their install (names and order, one trailing zero
 * byte, CRLF text, the Helpers folder, read-only and user files left alone), that each example
 * loads with its description, link and widget declarations, that the helpers define the scale and
 * chord tables, and what each script does to played MIDI. FactoryScriptsTest gives the scripts'
 * folder under a controller's user folder and the bytes each file must hold. FactoryScriptPlaying
 * puts one script into the first MIDI-machine slot of a neutral engine, renders blocks of played
 * MIDI and splits the output back into text lines per block.
 */
#include "Application/ControllerFixture.h"
#include "Engine/MidiText.h"
#include "Engine/RenderHarness.h"
#include "MidiProcessors/Lua/ScriptRig.h"
#include "MidiProcessors/NeutralEngine.h"
#include "Patches/FactoryScripts.h"

#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Processors/PluginManager.h"

#include <gtest/gtest.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
// The order FactoryScripts::getNames must return; helper scripts carry their "Helpers/" subfolder
// in the name.
const juce::StringArray writtenOrder { "Auto Mod Wheel", "Auto Vibrato", "Add Bass Note", "Harmonizer", "Machine Gun",
                                       "Palm Mute Dynamics", "Dynamics", "Scale Filter", "Helpers/Chords", "Helpers/Scales",
                                       "Channel Select", "Channel Split", "Lowest note in bassrange", "Fixed Velocity" };

// Key names shared by the Harmonizer and Scale Filter list declarations below.
const char* const keys = "C|C#|D|D#|E|F|F#|G|G#|A|A#|B";

/** Each example's description and its declarations in order, as the script
    host hands them on ("knob name minimum maximum step position"). */
struct Example
{
    const char* name;
    const char* description;
    std::vector<std::string> widgets;
};

// One entry per example checked by the loading test; the helpers are not examples and are absent
// here.
const std::vector<Example> examples {
    { "Auto Mod Wheel",
      "This example machine will act as it was constantly moving the mod wheel on a MIDI controller for any given CC value",
      { "knob cc 0 127 1 0", "knob amount 0 100 5 1", "knob freq 0 10 0.01 1" } },
    { "Auto Vibrato", "This example machine will create an auto-vibrato effect", { "knob cents 0 200 5 0", "knob freq 0 10 0.01 0" } },
    { "Add Bass Note", "This example machine will add a note one octave lower for any played note.",
      { "knob velocity_multiplier 0 2 0.01 0" } },
    { "Harmonizer", "This example machine will create chord harmonies from single notes in a given major key",
      { std::string ("list major_key 0 [") + keys + "]" } },
    { "Machine Gun", "This example machine will fire notes at a specified tempo and velocity decay",
      { "knob bpm 10 1000 10 0", "knob decay 0.5 1 0.01 0" } },
    { "Palm Mute Dynamics", "This example machine will send out control change events to respond to palm mutes.",
      { "text This MIDI Machine will send out a MIDI CC envelope that reflects the brighness of your guitar picking. You can "
        "use it to make your synth react to palm mutes or different pick positions. 0",
        "knob cc 0 127 1 1", "knob amount 0 2 0.1 1", "list inverse 1 [No|Yes]" } },
    { "Dynamics",
      "This example machine will send out control change streams to respond to brightness and loudness dynamics.",
      { "knob loudness_cc 0 127 1 0", "knob loudness_amount 0 2 0.1 0", "list loudness_inverse 0 [No|Yes]",
        "knob brightness_cc 0 127 1 1", "knob brightness_amount 0 2 0.1 1", "list brightness_inverse 1 [No|Yes]" } },
    { "Scale Filter", "This example machine will filter out any note not in a given scale",
      { std::string ("list root 0 [") + keys + "]",
        "list scale 0 [Major|Minor|Harmonic Minor|Melodic Minor|Dorian|Locrian|Diminished|Augmented|Spanish|Flamenco|"
        "Mixolydian|Lydian|Lydian Minor|Lydian Augmented|Lydian Dominant|Blues|Chromatic]" } },
    { "Channel Select", "Redirect all MIDI output to a given MIDI channel.", { "knob new_channel 1 16 1 0" } },
    { "Channel Split", "Redirect all MIDI output to a given MIDI channel. Play two instruments at once on low and high strings.",
      { "knob split_pitch 40 64 1 0", "knob lows_channel 1 16 1 0", "knob highs_channel 1 16 1 0" } },
    { "Lowest note in bassrange", "Autobass - play lowest note only", { "knob Highest 38 100 1 0" } },
    { "Fixed Velocity", "Fix any note into a solid velocity", { "knob velocity 1 127 1 0" } },
};

/** A controller over its own user folder; the scripts' folder and files. */
class FactoryScriptsTest : public ControllerFixture
{
protected:
    juce::File machines() const { return userFolder().getChildFile ("MIDIMachines"); }
    juce::File scriptFile (const juce::String& name) const { return machines().getChildFile (name + ".lua"); }

    juce::MemoryBlock bytesOf (const juce::String& name) const
    {
        juce::MemoryBlock bytes;
        scriptFile (name).loadFileAsData (bytes);
        return bytes;
    }

    // The expected file: the text's UTF-8 bytes followed by one zero byte, which append ("", 1)
    // adds.
    static juce::MemoryBlock factoryBytes (const juce::String& name)
    {
        const auto text = FactoryScripts::getText (name);
        juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        bytes.append ("", 1);
        return bytes;
    }
};

TEST_F (FactoryScriptsTest, InstallWritesEveryScriptWithOneZeroByteAndCreatesTheFolders)
{
    // The list of names is checked first, so the file checks below use the order getNames gives.
    EXPECT_EQ (FactoryScripts::getNames(), writtenOrder);
    auto controller = make();
    // The folder is deleted, so the install itself must create it and the Helpers subfolder.
    ASSERT_TRUE (machines().deleteRecursively());

    controller->installDefaultMidiMachines();

    EXPECT_TRUE (machines().getChildFile ("Helpers").isDirectory());
    // The recursive count must equal the number of names, so no extra file is written.
    EXPECT_EQ (machines().findChildFiles (juce::File::findFiles, true, "*").size(), writtenOrder.size());
    for (const auto& name : writtenOrder)
    {
        SCOPED_TRACE (name);
        const auto bytes = bytesOf (name);
        // At least three bytes, so reading the second-to-last byte below is in range and the text
        // is not empty.
        ASSERT_GT (bytes.getSize(), 2u);
        const auto* data = static_cast<const char*> (bytes.getData());
        // The last byte is zero, the one before is not, and no zero comes earlier: exactly one
        // trailing zero.
        EXPECT_EQ (data[bytes.getSize() - 1], '\0');
        EXPECT_NE (data[bytes.getSize() - 2], '\0');
        EXPECT_EQ (std::memchr (data, 0, bytes.getSize() - 1), nullptr);
        EXPECT_EQ (bytes, factoryBytes (name));
        // Each script's text uses CRLF line ends.
        EXPECT_TRUE (FactoryScripts::getText (name).contains ("\r\n"));
    }
    // Lookup is case-sensitive: the lowercase name gives an empty text.
    EXPECT_EQ (FactoryScripts::getText ("auto mod wheel"), "");
    // A helper is found only with its folder prefix, so "Scales" alone gives nothing.
    EXPECT_EQ (FactoryScripts::getText ("Scales"), "");
}

TEST_F (FactoryScriptsTest, AReadOnlyScriptIsKeptAndTheOthersAreWritten)
{
    auto controller = make();
    // A user script whose name is not in the list, which must survive the install.
    const auto mine = scriptFile ("My Machine");
    ASSERT_TRUE (mine.replaceWithText ("-- mine"));
    for (const auto& name : writtenOrder)
        ASSERT_TRUE (scriptFile (name).replaceWithText ("-- changed"));
    // Only this one script is read-only; every other listed file must be rewritten.
    ASSERT_TRUE (scriptFile ("Auto Vibrato").setReadOnly (true));

    controller->installDefaultMidiMachines();

    EXPECT_EQ (scriptFile ("Auto Vibrato").loadFileAsString(), "-- changed");
    for (const auto& name : writtenOrder)
    {
        if (name == "Auto Vibrato")
            continue;
        EXPECT_EQ (bytesOf (name), factoryBytes (name)) << name;
    }
    EXPECT_EQ (mine.loadFileAsString(), "-- mine");
    // Writability is restored so the folder can be removed afterwards.
    scriptFile ("Auto Vibrato").setReadOnly (false);
}

TEST_F (FactoryScriptsTest, EachExampleLoadsFromItsFileWithItsWidgetsDescriptionAndLink)
{
    auto controller = make();
    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.name);
        const auto file = scriptFile (example.name);
        juce::String error;
        // First load: the file as a machine, which must load with an empty error.
        const auto machine = LuaMidiProcessor::createFromFile (file, machines(), error);
        ASSERT_NE (machine, nullptr) << error;
        EXPECT_EQ (error, "");
        EXPECT_EQ (machine->getDescriptiveName(), example.description);
        // Every example links to midiMachinesPageAddress.
        EXPECT_EQ (machine->getLink(), midiMachinesPageAddress);
        // One parameter per declared widget.
        EXPECT_EQ (machine->getNumParameters(), (int) example.widgets.size());

        // Second load through LuaAPI with a RecordingListener, which records each declaration as a
        // string, in order.
        VorlanFrame frame;
        RecordingListener listener;
        auto host = LuaAPI::create (frame, file, machines(), error, &listener);
        ASSERT_NE (host, nullptr);
        juce::String description, link;
        // Starting the host runs the script, and that is when it declares its widgets.
        host->start (0.0, description, link);
        EXPECT_EQ (listener.declared, example.widgets);
        juce::String printed;
        // popOutput returning false means the script printed nothing and raised no error.
        EXPECT_FALSE (host->popOutput (printed)) << printed; // nothing printed, no error
    }
}

TEST_F (FactoryScriptsTest, TheHelpersHoldTheScaleAndChordTables)
{
    auto controller = make();
    VorlanFrame frame;
    juce::String error;
    // The globals read below come into being while the Harmonizer script loads.
    auto host = LuaAPI::create (frame, scriptFile ("Harmonizer"), machines(), error, nullptr);
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (error, "");
    // Joins each table row with spaces and rows with commas, then adds the names after a "/"; the
    // chord line also holds the results of three chord functions for note 40.
    ASSERT_TRUE (host->runScript (R"(
local function rows(t)
  local out = {}
  for i = 1, #t do out[i] = table.concat(t[i], " ") end
  return table.concat(out, ",")
end
scales = rows(Scales) .. "/" .. table.concat(ScaleNames, ",")
chords = rows(Chords) .. "/" .. table.concat(ChordNames, ",") .. "/" .. MajorChordPitchOfNote(40, 3) .. " "
         .. MinorChordPitchOfNote(40, 2) .. " " .. DiminishedChordPitchOfNote(40, 3)
)",
                                   error))
        << error;
    // Seventeen scale rows, each from 0 up to 12, in the same order as ScaleNames and the Scale
    // Filter's list.
    EXPECT_EQ (host->getGlobalString ("scales"),
               "0 2 4 5 7 9 11 12,0 2 3 5 7 8 10 12,0 2 3 5 7 8 11 12,0 2 3 5 7 9 11 12,0 2 3 5 7 9 10 12,"
               "0 2 3 5 6 8 10 12,0 2 3 5 6 8 9 11 12,0 3 4 7 8 11 12,0 1 3 4 5 6 8 10 12,0 1 3 4 5 7 8 10 12,"
               "0 2 4 5 7 9 10 12,0 2 4 6 7 9 11 12,0 2 4 6 7 8 10 12,0 2 4 6 8 9 10 12,0 2 4 6 7 9 10 12,"
               "0 3 5 6 7 10 12,0 1 2 3 4 5 6 7 8 9 10 11 12/"
               "Major,Minor,Harmonic Minor,Melodic Minor,Dorian,Locrian,Diminished,Augmented,Spanish,Flamenco,"
               "Mixolydian,Lydian,Lydian Minor,Lydian Augmented,Lydian Dominant,Blues,Chromatic");
    // Three chord rows and names; the three function calls on note 40 give 47, 43 and 48.
    EXPECT_EQ (host->getGlobalString ("chords"), "0 4 7,0 3 7,0 3 8/Major,Minor,Diminished/47 43 48");
}

//==============================================================================
/** An installed example in the first MIDI-machine slot of a player that
    passes velocities unchanged; blocks of played MIDI in, the lines each
    block sent out. */
class FactoryScriptPlaying : public FactoryScriptsTest
{
protected:
    // 48 kHz: with the default 256-sample block, one block is about 5.33 ms.
    static constexpr int rate = 48000;

    // Each install makes a new controller and a new neutral engine, so no earlier script or note
    // state carries over.
    LuaMidiProcessor& install (const juce::String& name, int blockSize = 256)
    {
        block = blockSize;
        controller = make();
        engine = makeNeutralEngine (rate, block);
        juce::String error;
        machine = LuaMidiProcessor::createFromFile (scriptFile (name), machines(), error);
        // A script that fails to load throws with its error, and the test fails with that message.
        if (machine == nullptr)
            throw std::runtime_error ((name + ": " + error).toStdString());
        // The machine goes into player 0's first MIDI-machine slot; the fixture keeps it in a
        // member so it stays alive while the engine uses it.
        engine->getPlayer (0)->getSlot (midiMachine1Slot).setProcessor (machine.get(), 0);
        return *machine;
    }

    // Each inner list is one block's played messages, all timed at that block's first sample, b x
    // block.
    std::vector<Lines> play (const std::vector<std::vector<juce::MidiMessage>>& played)
    {
        std::vector<TimedMidi> midi;
        for (size_t b = 0; b < played.size(); ++b)
            for (const auto& m : played[b])
                midi.push_back ({ (juce::int64) b * block, m });
        // Silent audio of the same length drives the render for as many blocks as were played.
        juce::AudioBuffer<float> silence (1, (int) played.size() * block);
        silence.clear();
        const auto result = render (*engine, silence, midi, rate, BlockPolicy::fixed (block), 2, false);

        std::vector<juce::MidiBuffer> buffers (played.size());
        for (const auto& event : result.midi)
            buffers[(size_t) (event.position / block)].addEvent (event.message, 0);
        // Every note-on is preceded by its channel's centred bend: not what these tests are about.
        std::vector<Lines> blocks;
        for (const auto& buffer : buffers)
        {
            auto& lines = blocks.emplace_back();
            for (auto& line : midiText (buffer))
                if (! (line.rfind ("bend ", 0) == 0 && line.ends_with (" 8192")))
                    lines.push_back (line);
        }
        return blocks;
    }

    /** Blocks in which a note-on of pitch was sent while it is held for count blocks. */
    std::vector<int> noteOnBlocks (int pitch, int count)
    {
        // The note is pressed in block 0 and never released, so it is held for all count blocks.
        std::vector<std::vector<juce::MidiMessage>> played ((size_t) count);
        played[0].push_back (on (pitch));
        const auto blocks = play (played);
        std::vector<int> starts;
        for (size_t b = 0; b < blocks.size(); ++b)
            for (const auto& line : blocks[b])
                if (line.rfind ("on 1 " + std::to_string (pitch) + " ", 0) == 0)
                    starts.push_back ((int) b);
        return starts;
    }

    // Block length in milliseconds: 1000 x 256 / 48000 = about 5.33 ms.
    double blockMs() const { return 1000.0 * block / rate; }

    static juce::MidiMessage on (int pitch, int velocity = 100) { return juce::MidiMessage::noteOn (1, pitch, (juce::uint8) velocity); }
    static juce::MidiMessage off (int pitch) { return juce::MidiMessage::noteOff (1, pitch); }

    std::unique_ptr<TarnwickInterface> controller;
    VorlanEngine::Ptr engine;
    LuaMidiProcessor::Ptr machine;
    int block = 256;
};

TEST_F (FactoryScriptPlaying, AddBassNoteAddsTheOctaveBelowAndEndsBoth)
{
    install ("Add Bass Note");
    const auto blocks = play ({ { on (45) }, {}, { off (45) } });
    // The note passes unchanged and the octave below (45 - 12 = 33) sounds at velocity 50.
    EXPECT_EQ (blocks[0], (Lines { "on 1 45 100", "on 1 33 50" }));
    EXPECT_EQ (blocks[1], Lines {});
    // Releasing the played note also ends the added one.
    EXPECT_EQ (blocks[2], (Lines { "off 1 45", "off 1 33" }));
}

TEST_F (FactoryScriptPlaying, HarmonizerPlaysTheChordOfEachDegreeOfTheKey)
{
    auto& harmonizer = install ("Harmonizer");
    // Each note is pressed in one block and released in the next, so even blocks hold the
    // note-ons.
    const auto blocks = play ({ { on (60) }, { off (60) }, { on (62) }, { off (62) }, { on (71) }, { off (71) }, { on (61) }, { off (61) } });
    // In the default key, 60 plays 60, 64 and 67.
    EXPECT_EQ (blocks[0], (Lines { "on 1 60 100", "on 1 64 100", "on 1 67 100" }));
    EXPECT_EQ (blocks[1], (Lines { "off 1 60", "off 1 64", "off 1 67" }));
    EXPECT_EQ (blocks[2], (Lines { "on 1 62 100", "on 1 65 100", "on 1 69 100" }));
    EXPECT_EQ (blocks[4], (Lines { "on 1 71 100", "on 1 74 100", "on 1 79 100" }));
    // 61 is not in the key and passes alone, without a chord.
    EXPECT_EQ (blocks[6], (Lines { "on 1 61 100" }));

    // Position 8 of the key list reads as "G"; 66 then plays 66, 69 and 74.
    harmonizer.setParameter (0, 8.0f);
    ASSERT_EQ (harmonizer.getParameterText (0), "G");
    EXPECT_EQ (play ({ { on (66) } })[0], (Lines { "on 1 66 100", "on 1 69 100", "on 1 74 100" }));
}

TEST_F (FactoryScriptPlaying, ScaleFilterDropsNotesOutsideTheScale)
{
    install ("Scale Filter");
    // 61 is outside the scale, so both its note-on and note-off are dropped.
    const auto blocks = play ({ { on (61) }, { on (62) }, { off (61), off (62) } });
    EXPECT_EQ (blocks[0], Lines {});
    EXPECT_EQ (blocks[1], (Lines { "on 1 62 100" }));
    EXPECT_EQ (blocks[2], (Lines { "off 1 62" }));
}

TEST_F (FactoryScriptPlaying, ChannelSelectMovesNotesBendsAndControllersToItsChannel)
{
    install ("Channel Select");
    const auto blocks = play ({ { on (45) }, { juce::MidiMessage::controllerEvent (1, 7, 64) }, { off (45) } });
    // Notes and controllers leave on channel 2 instead of channel 1.
    EXPECT_EQ (blocks[0], (Lines { "on 2 45 100" }));
    EXPECT_EQ (blocks[1], (Lines { "cc 2 7 64" }));
    EXPECT_EQ (blocks[2], (Lines { "off 2 45" }));

    // A bend reaches the script from the played note; it bends the moved note.
    machine->noteOnOff (1, 40, 90);
    machine->pitch (1, 40, 0.5);
    const auto* moved = machine->getOutput().findNote (2, 40);
    ASSERT_NE (moved, nullptr);
    // The moved note on channel 2 carries the bend, at pitch 40.5, and nothing is left on channel
    // 1.
    EXPECT_FLOAT_EQ ((float) moved->currentPitch(), 40.5f);
    EXPECT_EQ (machine->getOutput().findNote (1, 40), nullptr);
}

TEST_F (FactoryScriptPlaying, ChannelSplitSendsLowNotesToOneChannelAndHighNotesToTheOther)
{
    install ("Channel Split");
    const auto blocks = play ({ { on (49) }, { on (50) } });
    // 49 stays on channel 1 while 50 goes to channel 2, so the split falls between them.
    EXPECT_EQ (blocks[0], (Lines { "on 1 49 100" }));
    EXPECT_EQ (blocks[1], (Lines { "on 2 50 100" }));
}

TEST_F (FactoryScriptPlaying, LowestNoteInBassrangeKeepsOnlyTheLowestHeldNote)
{
    install ("Lowest note in bassrange");
    // The note-off for 999 (no note yet) is refused by the host: nothing leaves for it.
    const auto blocks = play ({ { on (45) }, { on (40) }, { off (40) }, { off (45) }, {} });
    EXPECT_EQ (blocks[0], (Lines { "on 1 45 100" }));
    // A lower note replaces the held one: 45 ends before 40 starts.
    EXPECT_EQ (blocks[1], (Lines { "off 1 45", "on 1 40 100" }));
    // Releasing 40 ends it without bringing back 45.
    EXPECT_EQ (blocks[2], (Lines { "off 1 40" }));
    // The note-off for 45 sends nothing, since 45 had already been ended.
    EXPECT_EQ (blocks[3], Lines {});
    EXPECT_EQ (blocks[4], Lines {});
}

TEST_F (FactoryScriptPlaying, FixedVelocityPlaysEveryNoteAtItsVelocity)
{
    install ("Fixed Velocity");
    const auto blocks = play ({ { on (60, 100) }, { on (62, 30) }, { off (60) } });
    // Every note-on leaves at velocity 1, whatever its played velocity.
    EXPECT_EQ (blocks[0], (Lines { "on 1 60 1" }));
    EXPECT_EQ (blocks[1], (Lines { "on 1 62 1" }));
    EXPECT_EQ (blocks[2], (Lines { "off 1 60" }));
}

TEST_F (FactoryScriptPlaying, MachineGunRestartsAHeldNoteAtItsTempo)
{
    install ("Machine Gun");
    // Held for 60 blocks, about 320 ms, long enough for several restarts.
    const auto starts = noteOnBlocks (40, 60);
    ASSERT_GE (starts.size(), 3u);
    EXPECT_EQ (starts[0], 0);
    // 720 per minute: every 83.3 ms, to the next block.
    for (size_t i = 1; i < starts.size(); ++i)
    {
        // Restarts land on block boundaries, so each gap is at least 83.3 ms and less than one
        // block longer.
        const double interval = (starts[i] - starts[i - 1]) * blockMs();
        EXPECT_GE (interval, 83.3) << i;
        EXPECT_LT (interval, 83.4 + blockMs()) << i;
    }
}

TEST_F (FactoryScriptPlaying, AutoModWheelSwingsTheControllerAroundItsMiddle)
{
    install ("Auto Mod Wheel", 375); // 7.8125 ms blocks: the eighth is 62.5 ms after the note-on
    std::vector<std::vector<juce::MidiMessage>> played (9);
    played[0].push_back (on (40));
    const auto blocks = play (played);
    // The controller message comes before the note-on in the same block and starts at 63.
    EXPECT_EQ (blocks[0], (Lines { "cc 1 1 63", "on 1 40 100" }));
    EXPECT_EQ (blocks[8], (Lines { "cc 1 1 75" })); // a quarter swing at 4 Hz: 63 + 64 x 0.2
}

TEST_F (FactoryScriptPlaying, PalmMuteDynamicsInvertedSendsTheDullnessOfTheNote)
{
    // No engine here: the script runs in a host over a bare frame, so each note's brightness can
    // be set by hand.
    controller = make();
    VorlanFrame output;
    juce::String error;
    auto host = LuaAPI::create (output, scriptFile ("Palm Mute Dynamics"), machines(), error, nullptr);
    ASSERT_NE (host, nullptr);
    juce::String description, link;
    host->start (0.0, description, link);
    host->setGlobalNumber ("inverse", 2.0); // "Yes"
    ASSERT_TRUE (output.addNote (1, 40, 90.0f, false));
    // The brightness of the note just added is set to 0.25 before the frame runs.
    output.notes.back().brightness = 0.25f;

    ScriptFrameValues values;
    // The frame's duration is set to 5 before processing.
    values.frameDuration = 5.0f;
    ASSERT_TRUE (host->processFrame (0.0, values));
    // A single controller message, cc 7 with value 95, is the only output.
    EXPECT_EQ (midiText (output.midi), (Lines { "cc 1 7 95" }));
}
} // namespace
} // namespace corvane
