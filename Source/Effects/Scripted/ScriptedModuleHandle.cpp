/*
 * Loads a module library at most once per full path and resolves its hooks by name, then wraps
 * each hook in a ScriptedModule method that does nothing, or returns a fixed fallback, when the
 * hook is absent. A process-wide map keeps a weak reference per path, so every handle over one
 * file shares the same Library record: the open library, its resolved hooks and the Prepare
 * outputs. The record, and with it the library, goes when the last handle is destroyed. Both load
 * and the destructor hold the same mutex, so opening and closing never overlap.
 */
#include "Effects/Scripted/ScriptedModuleHandle.h"

#include <map>
#include <mutex>

namespace corvane
{
const char* ScriptedEffectHooks::name (int index) noexcept
{
    static const char* const names[count] = {
        "Construct", "Prepare", "GenerateWaveform", "LoadSampleBank", "ProcessFrame", "ProcessSample", "ProcessEq",
        "ProcessVoice", "ProcessTransient", "ProcessResynth", "ProcessResynth2", "GetParameterName",
        "GetParameterValue", "GetParameterText", "SetParameterValue", "GetNumPrograms", "GetProgramName",
        "SetCurrentProgram", "GetEditorWidth", "CreateEditor", "Paint"
    };
    // Indices outside the table give an empty name instead of reading past it.
    return juce::isPositiveAndBelow (index, (int) count) ? names[index] : "";
}

struct ScriptedModuleHandle::Library
{
    // Declared first, so it is destroyed last, after hooks and outputs, whose pointers refer into
    // it.
    juce::DynamicLibrary code; // closed with the last handle
    ScriptedEffectHooks hooks;
    // Lives with the library, not with a handle, because Prepare receives pointers into it that
    // the module may keep and write through later.
    ScriptedPrepareOutputs outputs;
};

namespace
{
// One record per loaded library file, while any handle holds it.
std::mutex librariesLock;
// Keyed by full path, so two different paths to one file are loaded as separate libraries. An
// entry whose last handle has gone stays in the map as an expired weak pointer until the same path
// is loaded again.
std::map<juce::String, std::weak_ptr<ScriptedModuleHandle::Library>> libraries;
} // namespace

std::unique_ptr<ScriptedModuleHandle> ScriptedModuleHandle::load (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const std::lock_guard<std::mutex> lock (librariesLock);
    // operator[] inserts an empty weak pointer for a new path; lock gives null both for that and
    // for an expired entry, and either case reopens the file.
    auto library = libraries[path].lock();
    if (library == nullptr)
    {
        // The framework opens with RTLD_LOCAL | RTLD_NOW: one module's symbols never
        // resolve another's hooks, and a library with unresolved symbols is refused.
        library = std::make_shared<Library>();
        if (! library->code.open (path))
        {
            // Removes the entry that operator[] just inserted, so a failed path leaves nothing
            // behind.
            libraries.erase (path);
            return nullptr;
        }
        for (int i = 0; i < ScriptedEffectHooks::count; ++i)
            library->hooks.entries[i] = library->code.getFunction (ScriptedEffectHooks::name (i));
        libraries[path] = library;
    }
    return std::unique_ptr<ScriptedModuleHandle> (new ScriptedModuleHandle (std::move (library)));
}

ScriptedModuleHandle::ScriptedModuleHandle (std::shared_ptr<Library> l) : library (std::move (l)) {}

ScriptedModuleHandle::~ScriptedModuleHandle()
{
    const std::lock_guard<std::mutex> lock (librariesLock);
    // Dropping the last reference destroys the Library and closes its code while the lock is held,
    // so a concurrent load of the same path cannot find the record half torn down.
    library.reset();
}

const ScriptedEffectHooks& ScriptedModuleHandle::getHooks() const noexcept { return library->hooks; }

bool ScriptedModuleHandle::has (int hook) const noexcept { return library->hooks.has (hook); }

ScriptedPrepareOutputs& ScriptedModuleHandle::outputs() noexcept { return library->outputs; }

using H = ScriptedEffectHooks;

void ScriptedModuleHandle::construct()
{
    if (has (H::construct))
        library->hooks.get<H::Construct> (H::construct)();
}

void ScriptedModuleHandle::prepare (std::uint8_t kind, int rate, int harmonics)
{
    auto& o = library->outputs;
    if (has (H::prepare))
        library->hooks.get<H::Prepare> (H::prepare) (kind, rate, harmonics, &o.first, &o.second, &o.third);
}

void ScriptedModuleHandle::processFrame (int count, std::uint8_t* pitches, float* ages, float* frequencies, float** harmonics)
{
    if (has (H::processFrame))
        library->hooks.get<H::ProcessFrame> (H::processFrame) (count, pitches, ages, frequencies, harmonics);
}

void ScriptedModuleHandle::processEq (float* frequencies, float* gains)
{
    if (has (H::processEq))
        library->hooks.get<H::ProcessEq> (H::processEq) (frequencies, gains);
}

void ScriptedModuleHandle::processVoice (int pitch, int mode, double* bands, double* envelopes)
{
    if (has (H::processVoice))
        library->hooks.get<H::ProcessVoice> (H::processVoice) (pitch, mode, bands, envelopes);
}

double ScriptedModuleHandle::processTransient (double sample, double envelope)
{
    // Without the hook the sample passes through unchanged.
    return has (H::processTransient) ? library->hooks.get<H::ProcessTransient> (H::processTransient) (sample, envelope) : sample;
}

const char* ScriptedModuleHandle::getParameterName (int index)
{
    return has (H::getParameterName) ? library->hooks.get<H::GetParameterName> (H::getParameterName) (index) : nullptr;
}

double ScriptedModuleHandle::getParameterValue (int index)
{
    return has (H::getParameterValue) ? library->hooks.get<H::GetParameterValue> (H::getParameterValue) (index) : 0.0;
}

void ScriptedModuleHandle::getParameterText (int index, char* prefix, int* value, char* suffix)
{
    if (has (H::getParameterText))
        library->hooks.get<H::GetParameterText> (H::getParameterText) (index, prefix, value, suffix);
}

void ScriptedModuleHandle::setParameterValue (int index, double value)
{
    if (has (H::setParameterValue))
        library->hooks.get<H::SetParameterValue> (H::setParameterValue) (index, value);
}

int ScriptedModuleHandle::getNumPrograms()
{
    // Without the hook a module counts as having one program.
    return has (H::getNumPrograms) ? library->hooks.get<H::GetNumPrograms> (H::getNumPrograms)() : 1;
}

const char* ScriptedModuleHandle::getProgramName (int index)
{
    return has (H::getProgramName) ? library->hooks.get<H::GetProgramName> (H::getProgramName) (index) : nullptr;
}

void ScriptedModuleHandle::setCurrentProgram (int index)
{
    if (has (H::setCurrentProgram))
        library->hooks.get<H::SetCurrentProgram> (H::setCurrentProgram) (index);
}

int ScriptedModuleHandle::getEditorWidth (int n)
{
    // Without the hook the width is 16, whatever n is.
    return has (H::getEditorWidth) ? library->hooks.get<H::GetEditorWidth> (H::getEditorWidth) (n) : 16;
}

void ScriptedModuleHandle::createEditor (int panel, ScriptedEditorStream& stream)
{
    if (has (H::createEditor))
        library->hooks.get<H::EditorHook> (H::createEditor) (panel, &stream);
}

void ScriptedModuleHandle::paint (int panel, ScriptedEditorStream& stream)
{
    if (has (H::paint))
        library->hooks.get<H::EditorHook> (H::paint) (panel, &stream);
}
} // namespace corvane
