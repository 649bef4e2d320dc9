#pragma once

#include "Engine/Processors/MidiProcessor.h"

namespace corvane
{
/** "Poly Tuner": the tool-slot module behind the polyphonic tuner: it reads the
    engine's recognition, not the frame. It keeps no data of its own; its editor
    kind opens the view.

    Threads: as MidiProcessor.
*/
class PolyTuneProcessor : public MidiProcessor
{
public:
    PolyTuneProcessor() : MidiProcessor (polyTunerView) {}

    juce::String getName() override { return "Poly Tuner"; }
};
} // namespace corvane
