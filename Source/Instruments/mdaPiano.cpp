/*
 * Turns MIDI into stereo acoustic-piano samples. renderBlock applies the whole block's MIDI at its
 * start: notes go through handleNote and startVoice, and controllers change muffling, volume or
 * damping. It then mixes each voice through its own low-pass filter and feeds the sum through a
 * short comb delay that is added to the left channel and subtracted from the right. recalculate
 * copies the current program into p and derives the values that notes and samples read. setRate
 * must precede rendering at a new rate, because it resizes the comb and clears it. Voices are
 * managed through LoopedVoices over zones of the shared PianoSampleTable.
 */
#include "Instruments/mdaPiano.h"

#include "Instruments/LoopedVoices.h"
#include "Instruments/PianoSampleTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvane
{
// Parameters in order: Envelope Decay, Envelope Release, Hardness Offset,
// Velocity to Hardness, Muffling Filter, Velocity to Muffling, Velocity
// Sensitivity, Stereo Width, Polyphony, Fine Tuning, Random Detuning, Stretch Tuning.
ProgramTable mdaPiano::makePrograms()
{
    return ProgramTable (numParameters, {
        { "Bright", { 0.5f, 0.5f, 0.5f, 0.5f, 0.803f, 0.251f, 0.376f, 0.5f, 0.33f, 0.5f, 0.246f, 0.5f } },
        { "Plain", { 0.5f, 0.5f, 0.5f, 0.5f, 0.751f, 0.0f, 0.452f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f } },
        { "Compressed", { 0.902f, 0.399f, 0.623f, 0.5f, 1.0f, 0.331f, 0.299f, 0.499f, 0.33f, 0.5f, 0.0f, 0.5f } },
        { "Dance", { 0.399f, 0.251f, 1.0f, 0.5f, 0.672f, 0.124f, 0.127f, 0.249f, 0.33f, 0.5f, 0.283f, 0.667f } },
        { "Concert", { 0.648f, 0.5f, 0.5f, 0.5f, 0.298f, 0.602f, 0.55f, 0.85f, 0.356f, 0.5f, 0.339f, 0.66f } },
        { "Dark", { 0.5f, 0.602f, 0.0f, 0.5f, 0.304f, 0.2f, 0.336f, 0.651f, 0.33f, 0.5f, 0.317f, 0.5f } },
        { "School", { 0.45f, 0.598f, 0.626f, 0.5f, 0.603f, 0.5f, 0.174f, 0.331f, 0.33f, 0.5f, 0.421f, 0.801f } },
        { "Broken", { 0.05f, 0.957f, 0.5f, 0.5f, 0.299f, 1.0f, 0.0f, 0.5f, 0.33f, 0.45f, 0.718f, 0.0f } },
    });
}

mdaPiano::mdaPiano (ProgramTable& table) : programs (table), samples (PianoSampleTable::get().data())
{
    recalculate();
}

void mdaPiano::setRate (float rate)
{
    if (! (rate > 0.0f && std::isfinite (rate)))
        return;

    sampleRate = rate;
    inverseRate = 1.0f / rate;
    // Only 128 or 256 entries of the 256-entry comb are used, selected by masking the position.
    combMask = rate > 64000.0f ? 255 : 127;
    // Stale sums from the old delay length would otherwise be heard as a burst.
    comb.fill (0.0f);
    recalculate();
}

int mdaPiano::polyphonyFor (float value) noexcept
{
    return std::clamp (8 + (int) (24.9f * value), 8, maxVoices);
}

void mdaPiano::recalculate()
{
    programs.copyCurrentValues (p.data());

    hardnessOffset = (int) (12.0f * p[2] - 6.0f);
    // At p[3] = 0.5 this is 0.06, so velocity 100 raises the hardness by (int) 3.6 = 3 keys.
    velocityToHardness = 0.12f * p[3];
    velocityToMuffling = 5.0f * p[5] * p[5];
    velocityCurve = 1.0f + 2.0f * p[6];
    if (p[6] < 0.25f)
        velocityCurve -= 0.75f - 3.0f * p[6];
    combDepth = p[7] * p[7];
    // Widening adds the comb sum, so the gain is trimmed as it grows. For example, p[7] = 0.5
    // gives depth 0.25 and trim 1.30.
    outputTrim = 1.5f - 0.79f * combDepth;
    // The key spread stops growing at p[7] = 0.75.
    keyWidth = std::min (0.04f * p[7], 0.03f);
    polyphony = polyphonyFor (p[8]);
    fineTune = p[9] - 0.5f;
    randomDetune = 0.077f * p[10] * p[10];
    // At p[11] = 1 and note 84, k = 576 adds 0.125 semitones in startVoice.
    stretch = 0.000434f * (p[11] - 0.5f);
}

void mdaPiano::handleNote (int note, int velocity)
{
    if (velocity > 0)
    {
        startVoice (note, velocity);
        return;
    }

    // Keys from 94 up have no damper, so releasing them leaves their decay unchanged.
    if (note >= undampedNote)
        return;

    // With p[1] = 0.5 and note 60 the rate is exp(2.02), about 7.5 per second.
    const float release = std::exp (-inverseRate * std::exp (2.0f + 0.017f * (float) note - 2.0f * p[1]));
    for (auto& voice : voices)
        if (voice.note == note)
            voice.decay = release;
}

int mdaPiano::zoneFor (int note, int velocity) const noexcept
{
    const int vel = std::min (velocity, 100);
    int h = hardnessOffset;
    // Velocity adds hardness only above 40, after the cap at 100.
    if (vel > 40)
        h += (int) (velocityToHardness * (float) (vel - 40));

    int zone = 0;
    // A larger h keeps a note in a lower zone longer, since the zone advances only while its
    // highest key plus h is below the note.
    while (zone < PianoSampleTable::numZones - 1 && PianoSampleTable::zones[(size_t) zone].highestKey + h < note)
        ++zone;
    return zone;
}

void mdaPiano::startVoice (int note, int velocity)
{
    // Harder strikes above 100 sound no different: the recorded range ends there.
    const int vel = std::min (velocity, 100);

    const int v = LoopedVoices::take (voices, activeVoices, polyphony);
    auto& voice = voices[(size_t) v];
    const int k = (note - 60) * (note - 60);
    float tune = fineTune + randomDetune * ((float) (k % 13) - 6.5f);
    if (note > 60)
        tune += stretch * (float) k;

    const auto& zone = PianoSampleTable::zones[(size_t) zoneFor (note, vel)];
    // At the root key at 44100 Hz the step is 32768, half a table sample per output sample.
    voice.step = (int) (65536.0f * 22050.0f * inverseRate * std::exp (0.05776226505f * ((float) (note - zone.rootKey) + tune)));
    voice.fraction = 0;
    voice.position = zone.start;
    voice.end = zone.end;
    voice.loopLength = zone.loopLength;

    voice.level = (0.5f + velocityCurve) * std::pow (0.0078f * (float) vel, velocityCurve);
    // The filter starts empty so a reused voice carries no previous note into the new one.
    voice.filterState = 0.0f;
    voice.previousInput = 0.0f;
    voice.note = note;

    float cutoff = 50.0f + p[4] * p[4] * mufflingAmount + velocityToMuffling * (float) (vel - 64);
    // The cutoff rises with key and never exceeds 210. For example, muffling 0.803, amount 160 and
    // velocity 100 with velocity-to-muffling 0.251 give about 50 + 103 + 11 = 164.
    cutoff = std::min (std::max (cutoff, 55.0f + 0.25f * (float) note), 210.0f);
    // At the 210 cap and 44100 Hz the coefficient reaches 1.0.
    voice.filterCoefficient = cutoff * cutoff * inverseRate;

    const int n = std::clamp (note, 12, 108);
    const float gain = volume * outputTrim;
    voice.rightGain = gain + gain * keyWidth * (float) (n - 60);
    voice.leftGain = 2.0f * gain - voice.rightGain;

    float d = 2.0f * p[0];
    // Below half the decay setting the slope is halved.
    if (d < 1.0f)
        d += 0.25f - 0.5f * p[0];
    voice.decay = std::exp (-inverseRate * std::exp (-0.6f + 0.033f * (float) std::max (n, 44) - d));
}

void mdaPiano::applyMessage (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
        handleNote (message.getNoteNumber(), message.getVelocity());
    else if (message.isNoteOff())
        handleNote (message.getNoteNumber(), 0);
    else if (message.isController())
    {
        const int controller = message.getControllerNumber();
        const int value = message.getControllerValue();

        if (controller == 1 || controller == 67)
            mufflingAmount = 0.01f * (float) ((127 - value) * (127 - value));
        else if (controller == 7)
            volume = 0.00002f * (float) (value * value);
        else if (controller >= 123)
        {
            for (auto& voice : voices)
                voice.decay = 0.99f;
            // Resetting the muffling also undoes any pedal or wheel setting.
            mufflingAmount = 160.0f;
        }
    }
}

void mdaPiano::renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto metadata : midi)
        applyMessage (metadata.getMessage());

    for (int i = 0; i < n; ++i)
    {
        float l = 0.0f, r = 0.0f;

        for (int v = 0; v < activeVoices; ++v)
        {
            auto& voice = voices[(size_t) v];
            const int interpolated = LoopedVoices::next (voice, samples);
            const float s = (float) interpolated * voice.level / 32768.0f;
            voice.level *= voice.decay;

            // The filter input is the sum of the current and previous samples.
            voice.filterState += voice.filterCoefficient * (s + voice.previousInput - voice.filterState);
            voice.previousInput = s;

            l += voice.leftGain * voice.filterState;
            r += voice.rightGain * voice.filterState;
            // A runaway voice (an unstable filter at extreme settings) is silenced, not passed on.
            if (! (l > -2.0f && l < 2.0f))
                l = 0.0f;
            if (! (r > -2.0f && r < 2.0f))
                r = 0.0f;
        }

        comb[(size_t) combPosition] = l + r;
        combPosition = (combPosition + 1) & combMask;
        // The slot just ahead of the write position holds the oldest stored sum.
        const float x = combDepth * comb[(size_t) combPosition];
        left[i] = l + x;
        // Adding on the left and subtracting on the right leaves the left-plus-right sum free of
        // the comb.
        right[i] = r - x;
    }

    LoopedVoices::cull (voices, activeVoices);
}

juce::String mdaPiano::parameterName (int index)
{
    static const char* const names[] = { "Envelope Decay", "Envelope Release", "Hardness Offset", "Velocity to Hardness",
                                         "Muffling Filter", "Velocity to Muffling", "Velocity Sensitivity", "Stereo Width",
                                         "Polyphony", "Fine Tuning", "Random Detuning" };
    // Any index outside the names array, including 11, gives an empty name.
    return index >= 0 && index < (int) std::size (names) ? names[index] : "";
}

juce::String mdaPiano::parameterDisplay (int index, float value)
{
    char text[48];
    switch (index)
    {
        case 2: case 9: case 11: std::snprintf (text, sizeof (text), "%+.1f", 100.0f * value - 50.0f); break;
        // The muffling display is inverted, so 0.8 shows 20.
        case 4: std::snprintf (text, sizeof (text), "%.0f", 100.0f - 100.0f * value); break;
        case 7: std::snprintf (text, sizeof (text), "%.0f", 200.0f * value); break;
        case 8: std::snprintf (text, sizeof (text), "%d", polyphonyFor (value)); break;
        case 10: std::snprintf (text, sizeof (text), "%.1f", 50.0f * value * value); break;
        default: std::snprintf (text, sizeof (text), "%.0f", 100.0f * value); break;
    }
    return juce::String (text).substring (0, 8);
}
} // namespace corvane
