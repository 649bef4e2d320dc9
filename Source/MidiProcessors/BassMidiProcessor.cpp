#include "MidiProcessors/BassMidiProcessor.h"

#include "Engine/Music/Tuning.h"
#include "MidiProcessors/ScaleModeTable.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    constexpr const char* names[] = { "Highest bass pitch", "Min trigger velocity" };
} // namespace

BassMidiProcessor::BassMidiProcessor (int productKind)
    : BuiltInMidiProcessor (genericParameterEditor, names), lowestPitch (productKind == ProductKinds::bass ? 28 : 38)
{
}

juce::String BassMidiProcessor::noteName (int pitch)
{
    const int octave = (int) std::floor (pitch / 12.0) - 2;
    return juce::String (ScaleModeTable::pitchClassName (pitch)) + juce::String (octave);
}

float BassMidiProcessor::readParameter (int index)
{
    if (index == highestPitchParameter)
        return (float) (getHighestPitch() - lowestPitch) / (float) pitchSpan;
    return std::clamp ((float) getMinVelocity() / 127.0f, 0.0f, 1.0f);
}

void BassMidiProcessor::writeParameter (int index, float value)
{
    // The member may lie beyond the knob's span (the bass edition's default
    // does), so only the MIDI range limits it.
    if (index == highestPitchParameter)
        highestPitch.store (roundedSetting ((double) value * pitchSpan + lowestPitch, 0, 127), std::memory_order_relaxed);
    else
        // In single precision, as the value is stored: every v / 127 then truncates back to v,
        // which in double precision would lose one for most v on each state round trip.
        minVelocity.store ((int) std::clamp (std::trunc (value * 127.0f), 0.0f, 127.0f), std::memory_order_relaxed);
}

void BassMidiProcessor::getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped)
{
    // "Min trigger velocity" leaves the caller's preset values as they are.
    if (index != highestPitchParameter)
        return;
    minimum = 0.0;
    maximum = 1.0;
    step = 1.0 / pitchSpan;
    stepped = true;
}

juce::String BassMidiProcessor::getParameterText (int index)
{
    switch (index)
    {
        case highestPitchParameter: return noteName (getHighestPitch());
        case minVelocityParameter:  return juce::String (getMinVelocity());
        default:                    return BuiltInMidiProcessor::getParameterText (index);
    }
}

void BassMidiProcessor::getParameterLayout (int, std::vector<int>& out)
{
    out.insert (out.end(), { highestPitchParameter, layoutNewRow, minVelocityParameter, layoutNewRow });
}

//==============================================================================
void BassMidiProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    beginMidiStageSteps (frame, heldNotes, released, output, StageMidi::kept);

    const int highest = getHighestPitch();
    const float minimum = (float) getMinVelocity();
    output.bassLow = (std::uint8_t) lowestPitch;
    output.bassHigh = (std::uint8_t) highest;

    auto* current = output.findLowestNote();
    const auto* lowestPlayed = frame.findLowestNote();
    if (lowestPlayed != nullptr && lowestPlayed->frames == 1 && lowestPlayed->pitch <= highest
        && lowestPlayed->currentAmplitude() >= minimum)
    {
        if (current != nullptr && std::abs (current->currentPitch() - lowestPlayed->currentPitch()) < 0.5f)
        {
            current->updateHistory (lowestPlayed->currentPitch(), lowestPlayed->currentAmplitude(), frame.frameDuration);
        }
        else
        {
            // The new note keeps the counter 1 it is created with: nothing ages it in this block.
            output.clearNotes();
            output.addNote (lowestPlayed->channel, lowestPlayed->pitch, (float) lowestPlayed->velocity(), false);
        }
        return;
    }

    if (current != nullptr)
        sustainNote (*current, frame.frameDuration);
}
} // namespace corvane
