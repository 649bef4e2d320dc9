/*
 * Keeps the chord wheel's root and mode in two relaxed atomics and converts them to and from the
 * normalised values the base class exchanges. The root maps to 0..1 in elevenths, and the mode
 * passes through as 0 or 1.
 */
#include "MidiProcessors/ChordWheelProcessor.h"

namespace corvane
{
namespace
{
    // The order matches the Parameter enum, so each index names its own parameter.
    constexpr const char* names[] = { "Root", "Mode" };
} // namespace

ChordWheelProcessor::ChordWheelProcessor() : BuiltInMidiProcessor (chordWheelView, names) {}

float ChordWheelProcessor::readParameter (int index)
{
    // Root 7 reads as 7 / 11 ≈ 0.636, and the mode reads as 0 or 1 unscaled.
    return index == rootParameter ? (float) getRoot() / 11.0f : (float) getKeyMode();
}

void ChordWheelProcessor::writeParameter (int index, float value)
{
    // Scaling by 11 undoes readParameter: 0.636 × 11 ≈ 7.0, which roundedSetting keeps within
    // 0..11.
    if (index == rootParameter)
        root.store (roundedSetting ((double) value * 11.0, 0, 11), std::memory_order_relaxed);
    else
        keyMode.store (roundedSetting (value, 0, 1), std::memory_order_relaxed);
}

void ChordWheelProcessor::getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped)
{
    BuiltInMidiProcessor::getParameterRange (index, minimum, maximum, step, stepped);
    // Indices outside the parameters keep the base class's range untouched.
    if (! isParameterIndex (index))
        return;
    // A step of 1/11 moves the root exactly one pitch class per step.
    step = index == rootParameter ? 1.0 / 11.0 : 1.0;
    stepped = true;
}
} // namespace corvane
