/*
 * Chooses and builds a scripted effect from the hooks a loaded module library exports, and
 * registers the built-in scripted modules with the module registry. createScriptedEffect loads a
 * handle, which shares one library per file, reads which hooks exist, and hands the handle to the
 * family it fits; nothing else of the module is called until initialise.
 */
#include "Effects/Scripted/ScriptedEffects.h"

#include "Effects/Scripted/DeepEQEffect.h"
#include "Effects/Scripted/DeepSustainerEffect.h"
#include "Effects/Scripted/ScriptedEQXEffect.h"
#include "Effects/Scripted/ScriptedModuleHandle.h"
#include "Effects/Scripted/ScriptedNHXEffect.h"
#include "Engine/Processors/BuiltInModuleRegistry.h"

namespace corvane
{
juce::ReferenceCountedObjectPtr<ScriptedEffect> createScriptedEffect (std::uint8_t productKind, const juce::File& file)
{
    // A second load of the same file gives a new handle over the already loaded library, so its
    // hook state and Prepare outputs are shared.
    auto handle = ScriptedModuleHandle::load (file);
    if (handle == nullptr)
        return nullptr;

    using H = ScriptedEffectHooks;
    const auto& hooks = handle->getHooks();
    if (! hooks.has (H::prepare))
        return nullptr;

    // Resynthesis counts ProcessFrame only together with ProcessSample; any one of the other four
    // hooks is enough alone.
    const bool resynthesis = (hooks.has (H::processFrame) && hooks.has (H::processSample)) || hooks.has (H::processVoice)
                          || hooks.has (H::processTransient) || hooks.has (H::processResynth) || hooks.has (H::processResynth2);
    const bool eq = hooks.has (H::processEq);
    const auto name = file.getFileNameWithoutExtension();
    const auto path = file.getFullPathName();

    juce::ReferenceCountedObjectPtr<ScriptedEffect> effect;
    // For example, Prepare, ProcessFrame and ProcessEq alone give EQX; Prepare with ProcessFrame
    // but neither ProcessSample nor ProcessEq fits no family and returns null.
    if (resynthesis && ! eq)
        effect = new ScriptedNHXEffect (productKind, name, std::move (handle), path);
    else if (eq && (resynthesis || hooks.has (H::processFrame)))
        effect = new ScriptedEQXEffect (productKind, name, std::move (handle), path);
    else
        return nullptr;

    // Called only after a family is chosen, so a rejected module's handle is released without any
    // of its other hooks being run.
    effect->initialise();
    return effect;
}

void registerScriptedEffectModules (BuiltInModuleRegistry& registry)
{
    // The registry passes the kind as an int; it is narrowed back to the byte the effects take.
    registry.add (DeepEQEffect::moduleName, BuiltInModuleRegistry::Comparison::exact,
                  [] (int kind) { return VSTHostProcessor::Ptr (new DeepEQEffect ((std::uint8_t) kind)); });
    registry.add (DeepSustainerEffect::moduleName, BuiltInModuleRegistry::Comparison::exact,
                  [] (int kind) { return VSTHostProcessor::Ptr (new DeepSustainerEffect ((std::uint8_t) kind)); });
}
} // namespace corvane
