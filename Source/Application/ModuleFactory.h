#pragma once

#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "Engine/Processors/VSTHostProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <optional>

namespace corvane
{
class PluginManager;
class VorlanEngine;

/** The names the factory builds without a file: the registry every module
    library fills, filled once on first use in the order MIDI machines and
    tools, instruments, effects, scripted effects (the first match wins). */
const BuiltInModuleRegistry& getBuiltInModuleNames();

/** A new built-in module of that name for the edition's product kind, or null. */
VSTHostProcessor::Ptr createBuiltInModule (const juce::String& name);

/** A generated module's identifier "kind_seed": both decimal, kind 1..INT_MAX,
    seed 1..2^63-1. */
struct GeneratedModuleId
{
    int kind = 0;
    std::uint64_t seed = 0;

    /** Nothing unless the text is digits, "_", digits and both numbers fit
        (zero, or too many digits, make it a plain name). */
    static std::optional<GeneratedModuleId> parse (const juce::String& identifier);
};

/** Builds the module a description names: a built-in by its identifier, else
    by its format (Lua machine, scripted effect, SFZ bank, cabinet, reverb,
    generated cabinet or reverb), else a hosted plug-in. stateFollows: a saved
    state is restored right after, so a generated reverb builds no impulse.
    The engine's current rate and block size are passed as they are (0 before
    any device started; the slot prepares the module again then). error is
    written only on failures of the hosted path and by the Lua machine.
    Message thread. */
VSTHostProcessor::Ptr createModule (VorlanEngine& engine, const juce::PluginDescription& description, bool stateFollows,
                                    juce::String& error);

/** Empties the slot, builds the description's module, restores state (the
    framework's memory-block text; "" for none) into it and installs it with
    the pitch-bend range. Returns "" or the error text. A state text that does
    not decode counts as none: the module gets its defaults and the engine logs
    "Ignored invalid module state: " and the name. Message thread. */
juce::String loadModule (PluginManager& slot, VorlanEngine& engine, const juce::PluginDescription& description,
                         const juce::String& state, int pitchBendRange);

/** Empties the slot when it holds a module. Message thread. */
void clearModule (PluginManager& slot);
} // namespace corvane
