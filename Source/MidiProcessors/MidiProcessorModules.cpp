/*
 * Registers each built-in MIDI machine and analysis tool with the registry under the name a patch
 * uses. The registry matches these names in any case. Each name comes with a factory function that
 * builds a new instance when called with the edition's product kind. Most modules ignore that
 * argument. The bass-line modules pass it to their constructor.
 */
#include "MidiProcessors/MidiProcessorModules.h"

#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "MidiProcessors/ArpeggiatorProcessor.h"
#include "MidiProcessors/BassMidiProcessor.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/ChordWheelProcessor.h"
#include "MidiProcessors/FrequencyResponseProcessor.h"
#include "MidiProcessors/MidiMonitorProcessor.h"
#include "MidiProcessors/OscilloscopeProcessor.h"
#include "MidiProcessors/PianoKeysProcessor.h"
#include "MidiProcessors/PolyTuneProcessor.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"
#include "MidiProcessors/WaveformProcessor.h"

namespace corvane
{
namespace
{
    // Ignores its int so that modules with a default constructor fit the same factory signature as
    // makeEditionModule.
    template <typename Module>
    VSTHostProcessor::Ptr makeModule (int)
    {
        return new Module();
    }

    /** The bass-line machines take their lowest pitch from the edition. */
    template <typename Module>
    VSTHostProcessor::Ptr makeEditionModule (int productKind)
    {
        // The product kind reaches the module unchanged; the module decides what to do with it.
        return new Module (productKind);
    }
} // namespace

void registerMidiProcessorModules (BuiltInModuleRegistry& registry)
{
    using Comparison = BuiltInModuleRegistry::Comparison;
    registry.add ("Sustain", Comparison::anyCase, makeModule<SustainMidiProcessor>);
    registry.add ("Transposer", Comparison::anyCase, makeModule<TransposeMidiProcessor>);
    // "Bassline" and "Bassline only" are different modules, and both use the edition-aware
    // factory.
    registry.add ("Bassline", Comparison::anyCase, makeEditionModule<BasslineMidiProcessor>);
    registry.add ("Arpeggiator", Comparison::anyCase, makeModule<ArpeggiatorProcessor>);
    registry.add ("Bassline only", Comparison::anyCase, makeEditionModule<BassMidiProcessor>);

    // The analysis tools of the tool slot.
    registry.add ("MIDI Monitor", Comparison::anyCase, makeModule<MidiMonitorProcessor>);
    registry.add ("Poly Tuner", Comparison::anyCase, makeModule<PolyTuneProcessor>);
    registry.add ("Chord Wheel", Comparison::anyCase, makeModule<ChordWheelProcessor>);
    registry.add ("Waveform", Comparison::anyCase, makeModule<WaveformProcessor>);
    // "Keyboard" and "Piano Keys" are two names for the same module; each builds its own
    // PianoKeysProcessor.
    registry.add ("Keyboard", Comparison::anyCase, makeModule<PianoKeysProcessor>);
    registry.add ("Piano Keys", Comparison::anyCase, makeModule<PianoKeysProcessor>);
    registry.add ("Oscilloscope", Comparison::anyCase, makeModule<OscilloscopeProcessor>);
    registry.add ("Frequency Response", Comparison::anyCase, makeModule<FrequencyResponseProcessor>);
}
} // namespace corvane
