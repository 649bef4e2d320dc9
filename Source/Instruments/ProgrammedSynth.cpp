/*
 * Adapts a ProgramTable and a SynthModel to the Synth interface. Program and parameter calls go to
 * the table, names and display text come from the Tables callbacks, and process passes the frame's
 * MIDI to the model. The state is a fixed block holding the current index, its P floats and its
 * 24-byte name. The model is recalculated only in blocks where the table raised a request.
 */
#include "Instruments/ProgrammedSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane
{
namespace
{
    float clampedToUnit (float value) noexcept
    {
        return std::clamp (value, 0.0f, 1.0f);
    }
} // namespace

ProgrammedSynth::ProgrammedSynth (const Tables& t, ProgramTable& table, SynthModel& m)
    : Synth (t.name, t.descriptiveName, genericParameterEditor), tables (t), programs (table), model (m)
{
    // The MIDI buffer is sized here, before any block runs.
    midi.ensureSize (VorlanFrame::midiCapacityBytes);
}

ProgrammedSynth::~ProgrammedSynth() = default;

int ProgrammedSynth::getNumPrograms() { return programs.getNumPrograms(); }

juce::String ProgrammedSynth::getProgramName (int index) { return programs.getName (index); }

juce::String ProgrammedSynth::getCurrentProgramName() { return programs.getName (programs.getCurrent()); }

void ProgrammedSynth::setCurrentProgram (int index) { programs.setCurrent (index); }

int ProgrammedSynth::getNumParameters() { return programs.getNumParameters(); }

juce::String ProgrammedSynth::getParameterName (int index)
{
    return index < 0 ? juce::String() : tables.parameterName (index);
}

float ProgrammedSynth::getParameter (int index) { return programs.getCurrentValue (index); }

void ProgrammedSynth::setParameter (int index, float value)
{
    // NaN and infinite values are ignored; any other value is clamped to 0..1 and stored into the
    // current program.
    if (std::isfinite (value))
        programs.setValue (programs.getCurrent(), index, clampedToUnit (value));
}

juce::String ProgrammedSynth::getParameterText (int index)
{
    if (index < 0 || index >= programs.getNumParameters())
        return {};

    // The result is the display text, a space, then the unit, for example "50 %".
    return tables.parameterDisplay (index, programs.getCurrentValue (index)) + " " + tables.unit (index);
}

void ProgrammedSynth::getParameterLayout (int rows, std::vector<int>& out)
{
    tables.layout (rows, out);
}

int ProgrammedSynth::getStateSize() const noexcept
{
    // For example, P = 12 gives 4 + 48 + 24 = 76 bytes.
    return 4 + 4 * programs.getNumParameters() + ProgramTable::nameSize;
}

void ProgrammedSynth::getStateInformation (juce::MemoryBlock& out)
{
    const int program = programs.getCurrent();
    juce::MemoryOutputStream stream (out, true);
    stream.writeInt (program);

    for (int i = 0; i < programs.getNumParameters(); ++i)
        stream.writeFloat (programs.getValue (program, i));

    stream.write (programs.getNameField (program).data(), ProgramTable::nameSize);
}

void ProgrammedSynth::setStateInformation (const void* data, int sizeInBytes)
{
    // A block of any other size is rejected whole, and nothing changes.
    if (data == nullptr || sizeInBytes != getStateSize())
        return;

    juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
    const int program = stream.readInt();

    if (program < 0 || program >= programs.getNumPrograms())
        return;

    std::vector<float> values ((size_t) programs.getNumParameters());

    for (auto& value : values)
    {
        value = stream.readFloat();

        // Values are collected before any store, so a single non-finite value leaves the table
        // untouched.
        if (! std::isfinite (value))
            return;
    }

    char name[ProgramTable::nameSize];
    stream.read (name, ProgramTable::nameSize);

    for (int i = 0; i < (int) values.size(); ++i)
        programs.setValue (program, i, clampedToUnit (values[(size_t) i]));

    programs.setNameField (program, name);
    // Each setValue has already raised the request; the program is made current last.
    programs.setCurrent (program);
}

void ProgrammedSynth::prepare (int sampleRate, int blockSize)
{
    VSTHostProcessor::prepare (sampleRate, blockSize);
    // Clearing a pending request here means the first block recalculates only if something changes
    // after prepare.
    programs.takeUpdateRequest();
    model.setRate ((float) sampleRate);
}

void ProgrammedSynth::process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame)
{
    juce::ScopedNoDenormals noDenormals;

    if (programs.takeUpdateRequest())
        model.recalculate();

    buffer.clear();
    midi.clear();
    // writeMidi is given noteList before listNotes refreshes it for this block, so swapping these
    // two calls would change what writeMidi receives.
    frame.writeMidi (noteList, midi);
    frame.listNotes (noteList);

    // With fewer than two channels the output stays cleared, and the MIDI is built but never
    // rendered.
    if (buffer.getNumChannels() < 2)
        return;

    buffer.setNotClear();
    model.renderBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), midi);
}
} // namespace corvane
