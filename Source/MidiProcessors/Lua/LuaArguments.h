#pragma once

#include "MidiProcessors/Lua/LuaAPI.h"
#include "MidiProcessors/Lua/LuaScriptGlobals.h"
#include "MidiProcessors/Lua/ScriptFiles.h"

#include <lua.hpp>

#include <exception>
#include <optional>

/** How the script globals read their arguments and reach their host; shared
    by the files that define globals, included only by them. */
namespace corvane::LuaArguments
{
/** The host a global belongs to: the light pointer in its only upvalue. */
inline LuaAPI& hostOf (lua_State* state) { return *static_cast<LuaAPI*> (lua_touserdata (state, lua_upvalueindex (1))); }

/** A number or numeric string; anything else, and a missing argument, reads 0. */
inline double numberArgument (lua_State* state, int index)
{
    int isNumber = 0;
    const double value = lua_tonumberx (state, index, &isNumber);
    return isNumber != 0 ? value : 0.0;
}

/** A number argument truncated toward zero (NaN 0, out of range saturated). */
inline int integerArgument (lua_State* state, int index) { return LuaScriptGlobals::toInteger (numberArgument (state, index)); }

/** A string as it is or a number in Lua's text form; nothing for other values.
    Leaves the value on the stack as it was (no in-place conversion). */
inline std::optional<juce::String> textArgument (lua_State* state, int index)
{
    const int type = lua_type (state, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return std::nullopt;
    if (type == LUA_TNUMBER)
        return juce::String (ScriptFiles::formatNumber (lua_tonumber (state, index)));
    size_t length = 0;
    const char* text = lua_tolstring (state, index, &length);
    return juce::String::fromUTF8 (text, (int) length);
}

/** Runs a global's body; a C++ failure of ours (memory) becomes a Lua error,
    as Lua's own handler would turn it into an error without a message. Lua's
    own errors are no std::exception and pass through. */
template <int (*Body) (lua_State*, LuaAPI&)>
int guarded (lua_State* state)
{
    bool failed = false;
    int results = 0;
    try
    {
        results = Body (state, hostOf (state));
    }
    catch (const std::exception&)
    {
        failed = true;
    }
    if (failed)
    {
        lua_pushliteral (state, "not enough memory");
        return lua_error (state);
    }
    return results;
}

/** Registers each (name, function) as a global closure over host. */
template <typename Globals>
void registerGlobals (lua_State* state, LuaAPI& host, const Globals& globals)
{
    for (const auto& [name, function] : globals)
    {
        lua_pushlightuserdata (state, &host);
        lua_pushcclosure (state, function, 1);
        lua_setglobal (state, name);
    }
}
} // namespace corvane::LuaArguments
