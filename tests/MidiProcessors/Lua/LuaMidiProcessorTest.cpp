/*
 * Checks the plugin side of LuaMidiProcessor: widgets declared in OnStart become parameters with a
 * name, kind, range and text, and they are laid out in columns and saved and restored as
 * name-keyed state. It also covers unreadable state, the passing on of events the script does not
 * handle, the file widget, creation failures, OnEnd, and the plugin description. StateBytes builds
 * an expected state block byte by byte to compare with what the machine writes. Most tests make a
 * machine from inline script text through LuaMachineRig and drive note blocks through MachineRig.
 */
#include "MidiProcessors/Lua/ScriptRig.h"
#include "MidiProcessors/MachineRig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>

namespace corvane
{
using namespace corvane::test;

namespace
{
/** A state block as the machine writes it: zero-terminated strings and
    little-endian doubles. */
struct StateBytes
{
    juce::MemoryBlock block;

    StateBytes& text (const juce::String& s)
    {
        // The + 1 copies the terminating zero byte as well, which separates each text from the
        // next.
        block.append (s.toRawUTF8(), s.getNumBytesAsUTF8() + 1);
        return *this;
    }
    StateBytes& number (double value)
    {
        // The true argument makes the stream append to the bytes already in the block, and
        // writeDouble stores the value as eight little-endian bytes.
        juce::MemoryOutputStream out (block, true);
        out.writeDouble (value);
        return *this;
    }
};

// Returns the widget indices the machine lays out for the given cell count, with -2 entries as
// column markers.
std::vector<int> layoutOf (LuaMidiProcessor& machine, int cells)
{
    std::vector<int> layout;
    machine.getParameterLayout (cells, layout);
    return layout;
}

// For count 2 this builds "function OnStart() Knob('k0') Knob('k1') end", giving that many default
// knobs.
std::string widgetsScript (int count)
{
    std::string script = "function OnStart() ";
    for (int i = 0; i < count; ++i)
        script += "Knob('k" + std::to_string (i) + "') ";
    return script + "end";
}
} // namespace

// The name comes from the script's file name without ".lua", and the description comes from
// info.description set in OnStart. Knob ("Highest", 0, 38, 100, 1) gives the range 38 to 100 with
// step 1, not stepped. The value is read and written in the script's units, straight through the
// global of that name.
TEST (LuaMidiProcessor, KnobIsAParameterInTheScriptsOwnUnits)
{
    LuaMachineRig rig;
    auto& machine = rig.make (R"(
Highest = 100
function OnStart(info) Knob("Highest", 0, 38, 100, 1) info.description = "Autobass" end
)", "Lowest.lua");
    EXPECT_EQ (machine.getName(), "Lowest");
    EXPECT_EQ (machine.getDescriptiveName(), "Autobass");
    ASSERT_EQ (machine.getNumParameters(), 1);
    EXPECT_EQ (machine.getParameterName (0), "Highest");
    EXPECT_EQ (machine.getParameterKind (0), 0);
    double low = -1, high = -1, step = -1;
    bool stepped = true;
    machine.getParameterRange (0, low, high, step, stepped);
    EXPECT_EQ (std::tuple (low, high, step, stepped), std::tuple (38.0, 100.0, 1.0, false));
    EXPECT_EQ (machine.getParameter (0), 100.0f);
    machine.setParameter (0, 45.0f);
    EXPECT_EQ (machine.getHost()->getGlobalNumber ("Highest"), 45.0);
    EXPECT_EQ (machine.getParameterText (0), "45");
    // An index past the last widget gives empty texts and a zero range rather than failing.
    EXPECT_EQ (machine.getParameterName (1), "");
    EXPECT_EQ (machine.getParameterText (1), "");
    machine.getParameterRange (1, low, high, step, stepped);
    EXPECT_EQ (std::tuple (low, high, step), std::tuple (0.0, 0.0, 0.0));
}

// A list has a range of 1 to its entry count. A value inside that range rounds to the nearest
// entry (2.5 gives entry 3, "c", and 12.4 gives entry 12, "l"), while a value outside it prints as
// a plain number. A text widget's parameter text is its own text, and the kinds are 0 for the
// knob, 1 for the text widget and 2 for the file widget.
TEST (LuaMidiProcessor, ParameterTextsByWidgetKind)
{
    LuaMachineRig rig;
    auto& machine = rig.make (R"(
mode = 3
sample = "/tmp/a.wav"
function OnStart()
  List("mode", 0, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l")
  Text(0, "About this machine")
  File("sample")
end)");
    ASSERT_EQ (machine.getNumParameters(), 3);
    EXPECT_EQ (machine.getParameterText (0), "c");
    double low, high, step;
    bool stepped;
    machine.getParameterRange (0, low, high, step, stepped);
    EXPECT_EQ (std::tuple (low, high, step), std::tuple (1.0, 12.0, 1.0));
    struct Case { double value; juce::String text; };
    for (const auto& c : { Case { 13.0, "13" }, Case { 0.0, "0" }, Case { 2.5, "c" }, Case { 12.4, "l" }, Case { 1e300, "1e+300" } })
    {
        machine.getHost()->setGlobalNumber ("mode", c.value);
        EXPECT_EQ (machine.getParameterText (0), c.text) << c.value;
    }
    EXPECT_EQ (machine.getParameterText (1), "About this machine");
    EXPECT_EQ (machine.getParameterKind (1), 1);
    EXPECT_EQ (machine.getParameterText (2), "/tmp/a.wav");
    EXPECT_EQ (machine.getParameterKind (2), 2);
    juce::StringArray names;
    machine.getParameterNames (names);
    EXPECT_EQ (names, juce::StringArray ({ "mode", "About this machine", "sample" }));
}

// Each case fixes the exact layout for a count of knobs and a cell count. Zero cells gives no
// markers, and zero widgets gives an empty layout.
TEST (LuaMidiProcessor, LayoutGroupsWidgetsIntoColumns)
{
    struct Case { int widgets, cells; std::vector<int> layout; };
    const Case cases[] = {
        { 5, 2, { 0, 1, 2, -2, 3, 4 } },
        { 4, 2, { 0, 1, -2, 2, 3 } },
        { 1, 2, { 0, -2, -2 } },
        { 6, 4, { 0, 1, -2, 2, 3, -2, 4, 5, -2 } },
        { 5, 0, { 0, 1, 2, 3, 4 } },
        { 2, -1, { 0, 1, -2 } },
        { 0, 2, {} },
    };
    for (const auto& c : cases)
    {
        LuaMachineRig rig;
        auto& machine = rig.make (widgetsScript (c.widgets));
        EXPECT_EQ (layoutOf (machine, c.cells), c.layout) << c.widgets << " widgets, " << c.cells << " cells";
    }
}

// The state block holds "filename" and the script path, then "parameters", then each knob's name
// with its double and each file widget's name prefixed by "#" with its path. 0.1 + 0.2 is not
// exactly 0.3, so the equality checks show all bits of the double are kept.
TEST (LuaMidiProcessor, StateStoresValuesByNameAndRestoresThemInAnyOrder)
{
    LuaMachineRig first;
    auto& saved = first.make ("gain = 0.5 sample = '' function OnStart() Knob('gain', 0, 0, 2) File('sample') end");
    saved.getHost()->setGlobalNumber ("gain", 0.1 + 0.2);
    saved.setParameterText (1, "/nowhere/a.wav");
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    const auto path = first.scripts.folder.getChildFile ("Machine.lua").getFullPathName();
    StateBytes expected;
    expected.text ("filename").text (path).text ("parameters").text ("gain").number (0.1 + 0.2).text ("#sample").text ("/nowhere/a.wav");
    EXPECT_EQ (state, expected.block);

    LuaMachineRig second;
    // Here the widgets are in a different order, with an extra text widget, and the file is named
    // differently. Values are still matched by name, so the file path lands on index 0.
    auto& reordered = second.make ("gain = 1 sample = '' function OnStart() File('sample') Text(0, 'x') Knob('gain', 0, 0, 2) end", "Other.lua");
    reordered.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reordered.getHost()->getGlobalNumber ("gain"), 0.1 + 0.2);
    EXPECT_EQ (reordered.getParameterText (0), "/nowhere/a.wav");

    juce::String error;
    // A second machine loaded from the same script file must write back a block byte-for-byte
    // equal to the one it restored.
    auto same = LuaMidiProcessor::createFromFile (first.scripts.folder.getChildFile ("Machine.lua"), first.scripts.folder, error);
    ASSERT_NE (same, nullptr);
    same->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    same->getStateInformation (again);
    EXPECT_EQ (again, state);
}

// Without widgets there is no "parameters" section. The block held "junk" beforehand, and the
// result must equal only the filename part, so writing replaces the old contents rather than
// appending.
TEST (LuaMidiProcessor, StateWithoutWidgetsHoldsOnlyTheFileName)
{
    LuaMachineRig rig;
    auto& machine = rig.make ("x = 1");
    juce::MemoryBlock state ("junk", 4);
    machine.getStateInformation (state);
    StateBytes expected;
    expected.text ("filename").text (rig.scripts.folder.getChildFile ("Machine.lua").getFullPathName());
    EXPECT_EQ (state, expected.block);
}

// Every prefix of a full state block is applied in turn, from zero bytes up to the whole block.
// The full block, applied last, sets gain and the file name. The unknown name "unknown" must not
// create a global, so it still reads 0.
TEST (LuaMidiProcessor, TruncatedOrGarbageStateChangesNothingHarmful)
{
    LuaMachineRig rig;
    auto& machine = rig.make ("gain = 0.5 name = '' function OnStart() Knob('gain') File('name') end function OnNote(c, p, v) Note(c, p, v) end");
    StateBytes full;
    full.text ("filename").text ("/a/Machine.lua").text ("parameters").text ("gain").number (0.25).text ("#name").text ("relative").text ("unknown").number (9.0);
    for (size_t size = 0; size <= full.block.getSize(); ++size)
        machine.setStateInformation (full.block.getData(), (int) size);
    EXPECT_EQ (machine.getHost()->getGlobalNumber ("gain"), 0.25);
    EXPECT_EQ (machine.getHost()->getGlobalString ("name"), "relative");
    EXPECT_EQ (machine.getHost()->getGlobalNumber ("unknown"), 0.0);

    // Seed 7 repeats the same 200 random blocks of up to 63 bytes on every run. Every other block
    // over 20 bytes starts with a valid header, so the parser gets past the header into random
    // value bytes.
    juce::Random random (7);
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock garbage ((size_t) random.nextInt (64));
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        if (i % 2 == 0 && garbage.getSize() > 20)
            std::memcpy (garbage.getData(), "filename\0x\0parameters\0", 22);
        machine.setStateInformation (garbage.getData(), (int) garbage.getSize());
    }
    // A null pointer with a nonzero size must also be ignored.
    machine.setStateInformation (nullptr, 10);

    // After all that bad state, the script's OnNote still passes a struck note on unchanged.
    test::MachineRig blocks (machine);
    blocks.strike (1, 40, 90.0f);
    EXPECT_EQ (blocks.noteBlock(), Lines { "on 1 40 90" });
}

// A script with no event callbacks still passes the controller, a centred bend of 8192 and the
// note-on on, in that order. After a bend with another value in its last argument, the output note
// follows the pitch to 45.5 but keeps amplitude 90. Two blocks later its age is 2 frames.
TEST (LuaMidiProcessor, EventsWithoutCallbacksPassThroughExceptPressure)
{
    LuaMachineRig rig;
    auto& machine = rig.make ("function OnStart() end");
    test::MachineRig blocks (machine);
    blocks.strike (2, 45, 90.0f);
    blocks.controller (3, 7, 100);
    EXPECT_EQ (blocks.block(), (Lines { "cc 3 7 100", "bend 2 8192", "on 2 45 90" }));
    blocks.bend (2, 45, 45.5f, 30.0f);
    blocks.block();
    const auto* note = blocks.outputNote (2, 45);
    ASSERT_NE (note, nullptr);
    EXPECT_FLOAT_EQ (note->currentPitch(), 45.5f);
    EXPECT_FLOAT_EQ (note->currentAmplitude(), 90.0f);
    EXPECT_EQ (note->frames, 2);
    blocks.release (2, 45);
    EXPECT_EQ (blocks.noteBlock(), Lines { "off 2 45" });
}

// OnNote moves the note up 12 and OnControl moves the controller number up by one. The empty
// OnBend swallows the bend, so the output note stays at 52 and its release arrives as "off 1 52".
TEST (LuaMidiProcessor, HandledEventsAreNotPassedOn)
{
    LuaMachineRig rig;
    auto& machine = rig.make (R"(
function OnNote(c, p, v) Note(c, p + 12, v) end
function OnControl(c, n, v) Control(c, n + 1, v) end
function OnBend(c, p, b) end
)");
    test::MachineRig blocks (machine);
    blocks.strike (1, 40, 80.0f);
    blocks.controller (1, 7, 10);
    EXPECT_EQ (blocks.block(), (Lines { "cc 1 8 10", "bend 1 8192", "on 1 52 80" }));
    blocks.bend (1, 40, 40.7f, 80.0f);
    blocks.block();
    EXPECT_FLOAT_EQ (blocks.outputNote (1, 52)->currentPitch(), 52.0f);
    blocks.release (1, 40);
    EXPECT_EQ (blocks.noteBlock(), Lines { "off 1 52" });
}

// Only an absolute path to a regular file loads. A relative name, a missing file, a folder and a
// FIFO must all leave "loaded" unset, yet the path is stored as the parameter text in every case.
// The file is split into lines without their CRLF or LF endings, and the lines are indexed from 0.
// So for the three lines "C", "F" and "G", Lua's # gives 2, and the expected text is
// "sample:CFG:2".
TEST (LuaMidiProcessor, FileWidgetLoadsOnlyAbsoluteRegularFiles)
{
    ScriptFolder files;
    const auto regular = files.write ("chords.txt", "C\r\nF\nG\n");
    const auto fifo = files.folder.getChildFile ("pipe");
    // mkfifo is POSIX, so this case runs only where that call exists.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case { juce::String path; bool loads; };
    const Case cases[] = { { regular.getFullPathName(), true }, { "chords.txt", false },
                           { files.folder.getChildFile ("missing.txt").getFullPathName(), false },
                           { files.folder.getFullPathName(), false }, { fifo.getFullPathName(), false } };
    for (const auto& c : cases)
    {
        LuaMachineRig rig;
        auto& machine = rig.make ("sample = '' function OnStart() File('sample') end function OnFileLoaded(name, lines) loaded = name .. ':' .. lines[0] .. lines[1] .. lines[2] .. ':' .. #lines end");
        machine.setParameterText (0, c.path);
        EXPECT_EQ (machine.getParameterText (0), c.path);
        EXPECT_EQ (machine.getHost()->getGlobalString ("loaded"), c.loads ? "sample:CFG:2" : "") << c.path;
    }
}

// Knob called inside OnNote, after OnStart has returned, adds no parameter.
TEST (LuaMidiProcessor, WidgetsDeclaredAfterStartAreIgnored)
{
    LuaMachineRig rig;
    auto& machine = rig.make ("function OnStart() Knob('a') end function OnNote(c, p, v) Knob('late') end");
    test::MachineRig blocks (machine);
    blocks.strike (1, 40, 90.0f);
    blocks.block();
    EXPECT_EQ (machine.getNumParameters(), 1);
}

// A file without the .lua extension is refused, and a syntax error returns null with an error
// starting with the line number. A missing .lua file still makes a machine with an empty error,
// but it queues the read failure as an output line and has no parameters.
TEST (LuaMidiProcessor, CreationNeedsALuaFileThatRuns)
{
    ScriptFolder folder;
    juce::String error;
    EXPECT_EQ (LuaMidiProcessor::createFromFile (folder.write ("Notes.txt", "x = 1"), folder.folder, error), nullptr);
    EXPECT_EQ (LuaMidiProcessor::createFromFile (folder.write ("Broken.lua", "x = = 1"), folder.folder, error), nullptr);
    EXPECT_TRUE (error.startsWith ("1:")) << error;

    const auto missing = folder.folder.getChildFile ("Gone.lua");
    auto machine = LuaMidiProcessor::createFromFile (missing, folder.folder, error);
    ASSERT_NE (machine, nullptr);
    EXPECT_TRUE (error.isEmpty());
    juce::String line;
    ASSERT_TRUE (machine->getHost()->popOutput (line));
    EXPECT_EQ (line, "Could not read script file: " + missing.getFullPathName());
    EXPECT_EQ (machine->getNumParameters(), 0);
}

TEST (LuaMidiProcessor, DestructionRunsOnEnd)
{
    ScriptFolder folder;
    const auto mark = folder.folder.getChildFile ("ended.txt");
    {
        LuaMachineRig rig;
        rig.make ("function OnEnd() local f = io.open('" + mark.getFullPathName().toStdString() + "', 'w') f:write('ended') f:close() end");
    }
    EXPECT_EQ (mark.loadFileAsString(), "ended");
}

// Apart from the name, descriptive name and file path, which come from the script file, every
// field checked is a fixed value, including the modification time and the single program called
// "default".
TEST (LuaMidiProcessor, DescriptionNamesTheScriptFile)
{
    LuaMachineRig rig;
    auto& machine = rig.make ("x = 1", "Fixed Velocity.lua");
    juce::PluginDescription d;
    machine.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "Fixed Velocity");
    EXPECT_EQ (d.descriptiveName, "Fixed Velocity");
    EXPECT_EQ (d.pluginFormatName, "MidiMachine");
    EXPECT_EQ (d.category, "MidiMachine");
    EXPECT_EQ (d.manufacturerName, "Vennor");
    EXPECT_EQ (d.version, "1.0");
    EXPECT_EQ (d.fileOrIdentifier, rig.scripts.folder.getChildFile ("Fixed Velocity.lua").getFullPathName());
    EXPECT_EQ (d.lastFileModTime, juce::Time (2015, 1, 1, 1, 1, 0, 0, true));
    EXPECT_EQ (machine.getNumPrograms(), 1);
    EXPECT_EQ (machine.getProgramName (0), "default");
}
} // namespace corvane
