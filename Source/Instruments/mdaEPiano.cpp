/*
 * Turns MIDI into stereo electric-piano samples. renderBlock first applies every message of the
 * block through applyMessage, which sends notes to handleNote and startVoice and controllers to
 * the volume, modulation and damping state; it then mixes the active voices one sample at a time.
 * recalculate copies the current program of the shared ProgramTable into p and derives the values
 * that notes and samples use, so both the constructor and setRate end with it. Voices are taken,
 * advanced and culled through LoopedVoices and read records of the shared EPianoSampleTable.
 * parameterName and parameterDisplay only format values.
 */
#include "Instruments/mdaEPiano.h"

#include "Instruments/EPianoSampleTable.h"
#include "Instruments/LoopedVoices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvane
{
// Parameters in order: Envelope Decay, Envelope Release, Hardness, Treble
// Boost, Modulation, LFO Rate, Velocity Sense, Stereo Width, Polyphony,
// Fine Tuning, Random Detuning, Overdrive.
ProgramTable mdaEPiano::makePrograms()
{
    return ProgramTable (numParameters, {
        { "Plain", { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.65f, 0.25f, 0.5f, 0.5f, 0.5f, 0.146f, 0.0f } },
        { "Bright", { 0.5f, 0.5f, 1.0f, 0.8f, 0.5f, 0.65f, 0.25f, 0.5f, 0.5f, 0.5f, 0.146f, 0.5f } },
        { "Mellow", { 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.65f, 0.25f, 0.5f, 0.5f, 0.5f, 0.246f, 0.0f } },
        { "Autopan", { 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.65f, 0.25f, 0.5f, 0.5f, 0.5f, 0.246f, 0.0f } },
        { "Tremolo", { 0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 0.65f, 0.25f, 0.5f, 0.5f, 0.5f, 0.246f, 0.0f } },
    });
}

mdaEPiano::mdaEPiano (ProgramTable& table) : programs (table), samples (EPianoSampleTable::get().data())
{
    recalculate();
}

void mdaEPiano::setRate (float rate)
{
    // The negated test also rejects NaN, which fails every comparison.
    if (! (rate > 0.0f && std::isfinite (rate)))
        return;

    sampleRate = rate;
    inverseRate = 1.0f / rate;
    recalculate();
}

int mdaEPiano::polyphonyFor (float value) noexcept
{
    return std::clamp (1 + (int) (31.9f * value), 1, maxVoices);
}

void mdaEPiano::recalculate()
{
    programs.copyCurrentValues (p.data());

    // p[2] of 0, 0.5 and 1 gives -6, 0 and +6 keys, which shift every key-zone boundary in
    // recordFor.
    hardnessOffset = (int) (12.0f * p[2] - 6.0f);
    // p[3] of 0, 0.5 and 1 gives gains of -1, 0 and 3, so the neutral setting adds nothing.
    trebleGain = 4.0f * p[3] * p[3] - 1.0f;
    // At 44100 Hz and boost above 0.5 this is 1 - exp(-0.317), about 0.27.
    trebleCoefficient = 1.0f - std::exp (-inverseRate * (p[3] > 0.5f ? 14000.0f : 5000.0f));
    leftModulation = 2.0f * p[4] - 1.0f;
    // Below 0.5 the channels get opposite depths (auto-pan); from 0.5 up they share one sign
    // (tremolo). For example, p[4] = 0.25 gives -0.5 left and +0.5 right.
    rightModulation = p[4] < 0.5f ? -leftModulation : leftModulation;
    // For p[5] = 0.65 the rate is exp(1.433), about 4.19 Hz.
    lfoStep = 6.283f * inverseRate * lfoRateFor (p[5]);
    velocityCurve = 1.0f + 2.0f * p[6];
    // Below 0.25 the curve falls faster, meeting the upper branch at 1.5. For example, p[6] = 0.1
    // gives 1.2 - 0.45 = 0.75.
    if (p[6] < 0.25f)
        velocityCurve -= 0.75f - 3.0f * p[6];
    keyWidth = 0.03f * p[7];
    polyphony = polyphonyFor (p[8]);
    fineTune = p[9] - 0.5f;
    randomDetune = 0.077f * p[10] * p[10];
    overdrive = 1.8f * p[11];
}

int mdaEPiano::recordFor (int note, int velocity) const noexcept
{
    int zone = 0;
    // Records come in threes per key zone, so 3 * zone is the zone's first record. A note moves up
    // a zone only while it lies above that zone's highest key plus the hardness offset.
    while (zone < EPianoSampleTable::numKeyZones - 1 && note > EPianoSampleTable::records[(size_t) (3 * zone)].highestKey + hardnessOffset)
        ++zone;

    // Velocities up to 48 use layer 0, 49..80 layer 1, and above 80 layer 2. For example, velocity
    // 100 in zone 2 gives record 8.
    return 3 * zone + (velocity > 48 ? 1 : 0) + (velocity > 80 ? 1 : 0);
}

void mdaEPiano::handleNote (int note, int velocity)
{
    if (velocity > 0)
    {
        startVoice (note, velocity);
        return;
    }

    // Every key is damped, the highest included: the tines have no undamped register.
    const float release = std::exp (-inverseRate * std::exp (6.0f + 0.01f * (float) note - 5.0f * p[1]));
    // Every voice on this note is released, including ones already released.
    for (auto& voice : voices)
        if (voice.note == note)
            voice.decay = release;
}

void mdaEPiano::startVoice (int note, int velocity)
{
    const int v = LoopedVoices::take (voices, activeVoices, polyphony);
    auto& voice = voices[(size_t) v];
    const int k = (note - 60) * (note - 60);
    // k % 13 gives each key a fixed offset from -6.5 to 5.5. For example, note 64 has k = 16,
    // giving -3.5 times the random detuning.
    const float tune = fineTune + randomDetune * ((float) (k % 13) - 6.5f);

    const int record = recordFor (note, velocity);
    // The root key comes from the zone's first record, so all three layers share one pitch
    // reference.
    const int rootKey = EPianoSampleTable::records[(size_t) (record - record % 3)].rootKey;
    // At the root key with no tuning, at 44100 Hz, the step is about 47554, below one table sample
    // per output sample. Twelve keys up multiplies it by exp(0.693), about 2.
    voice.step = (int) (65536.0f * 32000.0f * inverseRate * std::exp (0.05776226505f * ((float) (note - rootKey) + tune)));
    voice.fraction = 0;

    const auto& zone = EPianoSampleTable::records[(size_t) record];
    voice.position = zone.start;
    voice.end = zone.end - 1;
    voice.loopLength = zone.loopLength;

    // Velocity 127 with curve 1.5 gives about 6 * 0.986 = 5.9.
    voice.level = (3.0f + 2.0f * velocityCurve) * std::pow (0.0078f * (float) velocity, velocityCurve);
    if (note > 60)
        voice.level *= std::exp (0.01f * (float) (60 - note));

    voice.note = note;
    const int n = std::clamp (note, 12, 108);
    // The two gains always sum to 2 * volume. For example, keyWidth 0.015 and note 72 give 0.236
    // right and 0.164 left at volume 0.2.
    voice.rightGain = volume + volume * keyWidth * (float) (n - 60);
    voice.leftGain = 2.0f * volume - voice.rightGain;
    // Keys below 44 share the decay of key 44. Note 60 at p[0] = 0.5 decays at exp(-0.2), about
    // 0.82 per second.
    voice.decay = std::exp (-inverseRate * std::exp (-1.0f + 0.03f * (float) std::max (n, 44) - 2.0f * p[0]));
}

void mdaEPiano::applyMessage (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
        handleNote (message.getNoteNumber(), message.getVelocity());
    else if (message.isNoteOff())
        handleNote (message.getNoteNumber(), 0);
    else if (message.isController())
    {
        const int controller = message.getControllerNumber();
        const int value = message.getControllerValue();

        if (controller == 1)
        {
            // The wheel takes over the depth until the next program or parameter change.
            const float m = 0.0078f * (float) value;
            // Wheel values up to 6 give at most 0.047 and are ignored, so a resting wheel leaves
            // the program's depth in place.
            if (m > 0.05f)
            {
                leftModulation = m;
                rightModulation = p[4] < 0.5f ? -m : m;
            }
        }
        else if (controller == 7)
            volume = 0.00002f * (float) (value * value);
        else if (controller >= 123)
            for (auto& voice : voices)
                voice.decay = 0.99f;
    }
}

void mdaEPiano::renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // All of the block's messages act at its start, whatever their time stamps.
    for (const auto metadata : midi)
        applyMessage (metadata.getMessage());

    for (int i = 0; i < n; ++i)
    {
        float l = 0.0f, r = 0.0f;

        for (int v = 0; v < activeVoices; ++v)
        {
            auto& voice = voices[(size_t) v];
            const int interpolated = LoopedVoices::next (voice, samples);
            // The level is applied before this sample's decay, so the first sample plays at the
            // full start level.
            float s = (float) interpolated * voice.level / 32768.0f;
            voice.level *= voice.decay;

            if (s > 0.0f)
                s = std::max (s - overdrive * s * s, -voice.level);

            l += voice.leftGain * s;
            r += voice.rightGain * s;
        }

        trebleLeft += trebleCoefficient * (l - trebleLeft);
        trebleRight += trebleCoefficient * (r - trebleRight);
        // Adding the difference from the one-pole low-pass boosts, or with negative gain cuts, the
        // highs.
        l += trebleGain * (l - trebleLeft);
        r += trebleGain * (r - trebleRight);

        lfoSine += lfoStep * lfoCosine;
        // The cosine update uses the sine just updated, so the pair rotates with an amplitude that
        // stays near 1.
        lfoCosine -= lfoStep * lfoSine;

        left[i] = l + l * leftModulation * lfoCosine;
        right[i] = r + r * rightModulation * lfoCosine;
    }

    // Tiny filter states are zeroed between blocks so they do not linger as denormals.
    if (std::abs (trebleLeft) < 1.0e-10f)
        trebleLeft = 0.0f;
    if (std::abs (trebleRight) < 1.0e-10f)
        trebleRight = 0.0f;

    LoopedVoices::cull (voices, activeVoices);
}

juce::String mdaEPiano::parameterName (int index)
{
    static const char* const names[] = { "Envelope Decay", "Envelope Release", "Hardness", "Treble Boost",
                                         "Modulation", "LFO Rate", "Velocity Sense", "Stereo Width",
                                         "Polyphony", "Fine Tuning", "Random Detuning" };
    if (index > 10)
        return "Overdrive";
    // Negative indices give an empty name.
    return index >= 0 ? names[index] : "";
}

juce::String mdaEPiano::parameterDisplay (int index, float value)
{
    char text[48];
    switch (index)
    {
        case 2: case 3: case 9: std::snprintf (text, sizeof (text), "%.0f", 100.0f * value - 50.0f); break;
        case 4:
            // Values above 0.5 read as Trem 0..100; lower values read as Pan. For example, 0.25
            // shows "Pan 50".
            if (value > 0.5f)
                std::snprintf (text, sizeof (text), "Trem %.0f", 200.0f * value - 100.0f);
            else
                std::snprintf (text, sizeof (text), "Pan %.0f", 100.0f - 200.0f * value);
            break;
        case 5: std::snprintf (text, sizeof (text), "%.2f", lfoRateFor (value)); break;
        case 7: std::snprintf (text, sizeof (text), "%.0f", 200.0f * value); break;
        case 8: std::snprintf (text, sizeof (text), "%d", polyphonyFor (value)); break;
        case 10: std::snprintf (text, sizeof (text), "%.1f", 50.0f * value * value); break;
        case 11: std::snprintf (text, sizeof (text), "%.1f", 100.0f * value); break;
        default: std::snprintf (text, sizeof (text), "%.0f", 100.0f * value); break;
    }
    // Every display is cut to 8 characters.
    return juce::String (text).substring (0, 8);
}
} // namespace corvane
