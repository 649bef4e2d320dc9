/*
 * Velocity stage of the MIDI chain. noteOnOff adds and removes notes in output, using velocities
 * from mapVelocity. process runs the shared stage steps, then updates each output note from its
 * same-channel, same-pitch twin in the incoming frame. The three controls live in atomics, are
 * written through storeIfFinite and are read on every mapping.
 */
#include "Engine/Processors/VelocityMidiProcessor.h"

#include "Engine/Music/Tuning.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
bool storeIfFinite (std::atomic<float>& target, float value) noexcept
{
    // Refusing non-finite values keeps NaN or infinity out of the controls that every mapped
    // velocity multiplies.
    if (! std::isfinite (value))
        return false;
    target.store (value, std::memory_order_relaxed);
    return true;
}
} // namespace

VelocityMidiProcessor::VelocityMidiProcessor (const Tuning* t) : ParameterlessProcessor<VSTHostProcessor> (noEditor), tuning (t) {}

bool VelocityMidiProcessor::setTone (float value) noexcept { return storeIfFinite (tone, value); }
bool VelocityMidiProcessor::setGain (float value) noexcept { return storeIfFinite (gain, value); }
bool VelocityMidiProcessor::setCurve (float value) noexcept { return storeIfFinite (curve, value); }

float VelocityMidiProcessor::mapVelocity (int pitch, float amplitude) const noexcept
{
    const int lowest = tuning != nullptr ? (int) tuning->lowestNote() : 255;
    const float t = (getTone() - 0.5f) * 2.0f;
    const float q = std::min ((float) (pitch - lowest) / 36.0f, 1.0f);
    // Example: tone 1 (t = 1) and a pitch 12 above the lowest string give q = 1/3 and tilt 1/3. A
    // pitch below the lowest string, or a null tuning (lowest 255), makes q negative and clamps
    // tilt to 0 for any positive t.
    const float tilt = std::clamp (t >= 0.0f ? 1.0f - t * (1.0f - q) : 1.0f + t * q, 0.0f, 1.0f);
    const float x = amplitude * getGain() * tilt / 100.0f;
    const float c = getCurve() * 0.5f;

    // Example: amplitude 80, gain 0.5 and neutral tone give x = 0.4 and velocity 40; curve 1 (c =
    // 0.5) raises it to 100 * 0.4^(2/3), about 54.
    if (c < 0.0f)
        return 100.0f * std::pow (x, 1.0f - c);
    if (c > 0.0f)
        return 100.0f * std::pow (x, 1.0f / (1.0f + c));
    return 100.0f * x;
}

void VelocityMidiProcessor::noteOnOff (int channel, int pitch, int velocity)
{
    if (velocity < 1)
    {
        output.removeNote (channel, pitch, nullptr);
        return;
    }
    // A mapped velocity of 0 (or less) is refused by addNote: the note is dropped.
    if (output.addNote (channel, pitch, mapVelocity (pitch, (float) velocity), false))
        output.notes.back().frames = 0;
}

void VelocityMidiProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    runMidiStageSteps (*this, frame, heldNotes, released, output);

    for (auto& note : output.notes)
    {
        // An output note with no twin in this frame keeps its previous values.
        if (const auto* twin = frame.findNote (note.channel, note.pitch))
        {
            note.loudness = twin->loudness;
            note.brightness = twin->brightness;
            note.string = twin->string;
            note.updateHistory (twin->currentPitch(), mapVelocity (note.pitch, twin->currentAmplitude()),
                                frame.frameDuration);
        }
    }
}

void VelocityMidiProcessor::fillInPluginDescription (juce::PluginDescription& d)
{
    const auto name = getName();
    fillInBuiltInDescription (d, name, name, "Built-in", "MidiMachine", 0, false, 0, 0);
}
} // namespace corvane
