#pragma once

#include "Effects/Scripted/ScriptedEffectHooks.h"

#include <cstdint>
#include <initializer_list>

namespace corvane
{
/** What "Prepare" hands back to its effect: the EQX family's smoothing value
    (first), the NHX family's attack and release times in ms and band Q. A
    module writes them when asked, possibly later from its parameter setters;
    readers on the audio thread go through std::atomic_ref. */
struct ScriptedPrepareOutputs
{
    alignas (8) int first = 0;
    alignas (8) int second = 0;
    alignas (8) double third = 0.0;
    /** Set once an effect has given the outputs its family's defaults: later
        effects over the same library must not reset a running one's values. */
    bool initialised = false;
};

/** Which of the 21 hooks a module provides, as a bit per hook. */
class ScriptedHookSet
{
public:
    constexpr ScriptedHookSet (std::initializer_list<int> hooks) noexcept
    {
        for (int h : hooks)
            bits |= 1u << h;
    }
    constexpr bool contains (int hook) const noexcept { return hook >= 0 && hook < 32 && (bits >> hook & 1u) != 0; }

private:
    std::uint32_t bits = 0;
};

/** The hook functions of one scripted effect, whatever supplies them: a
    loaded module library (whose state is static and shared by every effect
    made from it) or a built-in module object owned by its effect. The effect
    calls hooks only through this interface.

    Threads: as the hooks: processing hooks on the audio thread, the rest on the
    message thread. */
class ScriptedModule
{
public:
    virtual ~ScriptedModule() = default;

    virtual bool has (int hook) const noexcept = 0;

    /** Where "Prepare" writes; it lives as long as the module. */
    virtual ScriptedPrepareOutputs& outputs() noexcept = 0;

    virtual void construct() = 0;
    virtual void prepare (std::uint8_t productKind, int sampleRate, int harmonicCount) = 0;
    virtual void processFrame (int count, std::uint8_t* pitches, float* agesMs, float* frequencies, float** harmonics) = 0;
    virtual void processEq (float* frequencies, float* gains) = 0;
    virtual void processVoice (int pitch, int mode, double* bands, double* envelopes) = 0;
    virtual double processTransient (double sample, double envelope) = 0;
    virtual const char* getParameterName (int index) = 0;
    virtual double getParameterValue (int index) = 0;
    virtual void getParameterText (int index, char* prefix, int* value, char* suffix) = 0;
    virtual void setParameterValue (int index, double value) = 0;
    virtual int getNumPrograms() = 0;
    virtual const char* getProgramName (int index) = 0;
    virtual void setCurrentProgram (int index) = 0;
    virtual int getEditorWidth (int n) = 0;
    virtual void createEditor (int panel, ScriptedEditorStream& stream) = 0;
    virtual void paint (int panel, ScriptedEditorStream& stream) = 0;
};
} // namespace corvane
