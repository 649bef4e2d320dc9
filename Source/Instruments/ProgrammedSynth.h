#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/Synth.h"
#include "Instruments/ProgramTable.h"
#include "Instruments/SynthModel.h"

#include <vector>

namespace corvane
{
/** The module around a built-in synthesiser model: names, programs,
    normalised parameters with names, texts, units and editor layout, the
    state block of patches, preparation and the block process, which turns
    the frame into MIDI for the model.

    The four instrument modules differ only in their Tables. State block
    (little-endian): the current program index (int32), its P values (float32)
    and its 24-byte name field.

    Values outside 0..1 (pasted share texts, damaged patches) are clamped into
    it; a non-finite value is ignored, and a state block holding one, or a
    program index outside the table, is refused whole.

    Threads: parameter, program and state operations on the message thread
    write the program table; the audio thread takes the change at its next
    block start (the model's recalculate) and is the only one to touch the
    model. Program changes inside the block's MIDI act at once.
*/
class ProgrammedSynth : public Synth
{
public:
    /** What makes one module different from the others. */
    struct Tables
    {
        const char* name;
        const char* descriptiveName;
        /** Name of parameter index (any index, the module's last-name rule included). */
        juce::String (*parameterName) (int index);
        /** The model's value display (at most 8 characters) of value p for index. */
        juce::String (*parameterDisplay) (int index, float p);
        /** Unit text after the display. */
        const char* (*unit) (int index);
        /** Appends the editor layout for an editor with room for rows rows. */
        void (*layout) (int rows, std::vector<int>& out);
    };

    ProgrammedSynth (const Tables& tables, ProgramTable& programs, SynthModel& model);
    ~ProgrammedSynth() override;

    int getNumPrograms() override;
    juce::String getProgramName (int index) override;
    juce::String getCurrentProgramName() override;
    void setCurrentProgram (int index) override;

    int getNumParameters() override;
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    juce::String getParameterText (int index) override;
    void getParameterLayout (int rows, std::vector<int>& out) override;

    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Bytes of the state block: 4 + 4 P + 24. */
    int getStateSize() const noexcept;

    void prepare (int sampleRate, int blockSize) override;
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

private:
    const Tables& tables;
    ProgramTable& programs;
    SynthModel& model;
    VorlanFrame::NoteKeyList noteList;
    juce::MidiBuffer midi;
};
} // namespace corvane
