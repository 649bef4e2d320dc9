#include "MidiProcessors/MidiProcessorModules.h"

#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "MidiProcessors/ArpeggiatorProcessor.h"
#include "MidiProcessors/BassMidiProcessor.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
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

    /** The bass-line machines take their lowest pitch from the edition. */
    template <typename Module>
    VSTHostProcessor::Ptr makeEditionModule (int productKind)
    {
        return new Module (productKind);
    }
} // namespace

void registerMidiProcessorModules (BuiltInModuleRegistry& registry)
{
    using Comparison = BuiltInModuleRegistry::Comparison;
    registry.add ("Sustain", Comparison::anyCase, makeModule<SustainMidiProcessor>);
    registry.add ("Transposer", Comparison::anyCase, makeModule<TransposeMidiProcessor>);
    registry.add ("Bassline", Comparison::anyCase, makeEditionModule<BasslineMidiProcessor>);
    registry.add ("Arpeggiator", Comparison::anyCase, makeModule<ArpeggiatorProcessor>);
    registry.add ("Bassline only", Comparison::anyCase, makeEditionModule<BassMidiProcessor>);
}
} // namespace corvane
