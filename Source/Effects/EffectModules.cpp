/*
 * Registers each built-in effect under its exact name, paired with a constructor that ignores its
 * int argument and returns a new processor. Amps and pedals get lambdas that capture their kind or
 * model number.
 */
#include "Effects/EffectModules.h"

#include "Effects/AmpEffect.h"
#include "Effects/ChorusEffect.h"
#include "Effects/DelayEffect.h"
#include "Effects/DirectEffect.h"
#include "Effects/FlangerEffect.h"
#include "Effects/SD1Effect.h"
#include "Engine/Processors/BuiltInModuleRegistry.h"

namespace corvane
{
namespace
{
    template <typename Module>
    VSTHostProcessor::Ptr makeModule (int)
    {
        return new Module();
    }

    BuiltInModuleRegistry::Constructor amp (int kind)
    {
        return [kind] (int) -> VSTHostProcessor::Ptr { return new AmpEffect (kind); };
    }

    BuiltInModuleRegistry::Constructor pedal (int model)
    {
        return [model] (int) -> VSTHostProcessor::Ptr { return new SD1Effect (model); };
    }
} // namespace

void registerEffectModules (BuiltInModuleRegistry& registry)
{
    using Comparison = BuiltInModuleRegistry::Comparison;
    registry.add ("Direct", Comparison::exact, makeModule<DirectEffect>);
    registry.add ("Venno Amp", Comparison::exact, amp (0));
    registry.add ("Tube Amp", Comparison::exact, amp (1));
    // This name builds the same kind 1 amp as "Tube Amp".
    registry.add ("Tube Amp (HQ)", Comparison::exact, amp (1));
    registry.add ("Solid State Amp", Comparison::exact, amp (2));
    registry.add ("VD1 Overdrive", Comparison::exact, pedal (0));
    registry.add ("VS9 Screamer", Comparison::exact, pedal (1));
    registry.add ("Delay", Comparison::exact, makeModule<DelayEffect>);
    registry.add ("Flanger", Comparison::exact, makeModule<FlangerEffect>);
    registry.add ("Chorus", Comparison::exact, makeModule<ChorusEffect>);
}
} // namespace corvane
