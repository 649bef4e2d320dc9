#pragma once

#include "Instruments/ProgramTable.h"
#include "Instruments/SynthTesting.h"

#include <initializer_list>
#include <utility>

namespace corvane::test
{
/** Both channels of a rendered stretch. */
struct StereoSignal
{
    std::vector<float> left, right;
};

/** Renders n samples of a model in blocks of blockSize; the messages go into the first block. */
inline StereoSignal renderStereo (SynthModel& model, const std::vector<juce::MidiMessage>& messages, int n, int blockSize = 256)
{
    StereoSignal out;
    out.left = renderModel (model, messages, n, blockSize, &out.right);
    return out;
}

inline juce::MidiMessage controller (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }

/** A model with its own program table, at a sample rate, on a program with some values changed. */
template <typename Model>
struct ModelRig
{
    explicit ModelRig (int program = 0, std::initializer_list<std::pair<int, float>> changes = {}, float rate = 44100.0f)
    {
        select (program);
        for (const auto& [index, value] : changes)
            set (index, value);
        model.setRate (rate);
    }

    void select (int program)
    {
        programs.setCurrent (program);
        model.recalculate();
    }

    void set (int index, float value)
    {
        programs.setValue (programs.getCurrent(), index, value);
        model.recalculate();
    }

    float get (int index) const { return programs.getCurrentValue (index); }

    StereoSignal render (const std::vector<juce::MidiMessage>& messages, int n) { return renderStereo (model, messages, n); }

    ProgramTable programs { Model::makePrograms() };
    Model model { programs };
};
} // namespace corvane::test
