/*
 * Checks the functions the host gives scripts, and the tables it passes to OnFrame. The functions
 * are Note, Control, Bend, AfterTouch, Print, the widget declarations, Include and the integer
 * conversion. frameText turns the output frame into text for comparison. ScriptGlobals loads an
 * empty script so that each case runs chunks directly against rig.frame. FrameTables instead fills
 * the input frame with notes, runs a frame block, and reads the globals the script set.
 */
#include "MidiProcessors/Lua/ScriptRig.h"
#include "MidiProcessors/Lua/LuaScriptGlobals.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace corvane
{
using namespace corvane::test;

namespace
{
/** The output frame's notes as "channel:pitch:velocity" texts, and its messages. */
std::string frameText (const VorlanFrame& frame)
{
    // Notes are written as "channel:pitch:velocity " with the velocity truncated to an integer.
    // Each MIDI message is then written as a controller, "ccCHANNEL/NUMBER=VALUE ".
    std::string text;
    for (const auto& note : frame.notes)
        text += std::to_string (note.channel) + ":" + std::to_string (note.pitch) + ":" + std::to_string ((int) note.currentAmplitude()) + " ";
    for (const auto metadata : frame.midi)
    {
        const auto m = metadata.getMessage();
        text += "cc" + std::to_string (m.getChannel()) + "/" + std::to_string (m.getControllerNumber()) + "=" + std::to_string (m.getControllerValue()) + " ";
    }
    return text;
}

class ScriptGlobals : public ::testing::Test
{
protected:
    // An empty script gives a host with no callbacks, ready for run to execute chunks.
    void SetUp() override { rig.load (""); }
    HostRig rig;
};
} // namespace

TEST_F (ScriptGlobals, NoteAndControlChecksTheirArguments)
{
    // Each script and its expected frame text. Velocity is clamped to 127, a velocity that
    // truncates to zero or below ends an earlier note, and a second Note on a sounding key keeps
    // its first velocity. Strings convert to numbers ("61.9" becomes 61, while 'C' reads as pitch
    // 0). A channel outside 1 to 16, a pitch outside 0 to 127, a non-finite pitch, a wrong
    // argument count, or a NaN or negative-infinite velocity produce nothing. Control clamps its
    // value to 0 to 127.
    struct Case { const char* script; std::string frame; };
    const Case cases[] = {
        { "Note(1, 60, 100, 5)", "" },
        { "Note(1, 60)", "" },
        { "Note(1, 60, nil)", "" },
        { "Note(0, 60, 100) Note(17, 60, 100) Note(1, 128, 100) Note(1, -1, 100)", "" },
        { "Note(1, 60, 300)", "1:60:127 " },
        { "Note(1, 60, 100) Note(1, 60, 0.5)", "" },
        { "Note(1, 60, 100) Note(1, 60, 50)", "1:60:100 " },
        { "Note(1, 'C', 100)", "1:0:100 " },
        { "Note('2', '61.9', 100.7)", "2:61:100 " },
        { "Note(0/0, 60, 100) Note(1, 1/0, 100) Note(1, -1/0, 100)", "" },
        { "Note(1, 60, 1/0) Note(2, 60, 0/0) Note(3, 60, -1/0)", "1:60:127 " },
        { "Note(1, 60, 100) Note(1, 60, -5)", "" },
        { "Control(1, 7, -3) Control(1, 7, 200) Control(16, 127, 64)", "cc1/7=0 cc1/7=127 cc16/127=64 " },
        { "Control(1, 7) Control(1, 7, 1, 2) Control(0, 7, 1) Control(1, 128, 1)", "" },
    };
    for (const auto& c : cases)
    {
        rig.frame.clearNotes();
        rig.frame.clearMidi();
        // An empty result means bad arguments are ignored without raising a script error.
        EXPECT_EQ (rig.run (c.script), "") << c.script;
        EXPECT_EQ (frameText (rig.frame), c.frame) << c.script;
    }
}

TEST_F (ScriptGlobals, AddedNoteStartsAtAgeZero)
{
    rig.run ("Note(3, 45, 90)");
    ASSERT_EQ (rig.frame.notes.size(), 1u);
    EXPECT_EQ (rig.frame.notes[0].frames, 0);
}

TEST_F (ScriptGlobals, BendAndAfterTouchChangeOnlyASoundingNote)
{
    rig.run ("Note(1, 40, 100) Note(1, 0, 100)");
    // Bend on pitch 40 moves the note to 40.5. Bend on 41 finds no sounding note and adds none, so
    // the count stays 2. AfterTouch sets the amplitude to 90, and the call with a fourth argument
    // is ignored. The later AfterTouch of 300 is clamped to 127.
    rig.run ("Bend(1, 0, 0.5) Bend(1, 40, 0.5) Bend(1, 41, 3) AfterTouch(1, 40, 90) AfterTouch(1, 40, 300, 1)");
    const auto* note = rig.frame.findNote (1, 40);
    ASSERT_NE (note, nullptr);
    EXPECT_FLOAT_EQ (note->currentPitch(), 40.5f);
    EXPECT_FLOAT_EQ (note->currentAmplitude(), 90.0f);
    EXPECT_FLOAT_EQ (rig.frame.findNote (1, 0)->currentPitch(), 0.0f);
    EXPECT_EQ (rig.frame.notes.size(), 2u);
    rig.run ("AfterTouch(1, 40, 300)");
    EXPECT_FLOAT_EQ (note->currentAmplitude(), 127.0f);
}

TEST_F (ScriptGlobals, PrintJoinsTheTextsOfItsArguments)
{
    // Arguments are joined with single spaces through tostring, and Print with no arguments still
    // gives an empty line. 2^53 prints with 14 significant digits. If the global tostring returns
    // a non-string, Print raises the quoted error.
    rig.run ("Print(1, nil, 'a') Print() Print(0.5, true, 2^53)");
    EXPECT_EQ (rig.lines(), (std::vector<std::string> { "1 nil a", "", "0.5 true 9.007199254741e+15" }));
    EXPECT_EQ (rig.run ("tostring = function() return {} end Print(1)"), "'tostring' must return a string to 'print'");
}

TEST_F (ScriptGlobals, WidgetDeclarationsReachTheListenerWithTheirDefaults)
{
    // The listener records each declaration as kind, name, then its values. A bare Knob gets the
    // range 0 to 1 with step 0.01, and in Knob (12, '3', '1', 2, 0.5, 'extra') the second argument
    // appears last while the sixth is dropped. List entries that are not strings or numbers show
    // as "?". Declarations with a table, nil or boolean name, or with no name, produce nothing.
    rig.run (R"(
Knob('x')
Knob('Highest', 0, 38, 100, 1)
Knob(12, '3', '1', 2, 0.5, 'extra')
List('m', 0, 'a', {}, 3)
List('n')
Text(0)
Text(2, 'Hello')
File('f', 2)
Knob({}) List(nil, 1) Text(1, {}) File(true) Knob()
)");
    EXPECT_EQ (rig.listener.declared, (std::vector<std::string> {
        "knob x 0 1 0.01 0", "knob Highest 38 100 1 0", "knob 12 1 2 0.5 3", "list m 0 [a|?|3]", "list n 0 []",
        "text  0", "text Hello 2", "file f 2" }));
}

// A Knob run while the script loads, before OnStart, reaches no listener.
TEST_F (ScriptGlobals, DeclarationsAtTheTopLevelReachNobody)
{
    HostRig other;
    other.load ("Knob('early')");
    EXPECT_TRUE (other.listener.declared.empty());
}

// Paths are resolved against the script folder unless they are absolute. Backslashes work as
// separators and CRLF line ends load. A missing file, a syntax error, a non-string argument and a
// folder are all skipped with no error and no line.
TEST_F (ScriptGlobals, IncludeRunsFilesOfTheScriptFolderOrAnAbsolutePath)
{
    rig.scripts.write ("Helpers/Scales.lua", "Scales = { { 0, 2, 4, 5, 7, 9, 11, 12 } }\r\n", true);
    const auto absolute = rig.scripts.write ("Elsewhere/Abs.lua", "absolute = 1");
    rig.scripts.write ("Helpers/Broken.lua", "x = = 1");
    EXPECT_EQ (rig.run ("Include('Helpers/Scales.lua')"), "");
    EXPECT_EQ (rig.number ("x"), 0.0);
    EXPECT_EQ (rig.run ("third = Scales[1][3]"), "");
    EXPECT_EQ (rig.number ("third"), 4.0);
    EXPECT_EQ (rig.run ("Include('" + absolute.getFullPathName().toStdString() + "')"), "");
    EXPECT_EQ (rig.number ("absolute"), 1.0);
    // The C++ literal "\\\\" becomes '\\' in Lua source, which is a single backslash in the path.
    EXPECT_EQ (rig.run ("Scales = nil Include('Helpers\\\\Scales.lua') backslash = #Scales"), "");
    EXPECT_EQ (rig.number ("backslash"), 1.0);
    EXPECT_EQ (rig.run ("Include('Helpers/Missing.lua') Include('Helpers/Broken.lua') Include({}) Include('Helpers')"), "");
    EXPECT_TRUE (rig.lines().empty());
}

TEST_F (ScriptGlobals, IntegerArgumentsSaturateAndNaNReadsZero)
{
    // NaN reads as 0, out-of-range values saturate at INT_MAX or INT_MIN, and fractions truncate
    // toward zero (-2.9 gives -2).
    EXPECT_EQ (LuaScriptGlobals::toInteger (std::nan ("")), 0);
    EXPECT_EQ (LuaScriptGlobals::toInteger (1e300), INT_MAX);
    EXPECT_EQ (LuaScriptGlobals::toInteger (-HUGE_VAL), INT_MIN);
    EXPECT_EQ (LuaScriptGlobals::toInteger (-2.9), -2);
    EXPECT_EQ (LuaScriptGlobals::toInteger (2.9), 2);
}

//==============================================================================
class FrameTables : public ::testing::Test
{
protected:
    // The returned reference points into the frame's notes vector, so it is valid only until that
    // vector next changes.
    VorlanFrame::Note& addNote (int channel, int pitch, float amplitude)
    {
        EXPECT_TRUE (rig.frame.addNote (channel, pitch, amplitude, false));
        return rig.frame.notes.back();
    }

    HostRig rig;
};

// The script copies the fields of the first note and of the frame into globals. Amplitude 200
// reads as velocity 127. Three frames of 10 ms give a duration and time of 30. A silent harmonic
// reads -100. Amplitude 1000 gives 10·log10(1000² / 8192) ≈ 20.87, within a tolerance of
// 10·log10(1.1) ≈ 0.41 above it. Without supplied arrays, amount reads 0 and bands reads as no
// text.
TEST_F (FrameTables, NoteTableFieldsComeFromTheNote)
{
    rig.load (R"(
function OnFrame(notes, frame, voices)
  n = notes[1] count = #notes
  channel, pitch, f0, bend, velocity = n.channel, n.pitch, n.f0, n.bend, n.velocity
  frames, duration, time, loudness, brightness = n.frames, n.duration, n.time, n.loudness, n.brightness
  silent, loud = n.harmonics[2], n.harmonics[1]
  duration_ms, amount, bands = frame.frameDuration, frame.amount, frame.bands
end)");
    auto& note = addNote (2, 69, 200.0f);
    note.frames = 3;
    note.loudness = 0.25f;
    note.brightness = 0.75f;
    note.harmonics[0].amplitude = 1000.0f;
    note.harmonics[0].frequency = 440.0;
    ASSERT_TRUE (rig.frameBlock (10.0f));
    EXPECT_EQ (rig.number ("count"), 1.0);
    EXPECT_EQ (rig.number ("channel"), 2.0);
    EXPECT_EQ (rig.number ("pitch"), 69.0);
    EXPECT_NEAR (rig.number ("f0"), 440.0, 1e-9);
    EXPECT_EQ (rig.number ("bend"), 0.0);
    EXPECT_EQ (rig.number ("velocity"), 127.0);
    EXPECT_EQ (rig.number ("frames"), 3.0);
    EXPECT_EQ (rig.number ("duration"), 30.0);
    EXPECT_EQ (rig.number ("time"), 30.0);
    EXPECT_EQ (rig.number ("loudness"), 0.25);
    EXPECT_EQ (rig.number ("brightness"), 0.75);
    EXPECT_EQ (rig.number ("silent"), -100.0);
    const double plain = 10.0 * std::log10 (1000.0 * 1000.0 / 8192.0);
    EXPECT_GE (rig.number ("loud"), plain - 1e-9);
    EXPECT_LT (rig.number ("loud"), plain + 10.0 * std::log10 (1.1));
    EXPECT_EQ (rig.number ("duration_ms"), 10.0);
    EXPECT_EQ (rig.number ("amount"), 0.0);
    EXPECT_EQ (rig.text ("bands"), "");

    // A new pitch of 67.5 against the key of 69 reads as a bend of -1.5, and an amplitude of 0.2
    // reads as velocity 1.
    note.pitchHistory.write (67.5f);
    note.amplitudeHistory.write (0.2f);
    rig.frameBlock();
    EXPECT_NEAR (rig.number ("bend"), -1.5, 1e-6);
    EXPECT_EQ (rig.number ("velocity"), 1.0);
}

// Of 14 notes on pitches 40 to 53, only the first 11 reach the script, so the last is 40 + 10 =
// 50.
TEST_F (FrameTables, AtMostElevenNotesReachTheScript)
{
    rig.load ("function OnFrame(notes) count = #notes last = notes[11].pitch end");
    for (int i = 0; i < 14; ++i)
        addNote (1, 40 + i, 90.0f);
    rig.frameBlock();
    EXPECT_EQ (rig.number ("count"), 11.0);
    EXPECT_EQ (rig.number ("last"), 50.0);
}

// The first block keeps the note and frame tables and adds its own fields to them. In the second
// block the same tables are passed again, refreshed to the new note's pitch of 52, and they still
// hold the script's own fields. "same" is a boolean, so text reads it as empty, and the assert
// checks its value.
TEST_F (FrameTables, TablesAreReusedSoKeptTablesChange)
{
    rig.load (R"(
function OnFrame(notes, frame, voices)
  if kept == nil then kept = notes[1] kept.mine = 7 keptFrame = frame frame.own = 1 return end
  same = rawequal(kept, notes[1]) and rawequal(keptFrame, frame)
  pitch, mine, own = kept.pitch, kept.mine, frame.own
end)");
    addNote (1, 40, 90.0f);
    rig.frameBlock();
    rig.frame.clearNotes();
    addNote (1, 52, 90.0f);
    rig.frameBlock();
    EXPECT_EQ (rig.text ("same"), "");
    EXPECT_EQ (rig.run ("assert(same == true)"), "");
    EXPECT_EQ (rig.number ("pitch"), 52.0);
    EXPECT_EQ (rig.number ("mine"), 7.0);
    EXPECT_EQ (rig.number ("own"), 1.0);
}

// Arrays passed to processFrame appear under frame.bands and frame.velocities with the same keys
// as the array indices. Only bands 40 to 87 are filled, so key 39 is nil, while velocity 60 reads
// 99.
TEST_F (FrameTables, SuppliedArraysFillKeysFortyToEightySeven)
{
    rig.load ("function OnFrame(notes, frame) low, high, outside, v = frame.bands[40], frame.bands[87], frame.bands[39], frame.velocities[60] end");
    std::array<float, 128> bands {}, velocities {};
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = (float) i;
    velocities[60] = 99.0f;
    ScriptFrameValues values;
    values.bands = bands.data();
    values.velocities = velocities.data();
    rig.host->processFrame (0.0, values);
    EXPECT_EQ (rig.number ("low"), 40.0);
    EXPECT_EQ (rig.number ("high"), 87.0);
    EXPECT_EQ (rig.run ("assert(outside == nil)"), "");
    EXPECT_EQ (rig.number ("v"), 99.0);
}
} // namespace corvane
