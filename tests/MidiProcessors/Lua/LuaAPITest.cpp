/*
 * Tests how a Lua script host loads a script and runs its callbacks. HostRig loads a script text
 * or a file, collects the load error in rig.error and the printed output through lines(), and
 * reads globals back with text() and number(). The cases cover how load and callback errors become
 * one-line messages, which callbacks count as taking part, the 299-line output limit, how file
 * lines and start info reach the script, globals that convert nothing, and a stack that stays
 * balanced over many events.
 */
#include "MidiProcessors/Lua/ScriptRig.h"

#include <gtest/gtest.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
/** Calls every operation of a host; true when any reported taking part. */
bool anyOperationTakesPart (LuaAPI& host)
{
    juce::String description, link;
    ScriptFrameValues values;
    // Each result is or-ed in with |=, which does not short-circuit, so every operation runs even
    // after one reports taking part.
    bool any = host.start (0.0, description, link);
    any |= host.processFrame (0.0, values);
    any |= host.noteReceived (0.0, 1, 40, 100);
    any |= host.afterTouchReceived (0.0, 1, 40, 10);
    any |= host.bendReceived (0.0, 1, 40, 0.5);
    any |= host.controlReceived (0.0, 1, 7, 3);
    any |= host.fileLoaded ("f", {});
    any |= host.stop (0.0);
    return any;
}

// Defines every callback with an empty body, so a host that loads it has each one.
constexpr const char* allCallbacks = R"(
function OnStart(info) end
function OnEnd() end
function OnFrame(notes, frame, voices) end
function OnNote(c, p, v) end
function OnBend(c, p, b) end
function OnAfterTouch(c, p, v) end
function OnControl(c, n, v) end
function OnFileLoaded(name, lines) end
)";
} // namespace

TEST (LuaAPI, SyntaxErrorGivesItsLineAndAHostThatTakesPartInNothing)
{
    HostRig rig;
    auto& host = rig.load ("function OnNote() end\nfunction OnFrame() end\nx = = 3\n" + std::string (allCallbacks));
    EXPECT_TRUE (rig.error.startsWith ("3:")) << rig.error;
    EXPECT_FALSE (host.hasCallbacks());
    EXPECT_FALSE (anyOperationTakesPart (host));
}

TEST (LuaAPI, ScriptWithCallbacksTakesPartInEveryOperation)
{
    HostRig rig;
    auto& host = rig.load (allCallbacks);
    EXPECT_TRUE (rig.error.isEmpty()) << rig.error;
    EXPECT_TRUE (host.hasCallbacks());
    // An empty OnNote still counts as handling the event, and it prints nothing.
    EXPECT_TRUE (host.noteReceived (0.0, 1, 40, 100));
    EXPECT_TRUE (host.fileLoaded ("f", {}));
    EXPECT_TRUE (rig.lines().empty());
}

TEST (LuaAPI, ErrorTextLosesTheChunkNameButKeepsTheLine)
{
    HostRig rig;
    rig.load ("local a = 1\nlocal b = 2\nerror('stop here')\n");
    // The chunk name is stripped, leaving the line number and the message.
    EXPECT_EQ (rig.error, "3: stop here");
}

TEST (LuaAPI, TextEndsAtTheFirstZeroByteAndCarriageReturnsAreLineEnds)
{
    HostRig rig;
    // Carriage returns end lines here, and the hits global counts calls to OnNote.
    const auto file = rig.scripts.write ("Zero.lua", "-- a factory machine\r\nfunction OnNote(c, p, v) hits = (hits or 0) + 1 end\r\n", true);
    rig.host = LuaAPI::create (rig.frame, file, rig.scripts.folder, rig.error, &rig.listener);
    ASSERT_NE (rig.host, nullptr);
    EXPECT_TRUE (rig.error.isEmpty()) << rig.error;
    EXPECT_TRUE (rig.host->noteReceived (0.0, 1, 40, 90));
    EXPECT_EQ (rig.number ("hits"), 1.0);
}

TEST (LuaAPI, UnreadableScriptRunsEmptyWithTheListenerAttachedAndSaysWhy)
{
    HostRig rig;
    const auto missing = rig.scripts.folder.getChildFile ("Gone.lua");
    // The host is still built for a missing file, with no load error, and it reports callbacks.
    rig.host = LuaAPI::create (rig.frame, missing, rig.scripts.folder, rig.error, &rig.listener);
    ASSERT_NE (rig.host, nullptr);
    EXPECT_TRUE (rig.error.isEmpty());
    EXPECT_TRUE (rig.host->hasCallbacks());
    // The reason is printed as one output line holding the full path.
    EXPECT_EQ (rig.lines(), std::vector<std::string> { ("Could not read script file: " + missing.getFullPathName()).toStdString() });
    EXPECT_FALSE (rig.host->noteReceived (0.0, 1, 40, 90));
    // A script run afterwards still reaches the listener, and the knob is declared with its
    // default numbers.
    rig.run ("Knob('late')");
    EXPECT_EQ (rig.listener.declared, std::vector<std::string> { "knob late 0 1 0.01 0" });
}

TEST (LuaAPI, CallbackThatIsNotAFunctionIsNotCalled)
{
    HostRig rig;
    // OnNote holds a number, so the event is not handled and no error line is printed.
    auto& host = rig.load ("OnNote = 5\n");
    EXPECT_FALSE (host.noteReceived (0.0, 1, 40, 90));
    EXPECT_TRUE (rig.lines().empty());
}

TEST (LuaAPI, CallbackErrorIsOneLineAndTheEventStillCountsAsHandled)
{
    struct Case { const char* raise; std::string line; };
    // Level 0 gives the bare message, a number comes out as its text, a table gives an empty
    // message, and the default level adds "1: ".
    for (const auto& c : { Case { "error('boom', 0)", "boom" }, Case { "error(42)", "42" }, Case { "error({})", "" },
                           Case { "error('boom')", "1: boom" } })
    {
        HostRig rig;
        auto& host = rig.load (std::string ("function OnNote(c, p, v) ") + c.raise + " end");
        EXPECT_TRUE (host.noteReceived (0.0, 1, 40, 90)) << c.raise;
        const auto lines = rig.lines();
        ASSERT_EQ (lines.size(), 1u) << c.raise;
        EXPECT_TRUE (lines[0].ends_with (c.line)) << lines[0];
        // A second call after the error is still handled.
        EXPECT_TRUE (host.noteReceived (0.0, 1, 41, 90)); // the state stays usable
    }
}

TEST (LuaAPI, OutputKeepsTheNewest299Lines)
{
    HostRig rig;
    // 305 lines are printed and 299 kept, so the first one left is 305 - 299 + 1 = 7.
    rig.load ("for i = 1, 305 do Print(i) end");
    const auto lines = rig.lines();
    ASSERT_EQ (lines.size(), 299u);
    EXPECT_EQ (lines.front(), "7");
    EXPECT_EQ (lines.back(), "305");
}

TEST (LuaAPI, FileLoadedHandsTheLinesUnderKeysFromZero)
{
    HostRig rig;
    // Lines go under keys 0, 1 and 2. Lua's # counts from key 1, so the length reads 2.
    auto& host = rig.load ("function OnFileLoaded(name, t) who = name first = t[0] last = t[2] length = #t end");
    EXPECT_TRUE (host.fileLoaded ("chords", { "one", "two", "three" }));
    EXPECT_EQ (rig.text ("who"), "chords");
    EXPECT_EQ (rig.text ("first"), "one");
    EXPECT_EQ (rig.text ("last"), "three");
    EXPECT_EQ (rig.number ("length"), 2.0);
}

TEST (LuaAPI, StartTakesOnlyStringDescriptionAndLink)
{
    HostRig rig;
    // The numeric description is ignored and the original text stays; the string link is taken.
    auto& host = rig.load ("function OnStart(info) info.description = 12 info.link = 'https://example.org/machines' end");
    juce::String description = "kept", link;
    EXPECT_TRUE (host.start (0.0, description, link));
    EXPECT_EQ (description, "kept");
    EXPECT_EQ (link, "https://example.org/machines");
}

TEST (LuaAPI, CallbacksDefinedAfterTheFirstRunAreNeverCalled)
{
    HostRig rig;
    // OnFrame only exists after OnStart has run, too late to be picked up, so the frame block is
    // not handled and framed stays unset.
    auto& host = rig.load ("function OnStart(info) function OnFrame() framed = true end end");
    juce::String description, link;
    EXPECT_TRUE (host.start (0.0, description, link));
    EXPECT_FALSE (rig.frameBlock());
    // An unset global reads as an empty string and as 0.
    EXPECT_EQ (rig.text ("framed"), "");
    EXPECT_EQ (rig.number ("framed"), 0.0);
}

TEST (LuaAPI, GlobalAccessorsConvertNothing)
{
    HostRig rig;
    auto& host = rig.load ("s = '5' n = 5");
    // A string holding a number reads as 0, and a number reads as an empty string.
    EXPECT_EQ (host.getGlobalNumber ("s"), 0.0);
    EXPECT_EQ (host.getGlobalString ("n"), "");
    host.setGlobalNumber ("x", 0.1 + 0.2);
    // A double and a non-ASCII UTF-8 string both come back unchanged.
    EXPECT_EQ (host.getGlobalNumber ("x"), 0.1 + 0.2);
    const juce::String accented (juce::CharPointer_UTF8 ("h\xc3\xa9llo"));
    host.setGlobalString ("t", accented);
    EXPECT_EQ (host.getGlobalString ("t"), accented);
}

TEST (LuaAPI, StackStaysBalancedOverManyBlocksAndEvents)
{
    HostRig rig;
    // OnFrame raises an error every 100th call and returns three values, OnNote sends a note, and
    // OnControl always raises a table.
    auto& host = rig.load (R"(
function OnFrame(notes, frame, voices) count = (count or 0) + 1 if count % 100 == 0 then error('tick') end return 1, 2, 3 end
function OnNote(c, p, v) Note(c, p + 12, v) return true end
function OnControl(c, n, v) error({}) end
)");
    const int top = host.getStackTop();
    for (int i = 0; i < 10000; ++i)
    {
        rig.frameBlock();
        host.noteReceived (0.0, 1, 40 + i % 12, i % 2 == 0 ? 100 : 0);
        host.controlReceived (0.0, 1, 7, i % 128);
        host.bendReceived (0.0, 1, 40, 0.25);
        host.getGlobalNumber ("count");
        host.setGlobalString ("label", "x");
        // After each round of events the stack top must equal its value after loading.
        ASSERT_EQ (host.getStackTop(), top) << "block " << i;
        rig.lines();
    }
    // count is raised before the error, so the failing calls still count: 10000 in all.
    EXPECT_EQ (rig.number ("count"), 10000.0);
}

TEST (LuaAPI, BendStoresItsTimeAndTheFrameStoresItsTime)
{
    HostRig rig;
    auto& host = rig.load ("function OnBend() end function OnFrame() end");
    // A bend sets the running time, and so does a frame.
    host.bendReceived (12.5, 1, 40, 0.5);
    EXPECT_EQ (host.getRunningTime(), 12.5);
    host.processFrame (20.0, {});
    EXPECT_EQ (host.getRunningTime(), 20.0);
    host.noteReceived (30.0, 1, 40, 1);
    // A note leaves it unchanged.
    EXPECT_EQ (host.getRunningTime(), 20.0);
}
} // namespace corvane
