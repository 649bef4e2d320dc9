#pragma once

#include "Engine/Processors/ParameterlessProcessor.h"

#include "Engine/Processors/MidiTransformer.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Engine/Player/VorlanFrame.h"

namespace corvane
{
/** What a MIDI stage does with the frame's own messages. */
enum class StageMidi
{
    kept,   ///< output receives the frame's messages with the header
    emptied ///< output's messages are emptied: the stage passes on what it wants from rawMidi
};

/** The first steps every MIDI stage runs on a frame: report the notes that the
    frame released since the last call (against heldNotes) into released,
    remember the frame's notes in heldNotes, and give output the frame's header
    and, as midi says, its messages. released is the caller's work list (kept
    so that nothing allocates); it is cleared first. Stages that read the
    frame's notes themselves stop here. */
void beginMidiStageSteps (VorlanFrame& frame,
                          VorlanFrame::NoteKeyList& heldNotes,
                          VorlanFrame::NoteKeyList& released,
                          VorlanFrame& output,
                          StageMidi midi = StageMidi::kept);

/** beginMidiStageSteps, then the walk of the frame through stage's callbacks,
    which write the stage's result into output. */
void runMidiStageSteps (MidiTransformer& stage,
                        VorlanFrame& frame,
                        VorlanFrame::NoteKeyList& heldNotes,
                        VorlanFrame::NoteKeyList& released,
                        VorlanFrame& output,
                        StageMidi midi = StageMidi::kept);

/** Base of the MIDI machines that sit in the four MIDI-machine slots.

    A MIDI machine reads the frame it is given and writes its result into its
    own output frame, whose notes persist from block to block; the player copies
    output after the machine ran. Subclasses override the MidiTransformer
    callbacks (note on/off, pressure, pitch, raw messages) and edit output there.
    The audio buffer is not touched.

    Defaults: name "Abstract", one unnamed program, no parameters, no state, no
    audio channels, described as format and category "MidiMachine".

    Threads: process and the callbacks on the audio thread; the rest as
    VSTHostProcessor.
*/
class MidiProcessor : public ParameterlessProcessor<VSTHostProcessor>, public MidiTransformer
{
public:
    explicit MidiProcessor (int editorKind = noEditor);

    juce::String getName() override { return "Abstract"; }
    juce::String getDescriptiveName() override { return manufacturerName; }

    int getNumInputChannels() override { return 0; }
    int getNumOutputChannels() override { return 0; }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    void fillInPluginDescription (juce::PluginDescription& description) override;

    /** The machine's result of the last process. Audio thread. */
    const VorlanFrame& getOutput() const noexcept { return output; }

protected:
    VorlanFrame output;
    VorlanFrame::NoteKeyList heldNotes;  ///< the input frame's notes at the previous call
    VorlanFrame::NoteKeyList released;   ///< work list of process
};
} // namespace corvane
