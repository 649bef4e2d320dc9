#pragma once

#include "MidiProcessors/Lua/LuaAllocator.h"
#include "MidiProcessors/Lua/VorlanAPI.h"

#include "Engine/Music/SampleBank.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Realtime/LockFreeQueue.h"
#include "Engine/Realtime/QueueCapacities.h"
#include "Engine/Voices/Envelope.h"
#include "Engine/Voices/VorlanFilterContext.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace corvane
{
/** How long a script host's Lua code may run in one operation, in milliseconds. */
struct ScriptTimeLimits
{
    double audioThreadMs = 50.0;
    double messageThreadMs = 10000.0;
};

/** The script host of one Lua MIDI machine.

    Owns one Lua 5.2 state (all standard libraries) in which the machine's
    script runs once at creation, with the script interface registered as
    global functions that emit MIDI into the owner's output frame, declare
    widgets to the listeners, print and include further scripts, and store
    sample banks, envelopes and renderer settings in the host's context
    (which no renderer reads in a MIDI machine). After the
    script ran, the host binds the callbacks it defined (OnStart, OnEnd,
    OnFrame, OnNote, ...); later definitions are not seen. Each operation then
    calls its callback when that is a function: an event counts as handled
    whenever the callback exists, even when it fails.

    No Lua error leaves the host: every operation does all its Lua work in one
    protected call, so an error raised while building arguments, by a
    finaliser or by a metamethod on the globals is caught like one raised by
    the callback. Every such error, and everything the script prints, becomes
    one line of the output queue (299 lines kept, the oldest dropped), which the
    script console pops. Lua code runs against a deadline taken when the
    outermost operation starts its Lua work: past it every instruction raises
    "script ran too long", so an endless loop ends the operation (a script's
    pcall cannot swallow it) and the next call runs normally. A long call into
    a C function (io.read) is not interrupted, and the time SetSampleBank
    spends reading a bank file or synthesising notes moves the deadline on:
    a bank generation always completes, however long it holds the thread.

    The state's memory comes from a LuaAllocator that reuses freed blocks, so
    a block's calls allocate nothing from the system in steady state; the
    argument tables of the frame and the notes are made once and reused.

    Threads: the host lock (recursive) serialises every operation. The audio
    thread runs processFrame and the event operations through the machine; the
    message thread runs creation, start, stop, fileLoaded, the global
    accessors, popOutput and destruction. The output queue has one writer at a
    time (pushes happen under the lock) and one reader (popOutput).
*/
class LuaAPI : public VorlanAPI
{
public:
    /** Receives the widgets a script declares, with the declarations' integer
        values passed on unchanged, and the sample banks it stores. Called on
        the thread that runs the script (the message thread for a script that
        declares in OnStart, the audio thread for one that stores a bank from
        OnFrame). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The bank now stored under key (null: the key was cleared). The
            default lets the bank go and takes no part. */
        virtual bool sampleBankChanged (int key, SampleBank::Ptr bank) { return false; }
        virtual void textDeclared (const juce::String& text, int value) = 0;
        virtual void knobDeclared (const juce::String& name, double minimum, double maximum, double step, int value) = 0;
        virtual void listDeclared (const juce::String& name, int value, const juce::StringArray& items) = 0;
        virtual void fileDeclared (const juce::String& name, int value) = 0;
    };

    struct CallbackRefs;

    using TimeLimits = ScriptTimeLimits;

    using OutputQueue = LockFreeQueue<juce::String, QueueCapacities::scriptOutput>;

    /** Reads the sample bank that a tab file holds; null when it holds none.
        May throw, which counts as null. Called on the thread of the script
        that asks for the file. */
    using SampleBankReader = std::function<SampleBank::Ptr (const juce::File&)>;

    /** The reader that hosts created from now on start with. The program
        installs one at start-up; until then no script can load a bank file.
        Message thread. */
    static void setDefaultSampleBankReader (SampleBankReader reader);

    /** Builds the state and runs scriptFile (read as bytes up to the first zero
        byte). A load or run error goes to errorText ("3: ..." for line 3) and
        leaves the host without callbacks; a file that cannot be read runs as an
        empty script and says so in the output. The listener joins only when
        the script ran. Null when no Lua state could be made. Message thread. */
    static std::unique_ptr<LuaAPI> create (VorlanFrame& outputFrame,
                                           const juce::File& scriptFile,
                                           const juce::File& scriptFolder,
                                           juce::String& errorText,
                                           Listener* listener,
                                           TimeLimits limits = {});

    ~LuaAPI() override;

    bool start (double timeMs, juce::String& description, juce::String& link) override;
    bool stop (double timeMs) override;
    bool processFrame (double timeMs, const ScriptFrameValues& values) override;
    bool noteReceived (double timeMs, int channel, int pitch, int velocity) override;
    bool afterTouchReceived (double timeMs, int channel, int pitch, int value) override;
    bool bendReceived (double timeMs, int channel, int pitch, double bendSemitones) override;
    bool controlReceived (double timeMs, int channel, int controller, int value) override;

    /** OnFileLoaded (name, lines under the keys 0..n-1). Message thread. */
    bool fileLoaded (const juce::String& name, const juce::StringArray& lines);

    /** Loads and runs text in the state; errorText as at creation. */
    bool runScript (const std::string& text, juce::String& errorText);

    /** Global variables by name. The getters convert nothing: a global that is
        not a string (not a number) reads empty (0). Message thread. */
    void setGlobalString (const juce::String& name, const juce::String& value);
    void setGlobalNumber (const juce::String& name, double value);
    juce::String getGlobalString (const juce::String& name);
    double getGlobalNumber (const juce::String& name);

    /** The oldest output line; false when there is none. Message thread. */
    bool popOutput (juce::String& line);
    /** Appends a line, dropping the oldest when the queue is full. Under the host lock. */
    void pushOutput (const juce::String& line);

    /** Replaces this host's sample-bank file reader (none: files read as no bank). */
    void setSampleBankReader (SampleBankReader reader);

    /** The banks, envelopes and renderer settings that the script stored. */
    VorlanFilterContext& getContext() noexcept { return context; }
    /** The spectrum and envelope of the pad bank that SetSampleBank is
        generating; null outside a generation. */
    const float* getGenerationSpectrum() const noexcept { return generationSpectrum; }
    const Envelope* getGenerationEnvelope() const noexcept { return generationEnvelope; }

    bool hasCallbacks() const noexcept { return callbacks != nullptr; }
    double getRunningTime() const noexcept { return runningTime; }
    /** The Lua stack's height between operations (for balance checks). */
    int getStackTop();
    const LuaAllocator& getAllocator() const noexcept { return allocator; }

private:
    friend struct LuaScriptGlobals;
    friend struct LuaVoiceGlobals;
    enum class Budget { audioThread, messageThread };

    LuaAPI (VorlanFrame& outputFrame, const juce::File& scriptFolder, TimeLimits limits);
    void load (const juce::File& scriptFile, juce::String& errorText, Listener* listener);

    template <typename Body>
    bool protect (Budget budget, Body&& body);
    /** Runs work (state, name) on the message thread's budget, under the lock. */
    template <typename Work>
    void withGlobal (const juce::String& name, Work&& work);
    template <typename PushArguments>
    bool callEvent (int callback, Budget budget, PushArguments&& pushArguments);

    bool hasFunction (int callback);
    void pushCallback (lua_State* state, int callback);
    void callPushed (lua_State* state, int argumentCount);
    void bindCallbacks (lua_State* state);
    void fillNoteTable (lua_State* state, int table, const VorlanFrame::Note& note, float frameDurationMs);
    void fillFrameTable (lua_State* state, int table, const ScriptFrameValues& values);
    bool runChunk (lua_State* state, const std::string& text, juce::String& errorText);

    static void* allocate (void* ud, void* block, std::size_t oldSize, std::size_t newSize) noexcept;
    static void countHook (lua_State* state, lua_Debug* debug);
    /** Moves the deadline on by time spent outside Lua on the script's behalf. */
    void excuseFromDeadline (std::chrono::steady_clock::duration spent) noexcept { deadline += spent; }

    LuaAllocator allocator;
    lua_State* lua = nullptr;
    juce::File scriptFolder;
    OutputQueue output;
    double runningTime = 0.0;
    std::unique_ptr<CallbackRefs> callbacks;
    juce::CriticalSection lock;
    VorlanFilterContext context;
    VorlanFrame& outputFrame;
    std::vector<Listener*> listeners;
    float* generationSpectrum = nullptr;
    Envelope* generationEnvelope = nullptr;
    SampleBankReader sampleBankReader;

    TimeLimits limits;
    std::chrono::steady_clock::time_point deadline;
    int operationDepth = 0;
    juce::String lastError;
    juce::Random jitter;
};
} // namespace corvane
