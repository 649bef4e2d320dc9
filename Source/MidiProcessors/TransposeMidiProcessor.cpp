/*
 * Shifts notes by octaves plus semitones, with the choice to shift made at each note-on by
 * velocity or by a pedal controller. noteOnOff records the shift it applied in appliedOffsets,
 * indexed by incoming channel and pitch. The note-off and process look the shift up there to find
 * the shifted output note, so a later change of setting or pedal cannot lose it. rawMidi consumes
 * the pedal controller and, with Retrigger on, sets a pending flag. The next process turns that
 * flag into fresh note-ons for every played note.
 */
#include "MidiProcessors/TransposeMidiProcessor.h"

#include <algorithm>

namespace corvane
{
namespace
{
    constexpr const char* names[] = { "Octaves", "Semitones", "Min. Velocity", "CC", "Retrigger" };

    // Positive values get a "+", so 3 shows as "+3"; zero and negative values show as their plain
    // number.
    juce::String signedNumber (int value) { return value > 0 ? "+" + juce::String (value) : juce::String (value); }
} // namespace

TransposeMidiProcessor::TransposeMidiProcessor() : BuiltInMidiProcessor (transposeEditor, names) {}

void TransposeMidiProcessor::setOctaves (int value) noexcept { octaves.store (std::clamp (value, -2, 2), std::memory_order_relaxed); }
void TransposeMidiProcessor::setSemitones (int value) noexcept { semitones.store (std::clamp (value, -12, 12), std::memory_order_relaxed); }
void TransposeMidiProcessor::setMinVelocity (int value) noexcept { minVelocity.store (std::clamp (value, 0, 127), std::memory_order_relaxed); }
void TransposeMidiProcessor::setController (int value) noexcept { controller.store (std::clamp (value, 0, 127), std::memory_order_relaxed); }

//==============================================================================
float TransposeMidiProcessor::readParameter (int index)
{
    switch (index)
    {
        // Maps each setting onto 0..1. Octaves -2..2 map in quarters, so +1 reads 0.75; semitones
        // -12..12 map in 24ths, so 0 reads 0.5.
        case octavesParameter:     return (float) getOctaves() * 0.25f + 0.5f;
        case semitonesParameter:   return (float) getSemitones() / 24.0f + 0.5f;
        case minVelocityParameter: return (float) getMinVelocity() / 127.0f;
        case controllerParameter:  return (float) getController() / 127.0f;
        case retriggerParameter:   return getRetrigger() ? 1.0f : 0.0f;
        default:                   return 0.0f;
    }
}

void TransposeMidiProcessor::writeParameter (int index, float value)
{
    const double x = value;
    switch (index)
    {
        // The inverse of readParameter: (0.75 - 0.5) × 4 = 1 octave.
        case octavesParameter:     setOctaves (roundedSetting ((x - 0.5) * 4.0, -2, 2)); break;
        case semitonesParameter:   setSemitones (roundedSetting ((x - 0.5) * 24.0, -12, 12)); break;
        case minVelocityParameter: setMinVelocity (roundedSetting (x * 127.0, 0, 127)); break;
        case controllerParameter:  setController (roundedSetting (x * 127.0, 0, 127)); break;
        case retriggerParameter:   setRetrigger (switchSetting (value)); break;
        // An unknown index changes nothing and requests no clear.
        default:                   return;
    }
    requestClear();
}

void TransposeMidiProcessor::getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped)
{
    // Keeps the base range and overrides only the step, so one step of the normalised value is one
    // setting: a quarter per octave and 1/24 per semitone.
    BuiltInMidiProcessor::getParameterRange (index, minimum, maximum, step, stepped);
    switch (index)
    {
        case octavesParameter:     step = 0.25; break;
        case semitonesParameter:   step = 1.0 / 24.0; break;
        case minVelocityParameter:
        case controllerParameter:  step = 1.0 / 127.0; break;
        case retriggerParameter:   step = 1.0; break;
        default:                   break;
    }
}

juce::String TransposeMidiProcessor::getParameterText (int index)
{
    switch (index)
    {
        case octavesParameter:     return signedNumber (getOctaves());
        case semitonesParameter:   return signedNumber (getSemitones());
        case minVelocityParameter: return juce::String (getMinVelocity());
        case controllerParameter:
        // CC and Retrigger have no text of their own here.
        case retriggerParameter:   return {};
        default:                   return BuiltInMidiProcessor::getParameterText (index);
    }
}

void TransposeMidiProcessor::getParameterLayout (int, std::vector<int>& out)
{
    // CC and Retrigger are shown by the transposer's own editor only.
    out.insert (out.end(), { octavesParameter, layoutNewRow, semitonesParameter, layoutNewRow, minVelocityParameter });
}

//==============================================================================
bool TransposeMidiProcessor::isInTable (int channel, int pitch) noexcept
{
    // Channels 0..16 and pitches 0..127, which are exactly the bounds of appliedOffsets.
    return channel >= 0 && channel < numChannels && pitch >= 0 && pitch < numPitches;
}

int TransposeMidiProcessor::getAppliedOffset (int channel, int pitch) const noexcept
{
    return isInTable (channel, pitch) ? appliedOffsets[(size_t) channel][(size_t) pitch] : 0;
}

void TransposeMidiProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    consumeClearRequest();
    runMidiStageSteps (*this, frame, heldNotes, released, output, StageMidi::emptied);

    if (retriggerPending)
    {
        retriggerPending = false;
        // Every output note is ended, and each played note is struck again through noteOnOff.
        // noteOnOff reads the pedal state just set and rewrites the note's offset.
        output.clearNotes();
        for (size_t i = 0; i < frame.notes.size(); ++i)
            noteOnOff (frame.notes[i].channel, frame.notes[i].pitch, frame.notes[i].velocity());
    }

    // Each played note leads the note it became, so the shifted note bends
    // and fades with it.
    for (const auto& source : frame.notes)
    {
        const int offset = getAppliedOffset (source.channel, source.pitch);
        // A note played at 60, bent to 60.3 and stored with offset +12, makes output note 72
        // follow at 72.3.
        if (auto* note = output.findNote (source.channel, source.pitch + offset))
            followNote (*note, source, source.currentPitch() + (float) offset, frame.frameDuration);
    }
}

void TransposeMidiProcessor::noteOnOff (int channel, int pitch, int velocity)
{
    const bool inTable = isInTable (channel, pitch);

    if (velocity == 0)
    {
        int offset = 0;
        if (inTable)
        {
            // The stored offset is read and reset, so the note-off removes the note that was
            // actually created even if the shift has changed since.
            offset = appliedOffsets[(size_t) channel][(size_t) pitch];
            appliedOffsets[(size_t) channel][(size_t) pitch] = 0;
        }
        output.removeNote (channel, pitch + offset, nullptr);
        return;
    }

    const int pedal = getController();
    // Without a pedal (controller 0) velocity decides: with minVelocity 100, velocity 99 passes
    // unshifted and 100 is shifted. A minimum of 0 shifts every note.
    const bool shifted = pedal < 1 ? velocity >= getMinVelocity() : isControllerDown();
    // Notes outside the table cannot have their shift remembered, so they pass unshifted.
    const int offset = shifted && inTable ? currentShift() : 0;
    if (inTable)
        appliedOffsets[(size_t) channel][(size_t) pitch] = (std::int8_t) offset;

    const int target = pitch + offset;
    // A target outside 0..127 creates no note: pitch 120 shifted by +12 gives 132, which is
    // dropped, though its offset is still stored.
    if (velocity > 0 && target >= 0 && target < numPitches)
        addCreatedNote (output, channel, target, (float) velocity, pedal > 0 && getRetrigger());
}

void TransposeMidiProcessor::rawMidi (juce::MidiMessage message)
{
    const int pedal = getController();
    if (pedal > 0 && message.isController() && message.getControllerNumber() == pedal)
    {
        const bool down = message.getControllerValue() > pedalThreshold;
        // exchange returns the previous state, so only a real change of pedal flags a retrigger;
        // repeated down messages do not.
        if (down != controllerDown.exchange (down, std::memory_order_relaxed) && getRetrigger())
            retriggerPending = true;
        // The pedal controller is consumed and never passed on. With controller 0 nothing is
        // consumed, because the match requires pedal > 0.
        return;
    }
    passOn (message);
}
} // namespace corvane
