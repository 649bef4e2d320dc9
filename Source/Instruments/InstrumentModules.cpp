/*
 * Registers each built-in instrument class with the module registry under exact-match names:
 * Nimbrel has one name, and the piano, electric piano, JX10 and DX10 have two each. Each entry
 * carries the same small factory template, which creates a default-constructed instance of its
 * class and returns it as a processor pointer.
 */
#include "Instruments/InstrumentModules.h"

#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "Instruments/DX10Synth.h"
#include "Instruments/EPianoSynth.h"
#include "Instruments/JX10Synth.h"
#include "Instruments/Nimbrel2Synth.h"
#include "Instruments/PianoSynth.h"

namespace corvane
{
namespace
{
    // The int argument is ignored, so every call builds an identical default-constructed instance.
    template <typename Module>
    VSTHostProcessor::Ptr makeModule (int)
    {
        return new Module();
    }
} // namespace

void registerInstrumentModules (BuiltInModuleRegistry& registry)
{
    using Comparison = BuiltInModuleRegistry::Comparison;
    registry.add ("Nimbrel", Comparison::exact, makeModule<Nimbrel2Synth>);
    // Both spellings map to the same class, so a patch that names either one loads the same
    // instrument.
    registry.add ("mda Piano", Comparison::exact, makeModule<PianoSynth>);
    registry.add ("MDA Piano", Comparison::exact, makeModule<PianoSynth>);
    registry.add ("mda ePiano", Comparison::exact, makeModule<EPianoSynth>);
    registry.add ("MDA E-Piano", Comparison::exact, makeModule<EPianoSynth>);
    registry.add ("mda JX10", Comparison::exact, makeModule<JX10Synth>);
    registry.add ("JX10 AM Synth", Comparison::exact, makeModule<JX10Synth>);
    registry.add ("mda DX10", Comparison::exact, makeModule<DX10Synth>);
    registry.add ("DX10 FM Synth", Comparison::exact, makeModule<DX10Synth>);
}
} // namespace corvane
