#pragma once

#include "Effects/Scripted/ScriptedEffect.h"

namespace corvane
{
class BuiltInModuleRegistry;

/** Loads a module library and builds the effect of its family: "NHX" when it
    has resynthesis hooks and no "ProcessEq", "EQX" when it has "ProcessEq"
    with resynthesis hooks or with "ProcessFrame". Null, with nothing logged,
    when it does not load, lacks "Prepare" or fits neither family.
    Message thread. */
juce::ReferenceCountedObjectPtr<ScriptedEffect> createScriptedEffect (std::uint8_t productKind, const juce::File& moduleFile);

/** Adds "Rara Vevevuve RI" and "Zuvu Vaderiduz" (exact names), which close the
    list of built-in modules: call after the other effects' registration. */
void registerScriptedEffectModules (BuiltInModuleRegistry& registry);
} // namespace corvane
