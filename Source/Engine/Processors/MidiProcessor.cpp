#include "Engine/Processors/MidiProcessor.h"

namespace corvane
{
void runMidiStageSteps (MidiTransformer& stage,
                        VorlanFrame& frame,
                        VorlanFrame::NoteKeyList& heldNotes,
                        VorlanFrame::NoteKeyList& released,
                        VorlanFrame& output)
{
    released.clear();
    frame.collectReleasedNotes (heldNotes, released);
    frame.listNotes (heldNotes);
    output.copyHeaderFrom (frame, true);
    stage.processFrame (frame, released);
}

MidiProcessor::MidiProcessor (int kind) : ParameterlessProcessor<VSTHostProcessor> (kind) {}

void MidiProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    runMidiStageSteps (*this, frame, heldNotes, released, output);
}

void MidiProcessor::fillInPluginDescription (juce::PluginDescription& d)
{
    const auto name = getName();
    fillInBuiltInDescription (d, name, name, "MidiMachine", "MidiMachine", 0, false, 0, 0);
}
} // namespace corvane
