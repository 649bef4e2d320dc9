/*
 * Checks the script host's time limits and the way it contains errors. Endless loops, loops
 * retried through pcall, and endless recursion inside a callback each end with one output line,
 * and later calls then run normally. An endless loop at the top level fails the load and leaves no
 * callbacks. A callback that waits for the host lock gets its full time once it holds the lock.
 * Errors raised by finalisers and by metamethods on the globals are reported as output lines.
 * HostRig loads script text with the given limits; its run executes a chunk and returns its error
 * text, and its lines drains printed output.
 */
#include "MidiProcessors/Lua/ScriptRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace corvane
{
using namespace corvane::test;

namespace
{
// Short enough that each runaway ends quickly, long enough that a healthy
// call held back by a loaded machine is not taken for one.
constexpr ScriptTimeLimits shortLimits { 100.0, 1000.0 };
const std::string tooLong = "script ran too long";

// True when any line contains text as a substring, because finaliser errors carry more than the
// raised message.
bool contains (const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of (lines.begin(), lines.end(), [&] (const auto& line) { return line.find (text) != std::string::npos; });
}
} // namespace

TEST (LuaRunaway, EndlessLoopsEndWithOneLineAndLaterCallsRunNormally)
{
    struct Case { const char* name; const char* script; };
    const Case cases[] = {
        { "frame", "function OnFrame() if stuck then while true do end end frames = (frames or 0) + 1 end" },
        { "note", "function OnNote(c, p, v) if stuck then while true do end end notes = (notes or 0) + 1 end" },
        { "pcall", "function OnNote(c, p, v) if stuck then while true do pcall(function() while true do end end) end end notes = (notes or 0) + 1 end" },
        { "recursion", "function OnNote(c, p, v) if stuck then local function f(n) return f(n + 1) + 1 end f(1) end notes = (notes or 0) + 1 end" },
    };
    for (const auto& c : cases)
    {
        HostRig rig;
        auto& host = rig.load (c.script, shortLimits);
        rig.run ("stuck = true");
        // The frame case is driven by a frame block and the others by a note. Even a call stopped
        // for running too long counts as handled.
        const bool handled = c.name == std::string ("frame") ? rig.frameBlock() : host.noteReceived (0.0, 1, 40, 100);
        EXPECT_TRUE (handled) << c.name;
        const auto lines = rig.lines();
        ASSERT_EQ (lines.size(), 1u) << c.name;
        // For the recursion case only the number of lines is checked, not their text.
        if (c.name != std::string ("recursion"))
        {
            EXPECT_EQ (lines[0], tooLong) << c.name;
        }
        rig.run ("stuck = false");
        for (int i = 0; i < 3; ++i)
            c.name == std::string ("frame") ? rig.frameBlock() : host.noteReceived (0.0, 1, 40, 100);
        // The stuck call was stopped before its counter line, so only the three later calls count:
        // 3.
        EXPECT_EQ (rig.number (c.name == std::string ("frame") ? "frames" : "notes"), 3.0) << c.name;
        EXPECT_TRUE (rig.lines().empty()) << c.name;
    }
}

TEST (LuaRunaway, EndlessLoopAtTheTopLevelIsARunError)
{
    HostRig rig;
    // OnNote is defined before the endless loop, but the load fails with the time-limit error, so
    // the host reports no callbacks and handles no note.
    auto& host = rig.load ("function OnNote() end\nwhile true do end", shortLimits);
    EXPECT_EQ (rig.error.toStdString(), tooLong);
    EXPECT_FALSE (host.hasCallbacks());
    EXPECT_FALSE (host.noteReceived (0.0, 1, 40, 100));
}

// The message thread calls fileLoaded, whose script busy-waits 0.15 s while holding the host lock.
// The frame block started meanwhile must wait for the lock and then still finish its own loop
// without being cut short. This shows its deadline counts from when it gets the lock.
TEST (LuaRunaway, DeadlineStartsOnceTheLockIsHeld)
{
    // Tells the test when the message thread's callback holds the host lock.
    struct EntryListener : LuaAPI::Listener
    {
        std::atomic<bool> entered { false };
        void textDeclared (const juce::String&, int) override {}
        // OnFileLoaded calls Knob first, so this fires only once the file callback is running
        // inside the lock.
        void knobDeclared (const juce::String&, double, double, double, int) override { entered = true; }
        void listDeclared (const juce::String&, int, const juce::StringArray&) override {}
        void fileDeclared (const juce::String&, int) override {}
    } listener;

    HostRig rig;
    const auto file = rig.scripts.write ("Wait.lua", R"(
function OnFileLoaded() Knob('entered') local t = os.clock() while os.clock() - t < 0.15 do end end
function OnFrame() for i = 1, 20000 do end framed = true end
)");
    rig.host = LuaAPI::create (rig.frame, file, rig.scripts.folder, rig.error, &listener, { 50.0, 10000.0 });
    std::thread message ([&] { rig.host->fileLoaded ("f", { "line" }); });
    while (! listener.entered)
        std::this_thread::yield();
    // Waits at least 100 ms for the file's callback, then runs its own
    // (far more than one hook interval) in full.
    EXPECT_TRUE (rig.frameBlock());
    message.join();
    // An empty result means the chunk raised no error, so framed was set by the frame callback.
    EXPECT_EQ (rig.run ("assert(framed == true)"), "");
    EXPECT_TRUE (rig.lines().empty());
}

// The first frame block creates 50 tables whose finalisers raise, and the second forces a
// collection. Later blocks keep running, and the "gc boom" errors must come out as lines. keeper
// raises in its finaliser when the host closes.
TEST (LuaFailures, RaisingFinalisersAreCaught)
{
    HostRig rig;
    rig.load (R"(
function OnFrame(notes)
  blocks = (blocks or 0) + 1
  if blocks == 1 then for i = 1, 50 do setmetatable({}, { __gc = function() error('gc boom') end }) end end
  if blocks == 2 then collectgarbage() end
  frames = (frames or 0) + 1
end
keeper = setmetatable({}, { __gc = function() error('at close') end })
)");
    rig.frame.addNote (1, 40, 90.0f, false);
    for (int i = 0; i < 100; ++i)
        rig.frameBlock();
    // Finalisers still pending raise at later collections; let them all run.
    for (int i = 0; i < 100 && ! rig.run ("collectgarbage()").empty(); ++i) {}
    EXPECT_TRUE (contains (rig.lines(), "gc boom"));
    // Once the finaliser errors are drained, five frame blocks must count exactly five and print
    // nothing.
    rig.host->setGlobalNumber ("frames", 0.0);
    for (int i = 0; i < 5; ++i)
        rig.frameBlock();
    EXPECT_EQ (rig.number ("frames"), 5.0);
    EXPECT_TRUE (rig.lines().empty());
    rig.host.reset(); // the closing finaliser's error goes nowhere
}

// OnNote installs __index and __newindex handlers on _G that raise. The host's global accessors
// must then return 0 or "" for missing names and give up on new ones, with each raise reported as
// a line. Lua calls these handlers only for absent keys, so reading and changing the existing
// "value" still work. The five lines come in call order; fileLoaded returns false and adds none.
TEST (LuaFailures, RaisingMetamethodsOnTheGlobalsReachNoAccessor)
{
    HostRig rig;
    auto& host = rig.load (R"(
value = 3
function OnNote(c, p, v)
  setmetatable(_G, { __index = function(t, k) error('no ' .. k) end, __newindex = function(t, k, v) error('read-only ' .. k) end })
end
function OnFrame(notes) local x = undefinedName end
)");
    EXPECT_TRUE (host.noteReceived (0.0, 1, 40, 100));
    EXPECT_EQ (host.getGlobalNumber ("missing"), 0.0);
    EXPECT_EQ (host.getGlobalString ("missingText"), "");
    host.setGlobalNumber ("fresh", 1.0);
    host.setGlobalString ("freshText", "x");
    EXPECT_EQ (host.getGlobalNumber ("value"), 3.0);
    host.setGlobalNumber ("value", 4.0);
    EXPECT_EQ (host.getGlobalNumber ("value"), 4.0);
    EXPECT_TRUE (rig.frameBlock());
    EXPECT_TRUE (host.fileLoaded ("f", {}) == false);
    const auto lines = rig.lines();
    ASSERT_EQ (lines.size(), 5u);
    EXPECT_TRUE (lines[0].ends_with ("no missing")) << lines[0];
    EXPECT_TRUE (lines[1].ends_with ("no missingText")) << lines[1];
    EXPECT_TRUE (lines[2].ends_with ("read-only fresh")) << lines[2];
    EXPECT_TRUE (lines[3].ends_with ("read-only freshText")) << lines[3];
    EXPECT_TRUE (lines[4].ends_with ("no undefinedName")) << lines[4];
}
} // namespace corvane
