/*
 * Supplies the opening steps shared by MIDI stages and the default MIDI-machine behaviour.
 * beginMidiStageSteps turns the change between the previous and the current frame into a released
 * list, stores the current notes and sets up output. runMidiStageSteps then hands the frame to the
 * stage's callbacks, which write into output.
 */
#include "Engine/Processors/MidiProcessor.h"

namespace corvane
{
void beginMidiStageSteps (VorlanFrame& frame,
                          VorlanFrame::NoteKeyList& heldNotes,
                          VorlanFrame::NoteKeyList& released,
                          VorlanFrame& output,
                          StageMidi midi)
{
    // Cleared first, so released holds only this call's releases.
    released.clear();
    // Must run before listNotes, which overwrites heldNotes; in the other order no note would ever
    // be reported as released.
    frame.collectReleasedNotes (heldNotes, released);
    frame.listNotes (heldNotes);
    // The flag tells copyHeaderFrom whether to copy the frame's messages as well.
    output.copyHeaderFrom (frame, midi == StageMidi::kept);
    if (midi == StageMidi::emptied)
        output.clearMidi();
}

void runMidiStageSteps (MidiTransformer& stage,
                        VorlanFrame& frame,
                        VorlanFrame::NoteKeyList& heldNotes,
                        VorlanFrame::NoteKeyList& released,
                        VorlanFrame& output,
                        StageMidi midi)
{
    beginMidiStageSteps (frame, heldNotes, released, output, midi);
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
    // The machine's name serves as both name and descriptive name; the machine is described with
    // no audio channels.
    fillInBuiltInDescription (d, name, name, "MidiMachine", "MidiMachine", 0, false, 0, 0);
}
} // namespace corvane
