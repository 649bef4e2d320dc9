/*
 * Defines the C functions a script calls as globals. Print writes a line to the host's output, and
 * Note, AfterTouch, Bend and Control write to the host's output frame. Text, Knob, List and File
 * report widget declarations to each listener, and Include runs another script file. Each one is
 * wrapped by guarded and registered as a closure over the host, so the body receives that host
 * along with the Lua state. Most calls ignore invalid arguments and do nothing, instead of raising
 * a Lua error.
 */
#include "MidiProcessors/Lua/LuaScriptGlobals.h"

#include "MidiProcessors/Lua/LuaAPI.h"
#include "MidiProcessors/Lua/LuaArguments.h"
#include "MidiProcessors/Lua/LuaVoiceGlobals.h"
#include "MidiProcessors/Lua/ScriptFiles.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <optional>
#include <string>

namespace corvane
{
namespace
{
using namespace LuaArguments;

bool isChannel (int channel) { return channel >= 1 && channel <= 16; }
int clampedMidiByte (int value) { return juce::jlimit (0, 127, value); }

// Like Lua's own print, this passes each argument through the global tostring and joins the
// results with single spaces into one output line. A tostring that returns anything but a string
// or number raises an error.
int print (lua_State* state, LuaAPI& host)
{
    const int count = lua_gettop (state);
    lua_getglobal (state, "tostring");
    const int tostring = lua_gettop (state);
    std::string line;
    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue (state, tostring);
        lua_pushvalue (state, i);
        lua_call (state, 1, 1);
        const int type = lua_type (state, -1);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
        {
            lua_pushliteral (state, "'tostring' must return a string to 'print'");
            return lua_error (state);
        }
        size_t length = 0;
        const char* text = lua_tolstring (state, -1, &length);
        if (i > 1)
            line += ' ';
        line.append (text, length);
        lua_pop (state, 1);
    }
    host.pushOutput (juce::String::fromUTF8 (line.data(), (int) line.size()));
    return 0;
}

/** The (channel, pitch, value) calls: exactly three arguments, channel 1..16,
    pitch from lowestPitch to 127; value as readValue reads argument 3. */
struct NoteCall
{
    int channel = 0, pitch = 0;
};

std::optional<NoteCall> noteCall (lua_State* state, int lowestPitch)
{
    // Any other argument count drops the call, so Note(1, 60) does nothing rather than reading a
    // missing velocity as 0.
    if (lua_gettop (state) != 3)
        return std::nullopt;
    // Channel and pitch are truncated, so 60.7 plays pitch 60.
    NoteCall call { integerArgument (state, 1), integerArgument (state, 2) };
    if (! isChannel (call.channel) || call.pitch < lowestPitch || call.pitch > 127)
        return std::nullopt;
    return call;
}

int note (lua_State* state, LuaAPI& host)
{
    const auto call = noteCall (state, 0);
    if (! call)
        return 0;
    // Velocity is clamped to 0..127: 200 plays at 127, and 0 or any negative value releases the
    // note.
    const int velocity = clampedMidiByte (integerArgument (state, 3));
    auto& frame = LuaScriptGlobals::outputFrameOf (host);
    if (velocity == 0)
        frame.removeNote (call->channel, call->pitch, nullptr);
    else if (frame.addNote (call->channel, call->pitch, (float) velocity, false))
        frame.notes.back().frames = 0; // the machine's ageing makes it new in this block
    return 0;
}

int afterTouch (lua_State* state, LuaAPI& host)
{
    const auto call = noteCall (state, 0);
    if (! call)
        return 0;
    // Pressure only lands on a note already sounding in the output; otherwise it is dropped.
    if (auto* sounding = LuaScriptGlobals::outputFrameOf (host).findNote (call->channel, call->pitch))
        sounding->amplitudeHistory.write ((float) clampedMidiByte (integerArgument (state, 3)));
    return 0;
}

int bend (lua_State* state, LuaAPI& host)
{
    // Bend takes pitches from 1 upward and writes an absolute pitch, so Bend(1, 60, -2) writes 58.
    const auto call = noteCall (state, 1);
    if (! call)
        return 0;
    if (auto* sounding = LuaScriptGlobals::outputFrameOf (host).findNote (call->channel, call->pitch))
        sounding->pitchHistory.write ((float) (call->pitch + numberArgument (state, 3)));
    return 0;
}

int control (lua_State* state, LuaAPI& host)
{
    const auto call = noteCall (state, 0);
    if (! call)
        return 0;
    const int value = clampedMidiByte (integerArgument (state, 3));
    // Here the pitch slot carries the controller number, which is also checked to be in 0..127.
    LuaScriptGlobals::outputFrameOf (host).addMidiEvent (juce::MidiMessage::controllerEvent (call->channel, call->pitch, value));
    return 0;
}

// A missing argument reads 0, as does a present one that is not a number.
int optionalInteger (lua_State* state, int index) { return lua_gettop (state) >= index ? integerArgument (state, index) : 0; }

double optionalNumber (lua_State* state, int index, double fallback)
{
    return lua_gettop (state) >= index ? numberArgument (state, index) : fallback;
}

int text (lua_State* state, LuaAPI& host)
{
    if (lua_gettop (state) < 1)
        return 0;
    // Argument 1 is the declared value. A label that is neither a string nor a number cancels the
    // declaration, while a missing label leaves it empty.
    const int value = integerArgument (state, 1);
    juce::String label;
    if (lua_gettop (state) >= 2)
    {
        const auto given = textArgument (state, 2);
        if (! given)
            return 0;
        label = *given;
    }
    for (auto* listener : LuaScriptGlobals::listenersOf (host))
        listener->textDeclared (label, value);
    return 0;
}

/** The name and value that Knob, List and File start with; nothing when
    the name is missing or neither a string nor a number. */
struct Declaration
{
    juce::String name;
    int value = 0;
};

std::optional<Declaration> declaration (lua_State* state)
{
    const auto name = lua_gettop (state) >= 1 ? textArgument (state, 1) : std::nullopt;
    if (! name)
        return std::nullopt;
    return Declaration { *name, optionalInteger (state, 2) };
}

int knob (lua_State* state, LuaAPI& host)
{
    const auto declared = declaration (state);
    if (! declared)
        return 0;
    const double minimum = optionalNumber (state, 3, 0.0);
    const double maximum = optionalNumber (state, 4, 1.0);
    // When arguments are missing, the defaults are a range of 0 to 1 with a step of 0.01.
    const double step = optionalNumber (state, 5, 0.01);
    for (auto* listener : LuaScriptGlobals::listenersOf (host))
        listener->knobDeclared (declared->name, minimum, maximum, step, declared->value);
    return 0;
}

int list (lua_State* state, LuaAPI& host)
{
    const auto declared = declaration (state);
    if (! declared)
        return 0;
    juce::StringArray items;
    for (int i = 3; i <= lua_gettop (state); ++i)
        items.add (textArgument (state, i).value_or ("?"));
    for (auto* listener : LuaScriptGlobals::listenersOf (host))
        listener->listDeclared (declared->name, declared->value, items);
    return 0;
}

int file (lua_State* state, LuaAPI& host)
{
    const auto declared = declaration (state);
    if (! declared)
        return 0;
    for (auto* listener : LuaScriptGlobals::listenersOf (host))
        listener->fileDeclared (declared->name, declared->value);
    return 0;
}

int include (lua_State* state, LuaAPI& host)
{
    const auto path = lua_gettop (state) >= 1 ? textArgument (state, 1) : std::nullopt;
    if (! path)
        return 0;
    std::string script;
    // The path is resolved against the script folder, and an unreadable or empty file is skipped
    // without a message.
    if (! ScriptFiles::readText (ScriptFiles::resolve (LuaScriptGlobals::scriptFolderOf (host), *path), script) || script.empty())
        return 0;
    LuaScriptGlobals::runIncluded (host, state, script);
    return 0;
}
} // namespace

// Truncates toward zero and saturates: 3.9 gives 3, -3.9 gives -3, 1e20 gives INT_MAX and NaN
// gives 0.
int LuaScriptGlobals::toInteger (double value) noexcept
{
    if (std::isnan (value))
        return 0;
    if (value <= (double) INT_MIN)
        return INT_MIN;
    if (value >= (double) INT_MAX)
        return INT_MAX;
    return (int) value;
}

void LuaScriptGlobals::runIncluded (LuaAPI& host, lua_State* state, const std::string& text)
{
    // The error text filled by runChunk is dropped here.
    juce::String ignoredError;
    host.runChunk (state, text, ignoredError);
}

void LuaScriptGlobals::registerAll (lua_State* state, LuaAPI& host)
{
    // The voice globals sit between Control and Text in the registration order.
    const std::pair<const char*, lua_CFunction> midiGlobals[] = {
        { "Print", guarded<print> }, { "Note", guarded<note> }, { "AfterTouch", guarded<afterTouch> },
        { "Bend", guarded<bend> },   { "Control", guarded<control> },
    };
    const std::pair<const char*, lua_CFunction> widgetGlobals[] = {
        { "Text", guarded<text> }, { "Knob", guarded<knob> }, { "List", guarded<list> },
        { "File", guarded<file> }, { "Include", guarded<include> },
    };
    // Each entry becomes a closure whose single upvalue is the host, and guarded hands that host
    // to the body.
    registerGlobals (state, host, midiGlobals);
    LuaVoiceGlobals::registerAll (state, host);
    registerGlobals (state, host, widgetGlobals);
}
} // namespace corvane
