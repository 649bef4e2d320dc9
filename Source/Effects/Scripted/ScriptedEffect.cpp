/*
 * Adapts a scripted module to the Effect interface. Parameter names are read once in initialise,
 * while values and texts are fetched live from the module; programs, saved state and editor calls
 * are forwarded to the module's hooks, and optional hooks are checked with has before use. The
 * current program name is cached here and kept in step by initialise, setCurrentProgram and
 * setStateInformation. callProcessFrame copies a frame's notes into fixed arrays so subclasses can
 * hand them to the module from the audio thread.
 */
#include "Effects/Scripted/ScriptedEffect.h"

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/EditorKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>

namespace corvane
{
namespace
{
/** A text a module returned: null reads as empty, and nothing past 32 bytes. */
juce::String textOf (const char* text, int limit = -1)
{
    if (text == nullptr)
        return {};
    if (limit < 0)
        return juce::String (juce::CharPointer_UTF8 (text));
    // strnlen bounds the read, so a buffer filled to the limit with no terminator still yields at
    // most limit bytes.
    return juce::String::fromUTF8 (text, (int) strnlen (text, (size_t) limit));
}
} // namespace

ScriptedEffect::ScriptedEffect (std::uint8_t kind, const juce::String& n, std::unique_ptr<ScriptedModule> m, const juce::String& path)
    : Effect (n, {}, EditorKind::resynthesisEditor), productKind (kind), modulePath (path), module (std::move (m))
{
    // Each pointer addresses one fixed row of frameHarmonics, which gives the module a float**
    // into storage that never moves.
    for (size_t i = 0; i < frameHarmonicPointers.size(); ++i)
        frameHarmonicPointers[i] = frameHarmonics[i].data();
}

ScriptedEffect::~ScriptedEffect() = default;

void ScriptedEffect::initialise()
{
    if (module->has (ScriptedEffectHooks::getParameterName))
        for (int i = 0; i < maximumParameters; ++i)
        {
            const char* name = module->getParameterName (i);
            if (name == nullptr)
                break;
            parameterNames.add (textOf (name));
        }
    module->construct();
    // A module without the program-name hook shows the name Default.
    currentProgramName = module->has (ScriptedEffectHooks::getProgramName) ? textOf (module->getProgramName (0)) : juce::String ("Default");
}

int ScriptedEffect::getNumPrograms() { return module->getNumPrograms(); }

juce::String ScriptedEffect::getProgramName (int index)
{
    if (! module->has (ScriptedEffectHooks::getProgramName) || ! juce::isPositiveAndBelow (index, getNumPrograms()))
        return {};
    return textOf (module->getProgramName (index));
}

juce::String ScriptedEffect::getCurrentProgramName() { return currentProgramName; }

void ScriptedEffect::setCurrentProgram (int index)
{
    module->setCurrentProgram (index);
    // The name is read after the module has switched; an index out of range leaves the name empty.
    currentProgramName = getProgramName (index);
}

int ScriptedEffect::getNumParameters() { return parameterNames.size(); }

// juce::StringArray returns an empty string for an index out of range.
juce::String ScriptedEffect::getParameterName (int index) { return parameterNames[index]; }

float ScriptedEffect::getParameter (int index) { return (float) module->getParameterValue (index); }

void ScriptedEffect::getParameterLayout (int columns, std::vector<int>& out)
{
    if (columns <= 0)
        return;
    const int n = getNumParameters();
    // Rounds up: 10 parameters in 3 columns gives 4 per column, so out receives 0..3, -2, 4..7,
    // -2, 8, 9; entries are appended to whatever out already holds.
    const int perColumn = n / columns + (n % columns > 0 ? 1 : 0);
    for (int i = 0; i < n; ++i)
    {
        if (i > 0 && perColumn > 0 && i % perColumn == 0)
            out.push_back (-2);
        out.push_back (i);
    }
}

void ScriptedEffect::setParameter (int index, float value)
{
    // A NaN or infinity would reach the module's arithmetic unchecked.
    if (std::isfinite (value))
        module->setParameterValue (index, value);
}

juce::String ScriptedEffect::getParameterText (int index)
{
    if (! module->has (ScriptedEffectHooks::getParameterText))
        return juce::String ((double) getParameter (index));

    // Zeroed, so a module that writes nothing gives an empty prefix or suffix.
    char prefix[32] {};
    char suffix[32] {};
    int value = 0;
    module->getParameterText (index, prefix, &value, suffix);
    return textOf (prefix, 32) + juce::String (value) + textOf (suffix, 32);
}

void ScriptedEffect::getStateInformation (juce::MemoryBlock& out)
{
    // Layout: each parameter as a 4-byte little-endian float, then the program name with its
    // terminating zero if the name is not empty.
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const float v = juce::ByteOrder::swapIfBigEndian (getParameter (i));
        out.append (&v, sizeof (v));
    }
    if (currentProgramName.isNotEmpty())
        out.append (currentProgramName.toRawUTF8(), currentProgramName.getNumBytesAsUTF8() + 1);
}

void ScriptedEffect::setStateInformation (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return;
    const auto* bytes = static_cast<const char*> (data);
    const int n = getNumParameters();
    // Takes only the whole floats present, up to the current parameter count; setParameter drops
    // any non-finite value.
    for (int i = 0; i < n && i < size / 4; ++i)
    {
        float v;
        std::memcpy (&v, bytes + 4 * i, sizeof (v));
        setParameter (i, juce::ByteOrder::swapIfBigEndian (v));
    }
    // Bytes past the floats are the name, read no further than the end of the block; when there
    // are none, the current name stays.
    if (size > 4 * n)
        currentProgramName = juce::String::fromUTF8 (bytes + 4 * n, (int) strnlen (bytes + 4 * n, (size_t) (size - 4 * n)));
}

bool ScriptedEffect::createScriptedEditor (int panel, ScriptedEditorStream& stream)
{
    // Returns false when the hook is absent, without calling the module.
    if (! module->has (ScriptedEffectHooks::createEditor))
        return false;
    module->createEditor (panel, stream);
    return true;
}

bool ScriptedEffect::paintScriptedEditor (int panel, ScriptedEditorStream& stream)
{
    if (! module->has (ScriptedEffectHooks::paint))
        return false;
    module->paint (panel, stream);
    return true;
}

int ScriptedEffect::getEditorHeightUnits (int n) { return module->getEditorWidth (n); }

void ScriptedEffect::fillInPluginDescription (juce::PluginDescription& d)
{
    Effect::fillInPluginDescription (d);
    // The family depends only on whether the module has the processEq hook.
    const juce::String family = module->has (ScriptedEffectHooks::processEq) ? "EQX" : "NHX";
    d.pluginFormatName = family;
    d.category = family;
    if (modulePath.isNotEmpty())
        d.fileOrIdentifier = modulePath;
}

void ScriptedEffect::prepare (int rate, int blockSize)
{
    Effect::prepare (rate, blockSize);
    sampleRate = rate;
}

void ScriptedEffect::callProcessFrame (const VorlanFrame& frame)
{
    if (! module->has (ScriptedEffectHooks::processFrame))
        return;
    // At most 32 notes are copied, the size of the work arrays.
    const int count = std::min ((int) frame.notes.size(), (int) framePitches.size());
    for (int i = 0; i < count; ++i)
    {
        const auto& note = frame.notes[(size_t) i];
        // Only the low byte of the pitch is kept.
        framePitches[(size_t) i] = (std::uint8_t) (note.pitch & 0xff);
        // Age is the note's frame count times the frame duration.
        frameAges[(size_t) i] = (float) (note.frames * frame.frameDuration);
        // Equal-tempered, with 69 at 440 Hz: 6.875 · 2^((69 + 3) / 12) = 6.875 · 64.
        frameFrequencies[(size_t) i] = (float) (6.875 * std::pow (2.0, (note.currentPitch() + 3.0) / 12.0));
        for (int h = 0; h < harmonicCount; ++h)
            frameHarmonics[(size_t) i][(size_t) h] = note.harmonics[(size_t) h].amplitude;
    }
    module->processFrame ((int) frame.notes.size(), framePitches.data(), frameAges.data(), frameFrequencies.data(),
                          frameHarmonicPointers.data());
}
} // namespace corvane
