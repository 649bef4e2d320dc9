#include "MidiProcessors/MidiProcessorModules.h"

#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"

namespace corvane
{
namespace
{
    template <typename Module>
    VSTHostProcessor::Ptr makeModule (int)
    {
        return new Module();
    }
} // namespace

void registerMidiProcessorModules (BuiltInModuleRegistry& registry)
{
    using Comparison = BuiltInModuleRegistry::Comparison;
    registry.add ("Sustain", Comparison::anyCase, makeModule<SustainMidiProcessor>);
    registry.add ("Transposer", Comparison::anyCase, makeModule<TransposeMidiProcessor>);
}
} // namespace corvane
