#pragma once

#include <cstdint>

namespace corvane
{
class ScriptedEditorStream;

/** The named hook functions of a scripted effect module, in their fixed
    order; each is null when the module does not export it. Hooks are plain
    C functions with no instance argument: a module keeps its state in its own
    static storage. "GenerateWaveform", "LoadSampleBank", "ProcessSample",
    "ProcessResynth" and "ProcessResynth2" are never called; only whether a
    module exports them counts. */
struct ScriptedEffectHooks
{
    using Construct = void (*)();
    using Prepare = void (*) (std::uint8_t productKind, int sampleRate, int harmonicCount, int* first, int* second, double* third);
    using Untyped = void (*)();
    using ProcessFrame = void (*) (int count, std::uint8_t* pitches, float* agesMs, float* frequencies, float** harmonics);
    using ProcessEq = void (*) (float* frequencies, float* gains);
    using ProcessVoice = void (*) (int pitch, int mode, double* bands, double* envelopes);
    using ProcessTransient = double (*) (double sample, double envelope);
    using GetParameterName = const char* (*) (int index);
    using GetParameterValue = double (*) (int index);
    using GetParameterText = void (*) (int index, char* prefix, int* value, char* suffix);
    using SetParameterValue = void (*) (int index, double value);
    using GetNumPrograms = int (*)();
    using GetProgramName = const char* (*) (int index);
    using SetCurrentProgram = void (*) (int index);
    using GetEditorWidth = int (*) (int);
    using EditorHook = void (*) (int panel, ScriptedEditorStream* stream);

    enum Index : int
    {
        construct, prepare, generateWaveform, loadSampleBank, processFrame, processSample, processEq,
        processVoice, processTransient, processResynth, processResynth2, getParameterName,
        getParameterValue, getParameterText, setParameterValue, getNumPrograms, getProgramName,
        setCurrentProgram, getEditorWidth, createEditor, paint, count
    };

    /** The exported names, in the order of Index. */
    static const char* name (int index) noexcept;

    void* entries[count] {};

    bool has (int index) const noexcept { return entries[index] != nullptr; }
    template <typename Function>
    Function get (int index) const noexcept { return reinterpret_cast<Function> (entries[index]); }
};
} // namespace corvane
