#include "Effects/EffectModules.h"

#include "Effects/AmpEffect.h"
#include "Engine/Processors/BuiltInModuleRegistry.h"

namespace corvane
{
namespace
{
    BuiltInModuleRegistry::Constructor amp (int kind)
    {
        return [kind] (int) -> VSTHostProcessor::Ptr { return new AmpEffect (kind); };
    }
} // namespace

void registerEffectModules (BuiltInModuleRegistry& registry)
{
    using Comparison = BuiltInModuleRegistry::Comparison;
    registry.add ("Venno Amp", Comparison::exact, amp (0));
    registry.add ("Tube Amp", Comparison::exact, amp (1));
    registry.add ("Tube Amp (HQ)", Comparison::exact, amp (1));
    registry.add ("Solid State Amp", Comparison::exact, amp (2));
}
} // namespace corvane
