#pragma once

#include "MidiProcessors/Lua/LuaAPI.h"

struct lua_State;

namespace corvane
{

/** The global functions through which a MIDI-machine script emits MIDI into
    its host's output frame (Note, AfterTouch, Bend, Control), declares widgets
    to the host's listeners (Text, Knob, List, File), prints into the output
    queue (Print) and runs further scripts (Include).

    Arguments are read leniently: a missing or non-numeric number reads 0,
    integers are truncated toward zero (NaN reads 0, huge values saturate), a
    number where text is expected is written as Lua writes it. A call whose
    arguments fail its checks does nothing and raises nothing; so does a name
    or text that is neither a string nor a number.

    Threads: whichever thread runs the script, under the host's lock.
*/
struct LuaScriptGlobals
{
    /** Registers every global, each a closure that finds host through its upvalue. */
    static void registerAll (lua_State* state, LuaAPI& host);

    /** A number argument as an integer: truncated toward zero, NaN 0, out of range saturated. */
    static int toInteger (double value) noexcept;

    // The parts of the host the globals work on.
    static VorlanFrame& outputFrameOf (LuaAPI& host) noexcept { return host.outputFrame; }
    static const std::vector<LuaAPI::Listener*>& listenersOf (LuaAPI& host) noexcept { return host.listeners; }
    static const juce::File& scriptFolderOf (LuaAPI& host) noexcept { return host.scriptFolder; }
    /** Runs an included text in the running state; its errors are dropped. */
    static void runIncluded (LuaAPI& host, lua_State* state, const std::string& text);
};
} // namespace corvane
