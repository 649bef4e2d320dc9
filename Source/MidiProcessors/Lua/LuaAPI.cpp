/*
 * Hosts one Lua state for a MIDI machine's script. The constructor makes the state on the host's
 * own allocator and installs an instruction-count hook, and create then loads the script,
 * registers the globals and binds the named callbacks into registry references. Each later
 * operation takes the recursive host lock and checks that its callback is a function. It then runs
 * all its Lua work inside protect, which sets a deadline for the outermost call and turns any Lua
 * or C++ failure into one output line. The per-note, frame and band tables live in the registry
 * and are refilled on each call, not rebuilt.
 */
#include "MidiProcessors/Lua/LuaAPI.h"

#include "MidiProcessors/Lua/LuaScriptGlobals.h"
#include "MidiProcessors/Lua/ScriptFiles.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>

namespace corvane
{
/** Registry references of the callbacks (as the script left them after its
    first run) and of the argument tables made once and reused every call. */
struct LuaAPI::CallbackRefs
{
    // bindCallbacks reads callbackNames by the same index, so this order must match that array;
    // the static_assert checks only the count.
    enum Callback { onStart, onEnd, onFrame, onNote, onBend, onAfterTouch, onControl, onFileLoaded,
                    onVoiceGenerate, onVoiceFrame, callbackCount };
    // In bindCallbacks each slot gets one empty registry table, which lives as long as the state
    // and is refilled on each use.
    enum Table { frameVoices, voiceFrameVoices, voiceFrameArgument, voiceNote, harmonics, frame,
                 bands, bands2, velocities, tableCount };
    // processFrame reads slots i + 1 for i below maxScriptNotes, so slots 1..11 are the ones
    // filled, and this count must stay one above maxScriptNotes.
    static constexpr int noteTableCount = 12; // the first is never handed out
    static constexpr int maxScriptNotes = 11;

    // luaL_ref of a nil global gives LUA_REFNIL, whose registry lookup pushes nil, so hasFunction
    // reports such a callback as absent.
    std::array<int, callbackCount> callbacks {};
    std::array<int, tableCount> tables {};
    std::array<int, noteTableCount> noteTables {};
};

namespace
{
// The hook checks the clock once per this many instructions, so a loop can overrun the deadline by
// up to one such stretch.
constexpr int instructionsPerCheck = 1000;
constexpr const char* callbackNames[] = { "OnStart", "OnEnd", "OnFrame", "OnNote", "OnBend", "OnAfterTouch",
                                          "OnControl", "OnFileLoaded", "OnVoiceGenerate", "OnVoiceFrame" };
static_assert (std::size (callbackNames) == LuaAPI::CallbackRefs::callbackCount);

/** The string at index (which must hold a string) as UTF-8 text. */
juce::String stringAt (lua_State* state, int index)
{
    size_t length = 0;
    // The length comes from Lua rather than from a terminating zero, so strings with embedded zero
    // bytes keep every byte.
    const char* text = lua_tolstring (state, index, &length);
    return juce::String::fromUTF8 (text, (int) length);
}

/** The error value at the top as a line: a string as it is, a number in Lua's
    text form, anything else empty. Makes no Lua allocation, so it is safe
    outside a protected call. */
juce::String errorLine (lua_State* state, int base)
{
    // base is the stack height before the failing call; nothing above it means no error value was
    // left, so a fixed text stands in.
    if (lua_gettop (state) <= base)
        return "missing error";
    switch (lua_type (state, -1))
    {
        case LUA_TSTRING: return stringAt (state, -1);
        case LUA_TNUMBER: return ScriptFiles::formatNumber (lua_tonumber (state, -1));
        default: return {};
    }
}

void setNumberField (lua_State* state, int table, const char* key, double value)
{
    lua_pushnumber (state, value);
    lua_setfield (state, table, key);
}

void setIntegerField (lua_State* state, int table, const char* key, lua_Integer value)
{
    lua_pushinteger (state, value);
    lua_setfield (state, table, key);
}

/** Pushes the three numbers of a note or controller event. */
auto eventArguments (int channel, int number, double value)
{
    // The lambda captures by value so it holds the event on its own, and it returns the argument
    // count that callPushed takes.
    return [=] (lua_State* state) {
        lua_pushinteger (state, channel);
        lua_pushinteger (state, number);
        lua_pushnumber (state, value);
        return 3;
    };
}

// Equal temperament with 440 Hz at pitch 69: 6.875 × 2^((69 + 3) / 12) = 6.875 × 64 = 440. Pitch
// 57 gives 220, and fractional pitches from bends work too.
double noteFrequency (double pitch) { return 6.875 * std::pow (2.0, (pitch + 3.0) / 12.0); }

// Guards the shared default reader: setDefaultSampleBankReader writes it and each constructor
// copies it.
std::mutex defaultReaderLock;

LuaAPI::SampleBankReader& defaultSampleBankReader()
{
    // A function-local static is built on first use, so the reader exists before any host or
    // setter touches it.
    static LuaAPI::SampleBankReader reader;
    return reader;
}
} // namespace

//==============================================================================
LuaAPI::LuaAPI (VorlanFrame& frame, const juce::File& folder, TimeLimits timeLimits)
    : scriptFolder (folder), outputFrame (frame), limits (timeLimits), jitter (juce::Time::currentTimeMillis())
{
    {
        // Each host copies the default once, here; a later setDefaultSampleBankReader reaches only
        // hosts made after it.
        const std::lock_guard<std::mutex> guard (defaultReaderLock);
        sampleBankReader = defaultSampleBankReader();
    }
    // The host is the allocator's user data, and countHook finds the host again through
    // lua_getallocf, so that pointer must stay this object.
    lua = lua_newstate (&LuaAPI::allocate, this);
    // Without a state the host stays inert: create returns null, and the operations that use lua
    // check it first.
    if (lua == nullptr)
        return;
    // This handler is reached only by an error outside any protected call; it prints the message,
    // and when it returns Lua aborts the process.
    lua_atpanic (lua, [] (lua_State* state) {
        std::fprintf (stderr, "PANIC: unprotected error in call to Lua API (%s)\n",
                      lua_type (state, -1) == LUA_TSTRING ? lua_tostring (state, -1) : "?");
        return 0;
    });
    // The hook is active from the start, and protect re-arms it because a timeout may have
    // switched it to fire on every instruction.
    lua_sethook (lua, &LuaAPI::countHook, LUA_MASKCOUNT, instructionsPerCheck);
}

std::unique_ptr<LuaAPI> LuaAPI::create (VorlanFrame& outputFrame,
                                        const juce::File& scriptFile,
                                        const juce::File& scriptFolder,
                                        juce::String& errorText,
                                        Listener* listener,
                                        TimeLimits limits)
{
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<LuaAPI> host (new LuaAPI (outputFrame, scriptFolder, limits));
    if (host->lua == nullptr)
        return nullptr;
    // A load error leaves the host alive but without callbacks, and the caller tells by errorText
    // and hasCallbacks.
    host->load (scriptFile, errorText, listener);
    return host;
}

void LuaAPI::setDefaultSampleBankReader (SampleBankReader reader)
{
    const std::lock_guard<std::mutex> guard (defaultReaderLock);
    defaultSampleBankReader() = std::move (reader);
}

void LuaAPI::setSampleBankReader (SampleBankReader reader)
{
    const juce::ScopedLock sl (lock);
    sampleBankReader = std::move (reader);
}

void LuaAPI::load (const juce::File& scriptFile, juce::String& errorText, Listener* listener)
{
    // errorText is cleared first so a successful load always returns it empty.
    errorText.clear();
    const juce::ScopedLock sl (lock);

    std::string text;
    // A read failure is reported but does not stop the load: the libraries and globals are still
    // set up below.
    if (! ScriptFiles::readText (scriptFile, text))
        pushOutput ("Could not read script file: " + scriptFile.getFullPathName());

    bool ran = false;
    // Libraries, globals, script and binding share one protected call and one message-thread
    // deadline.
    const bool completed = protect (Budget::messageThread, [&] (lua_State* state) {
        luaL_openlibs (state);
        LuaScriptGlobals::registerAll (state, *this);
        // A script error is caught inside runChunk and fills errorText; ran stays false, so no
        // callbacks are bound and the listener is not added.
        ran = runChunk (state, text, errorText);
        if (ran)
            bindCallbacks (state);
    });

    // protect itself failing, from an error while opening libraries, registering or binding, drops
    // any partly bound references and reports the line protect stored.
    if (! completed)
    {
        callbacks.reset();
        errorText = lastError;
        return;
    }
    if (ran && listener != nullptr)
        listeners.push_back (listener);
}

LuaAPI::~LuaAPI()
{
    // Taking the lock waits for any operation in progress on another thread before the state goes.
    const juce::ScopedLock sl (lock);
    if (lua == nullptr)
        return;
    // Finalisers run here (Lua runs them without hooks, so no deadline applies);
    // the state reports their errors to nobody.
    callbacks.reset();
    // std::exchange nulls lua before lua_close starts, so any host method that a finaliser reaches
    // through the recursive lock sees no state.
    lua_close (std::exchange (lua, nullptr));
}

//==============================================================================
void* LuaAPI::allocate (void* ud, void* block, std::size_t oldSize, std::size_t newSize) noexcept
{
    // Every byte of the state's memory goes through this host's allocator.
    return LuaAllocator::allocate (&static_cast<LuaAPI*> (ud)->allocator, block, oldSize, newSize);
}

void LuaAPI::countHook (lua_State* state, lua_Debug*)
{
    void* ud = nullptr;
    // The hook signature carries no user pointer, so the host is recovered from the allocator's
    // user data.
    lua_getallocf (state, &ud);
    const auto& host = *static_cast<LuaAPI*> (ud);
    // deadline is set by the outermost protect; before it passes the hook returns at once.
    if (std::chrono::steady_clock::now() < host.deadline)
        return;
    // From now on every instruction raises, so a pcall in the script cannot
    // catch the error and carry on.
    lua_sethook (state, &LuaAPI::countHook, LUA_MASKCOUNT, 1);
    lua_pushliteral (state, "script ran too long");
    // lua_error does not return; it jumps to the innermost pcall, which is the one in callPushed,
    // runChunk or protect.
    lua_error (state);
}

template <typename Body>
bool LuaAPI::protect (Budget budget, Body&& body)
{
    using BodyType = std::remove_reference_t<Body>;
    // operationDepth counts nested protects. Only the outermost sets the deadline, so Lua work
    // that re-enters the host cannot extend it.
    if (operationDepth++ == 0)
    {
        // With the default limits this is 50 ms for processFrame and the events, and 10 s for
        // load, start and the global accessors.
        const double ms = budget == Budget::audioThread ? limits.audioThreadMs : limits.messageThreadMs;
        deadline = std::chrono::steady_clock::now()
                 + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double, std::milli> (ms));
        lua_sethook (lua, &LuaAPI::countHook, LUA_MASKCOUNT, instructionsPerCheck);
    }

    // base is the height to restore, whatever the body leaves on the stack or whether it fails.
    const int base = lua_gettop (lua);
    // A light C function and a light pointer: pushing them allocates nothing,
    // so nothing can raise before the protected call.
    lua_pushcfunction (lua, [] (lua_State* state) -> int {
        // The wrapper lambda captures nothing, so it converts to a plain C function; the body
        // arrives as a light pointer and BodyType recovers its type.
        auto& run = *static_cast<BodyType*> (lua_touserdata (state, 1));
        // Removing the pointer argument hands the body an empty stack.
        lua_settop (state, 0);
        bool failed = false;
        try
        {
            run (state);
        }
        catch (const std::exception&) // our own (memory) failures; Lua's errors are not std::exceptions
        {
            failed = true;
        }
        // The Lua error is raised after the catch block has ended, so the caught exception is
        // already destroyed when lua_error jumps away.
        if (failed)
        {
            lua_pushliteral (state, "not enough memory");
            return lua_error (state);
        }
        return 0;
    });
    lua_pushlightuserdata (lua, &body);
    // The wrapper is called with one argument, no results and no message handler.
    const bool completed = lua_pcall (lua, 1, 0, 0) == LUA_OK;
    if (! completed)
    {
        // lastError keeps the line for load, which copies it into errorText.
        lastError = errorLine (lua, base);
        pushOutput (lastError);
    }
    lua_settop (lua, base);

    // Only the outermost operation re-arms the normal interval, ending any per-instruction hooking
    // left by a timeout.
    if (--operationDepth == 0)
        lua_sethook (lua, &LuaAPI::countHook, LUA_MASKCOUNT, instructionsPerCheck);
    return completed;
}

bool LuaAPI::hasFunction (int callback)
{
    // This is also false for a host whose load failed, because callbacks stays null.
    if (lua == nullptr || callbacks == nullptr)
        return false;
    lua_rawgeti (lua, LUA_REGISTRYINDEX, callbacks->callbacks[(size_t) callback]);
    const bool isFunction = lua_type (lua, -1) == LUA_TFUNCTION;
    lua_pop (lua, 1);
    return isFunction;
}

void LuaAPI::pushCallback (lua_State* state, int callback)
{
    // This does no check of its own; its callers have already called hasFunction under the lock.
    lua_rawgeti (state, LUA_REGISTRYINDEX, callbacks->callbacks[(size_t) callback]);
}

void LuaAPI::callPushed (lua_State* state, int argumentCount)
{
    // For example, with height 5 before the function and three arguments the top is 9, so base is
    // 5.
    const int base = lua_gettop (state) - argumentCount - 1;
    // A failing callback is reported and swallowed here, so the enclosing protect still completes.
    if (lua_pcall (state, argumentCount, 1, 0) != LUA_OK)
        pushOutput (errorLine (state, base));
    lua_settop (state, base);
}

void LuaAPI::bindCallbacks (lua_State* state)
{
    // The references are collected in a fresh struct and installed only at the end, so a failure
    // partway leaves callbacks null.
    auto refs = std::make_unique<CallbackRefs>();
    for (size_t i = 0; i < refs->callbacks.size(); ++i)
    {
        lua_getglobal (state, callbackNames[i]);
        // luaL_ref pops the global it stores, keeping the stack level across the loop.
        refs->callbacks[i] = luaL_ref (state, LUA_REGISTRYINDEX);
    }
    for (auto& table : refs->tables)
    {
        lua_newtable (state);
        table = luaL_ref (state, LUA_REGISTRYINDEX);
    }
    for (auto& table : refs->noteTables)
    {
        lua_newtable (state);
        table = luaL_ref (state, LUA_REGISTRYINDEX);
    }
    callbacks = std::move (refs);
}

bool LuaAPI::runChunk (lua_State* state, const std::string& text, juce::String& errorText)
{
    const int base = lua_gettop (state);
    // The chunk is named by its own text, so that positions read "[string "...":3:".
    int status = luaL_loadbuffer (state, text.data(), text.size(), text.c_str());
    if (status == LUA_OK)
        status = lua_pcall (state, 0, LUA_MULTRET, 0);
    if (status != LUA_OK)
    {
        errorText = errorLine (state, base);
        if (errorText.startsWith ("[string \""))
            errorText = errorText.fromFirstOccurrenceOf ("]:", false, false);
    }
    lua_settop (state, base);
    return status == LUA_OK;
}

bool LuaAPI::runScript (const std::string& text, juce::String& errorText)
{
    const juce::ScopedLock sl (lock);
    bool ran = false;
    errorText.clear();
    // The result is false both for a missing state and for a protect failure, and otherwise it is
    // the chunk's own success.
    if (lua == nullptr || ! protect (Budget::messageThread, [&] (lua_State* state) { ran = runChunk (state, text, errorText); }))
        return false;
    return ran;
}

//==============================================================================
template <typename PushArguments>
bool LuaAPI::callEvent (int callback, Budget budget, PushArguments&& pushArguments)
{
    // The lock is taken before hasFunction, so the check and the call see the same state.
    const juce::ScopedLock sl (lock);
    if (! hasFunction (callback))
        return false;
    protect (budget, [&] (lua_State* state) {
        pushCallback (state, callback);
        callPushed (state, pushArguments (state));
    });
    return true;
}

bool LuaAPI::start (double timeMs, juce::String& description, juce::String& link)
{
    // start sets runningTime before the lock, as stop does.
    runningTime = timeMs;
    const juce::ScopedLock sl (lock);
    if (! hasFunction (CallbackRefs::onStart))
        return false;
    protect (Budget::messageThread, [&] (lua_State* state) {
        // The script fills this info table; after the call only string description and link fields
        // are copied, and any other type leaves the targets untouched.
        lua_newtable (state);
        const int info = lua_gettop (state);
        pushCallback (state, CallbackRefs::onStart);
        lua_pushvalue (state, info);
        callPushed (state, 1);
        for (auto [key, target] : { std::pair { "description", &description }, std::pair { "link", &link } })
        {
            lua_getfield (state, info, key);
            if (lua_type (state, -1) == LUA_TSTRING)
                *target = stringAt (state, -1);
            lua_pop (state, 1);
        }
    });
    return true;
}

bool LuaAPI::stop (double timeMs)
{
    runningTime = timeMs;
    // OnEnd gets no arguments.
    return callEvent (CallbackRefs::onEnd, Budget::messageThread, [] (lua_State*) { return 0; });
}

bool LuaAPI::noteReceived (double, int channel, int pitch, int velocity)
{
    return callEvent (CallbackRefs::onNote, Budget::audioThread, eventArguments (channel, pitch, velocity));
}

bool LuaAPI::afterTouchReceived (double, int channel, int pitch, int value)
{
    return callEvent (CallbackRefs::onAfterTouch, Budget::audioThread, eventArguments (channel, pitch, value));
}

bool LuaAPI::bendReceived (double timeMs, int channel, int pitch, double bendSemitones)
{
    // runningTime moves to timeMs only after OnBend returns, so the callback still sees the
    // previous time.
    const bool handled = callEvent (CallbackRefs::onBend, Budget::audioThread, eventArguments (channel, pitch, bendSemitones));
    runningTime = timeMs;
    return handled;
}

bool LuaAPI::controlReceived (double, int channel, int controller, int value)
{
    return callEvent (CallbackRefs::onControl, Budget::audioThread, eventArguments (channel, controller, value));
}

bool LuaAPI::fileLoaded (const juce::String& name, const juce::StringArray& lines)
{
    return callEvent (CallbackRefs::onFileLoaded, Budget::messageThread, [&] (lua_State* state) {
        lua_pushstring (state, name.toRawUTF8());
        lua_createtable (state, lines.size(), 1);
        for (int i = 0; i < lines.size(); ++i)
        {
            lua_pushstring (state, lines[i].toRawUTF8());
            lua_rawseti (state, -2, i);
        }
        return 2;
    });
}

//==============================================================================
bool LuaAPI::processFrame (double timeMs, const ScriptFrameValues& values)
{
    const juce::ScopedLock sl (lock);
    if (! hasFunction (CallbackRefs::onFrame))
        return false;
    runningTime = timeMs;
    protect (Budget::audioThread, [&] (lua_State* state) {
        pushCallback (state, CallbackRefs::onFrame);
        // The notes list is a fresh table each frame, sized for maxScriptNotes entries.
        lua_createtable (state, CallbackRefs::maxScriptNotes, 0);
        const int notes = lua_gettop (state);
        // Notes beyond maxScriptNotes (11) are not passed to the script.
        const int count = std::min ((int) outputFrame.notes.size(), CallbackRefs::maxScriptNotes);
        for (int i = 0; i < count; ++i)
        {
            // Note i reuses the same registry table every frame, so a script that keeps it sees it
            // overwritten on the next frame.
            lua_rawgeti (state, LUA_REGISTRYINDEX, callbacks->noteTables[(size_t) i + 1]);
            fillNoteTable (state, lua_gettop (state), outputFrame.notes[(size_t) i], values.frameDuration);
            lua_rawseti (state, notes, i + 1);
        }
        lua_rawgeti (state, LUA_REGISTRYINDEX, callbacks->tables[CallbackRefs::frame]);
        fillFrameTable (state, lua_gettop (state), values);
        // The third argument is the frameVoices table, passed as it is each frame, so whatever the
        // script stores in it stays.
        lua_rawgeti (state, LUA_REGISTRYINDEX, callbacks->tables[CallbackRefs::frameVoices]);
        callPushed (state, 3);
    });
    runningTime = timeMs;
    return true;
}

void LuaAPI::fillNoteTable (lua_State* state, int table, const VorlanFrame::Note& note, float frameDurationMs)
{
    // currentPitch includes the bend: pitch 60 at 60.5 gives bend 0.5 and f0 ≈ 269.3 Hz.
    const double current = note.currentPitch();
    setIntegerField (state, table, "channel", note.channel);
    setIntegerField (state, table, "pitch", note.pitch);
    setNumberField (state, table, "f0", noteFrequency (current));
    setNumberField (state, table, "bend", current - note.pitch);
    setIntegerField (state, table, "velocity", note.velocity());
    setIntegerField (state, table, "frames", note.frames);
    // Milliseconds come from the frame count, so 10 frames of 5 ms give 50.
    const double duration = note.frames * (double) frameDurationMs;
    setNumberField (state, table, "duration", duration);
    setNumberField (state, table, "time", duration);
    setNumberField (state, table, "loudness", note.loudness);
    setNumberField (state, table, "brightness", note.brightness);

    lua_rawgeti (state, LUA_REGISTRYINDEX, callbacks->tables[CallbackRefs::harmonics]);
    for (int k = 1; k <= VorlanFrame::harmonicCount; ++k)
    {
        const double amplitude = note.harmonics[(size_t) k - 1].amplitude;
        // Power has up to 10% random jitter and is floored at -100 dB. For example, amplitude 128
        // gives 16384 / 8192 = 2, which is about 3.0 to 3.4 dB, and amplitude 0 gives -100.
        const double power = (1.0 + 0.1 * jitter.nextDouble()) * amplitude * amplitude / 8192.0;
        lua_pushnumber (state, power > 0.0 ? std::max (10.0 * std::log10 (power), -100.0) : -100.0);
        lua_rawseti (state, -2, k);
    }
    lua_setfield (state, table, "harmonics");
}

void LuaAPI::fillFrameTable (lua_State* state, int table, const ScriptFrameValues& v)
{
    setNumberField (state, table, "frameDuration", v.frameDuration);
    setNumberField (state, table, "amount", v.amount);
    setNumberField (state, table, "confidence", v.confidence);
    setNumberField (state, table, "onset1", v.onset1);
    setNumberField (state, table, "onset2", v.onset2);
    setNumberField (state, table, "attack1", v.onset1);
    setNumberField (state, table, "attack2", v.onset2);
    setNumberField (state, table, "decay1", v.decay1);
    setNumberField (state, table, "decay2", v.decay2);
    setNumberField (state, table, "envelopeFast", v.envelopeFast);
    setNumberField (state, table, "envelopeSlow", v.envelopeSlow);
    setNumberField (state, table, "envelopeLow", v.envelopeLow);
    setNumberField (state, table, "envelopeHigh", v.envelopeHigh);
    setNumberField (state, table, "amplitude", v.amplitude);

    const std::pair<const float*, CallbackRefs::Table> arrays[] = {
        { v.bands, CallbackRefs::bands }, { v.bands2, CallbackRefs::bands2 }, { v.velocities, CallbackRefs::velocities }
    };
    const char* names[] = { "bands", "bands2", "velocities" };
    for (size_t a = 0; a < std::size (arrays); ++a)
    {
        // A null array sets nothing, so that field keeps whatever the reused frame table last
        // held.
        if (arrays[a].first == nullptr)
            continue;
        lua_rawgeti (state, LUA_REGISTRYINDEX, callbacks->tables[arrays[a].second]);
        // Only elements 40..87 are read, so each non-null array must hold at least 88 values.
        for (int pitch = 40; pitch <= 87; ++pitch)
        {
            lua_pushnumber (state, arrays[a].first[pitch]);
            lua_rawseti (state, -2, pitch);
        }
        lua_setfield (state, table, names[a]);
    }
}

//==============================================================================
template <typename Work>
void LuaAPI::withGlobal (const juce::String& name, Work&& work)
{
    const juce::ScopedLock sl (lock);
    if (lua != nullptr)
        protect (Budget::messageThread, [&] (lua_State* state) { work (state, name.toRawUTF8()); });
}

void LuaAPI::setGlobalString (const juce::String& name, const juce::String& value)
{
    withGlobal (name, [&] (lua_State* state, const char* global) {
        lua_pushstring (state, value.toRawUTF8());
        lua_setglobal (state, global);
    });
}

void LuaAPI::setGlobalNumber (const juce::String& name, double value)
{
    withGlobal (name, [&] (lua_State* state, const char* global) {
        lua_pushnumber (state, value);
        lua_setglobal (state, global);
    });
}

juce::String LuaAPI::getGlobalString (const juce::String& name)
{
    juce::String value;
    withGlobal (name, [&] (lua_State* state, const char* global) {
        // The pushed value is left for protect's settop to remove.
        lua_getglobal (state, global);
        if (lua_type (state, -1) == LUA_TSTRING)
            value = stringAt (state, -1);
    });
    return value;
}

double LuaAPI::getGlobalNumber (const juce::String& name)
{
    double value = 0.0;
    withGlobal (name, [&] (lua_State* state, const char* global) {
        lua_getglobal (state, global);
        if (lua_type (state, -1) == LUA_TNUMBER)
            value = lua_tonumber (state, -1);
    });
    return value;
}

// pop returns the number of lines taken, so anything other than 1 means the queue was empty.
bool LuaAPI::popOutput (juce::String& line) { return output.pop (line) == 1; }

void LuaAPI::pushOutput (const juce::String& line) { output.pushDroppingOldest (line); }

int LuaAPI::getStackTop()
{
    const juce::ScopedLock sl (lock);
    // When there is no state the height reads as 0.
    return lua != nullptr ? lua_gettop (lua) : 0;
}
} // namespace corvane
