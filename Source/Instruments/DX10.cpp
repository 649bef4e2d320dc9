/*
 * Runs the FM synth's audio. recalculate copies the current program's sixteen values into p and
 * turns them into per-sample coefficients; handleNote and applyMessage turn MIDI into voice state;
 * renderBlock advances the voices sample by sample. A voice stays in use while its level is above
 * silenceLevel, and the tail pass of each block zeroes quieter ones and recounts activeVoices,
 * which lets the next block skip all work when nothing sounds and no MIDI arrives. The sustain
 * pedal renames held voices to pedalHeldNote instead of releasing them.
 */
#include "Instruments/DX10.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvane
{
namespace
{
    constexpr float silenceLevel = 0.0003f;
    constexpr int lfoInterval = 100; // the LFO moves every 101st sample

    juce::String formatted (const char* format, double value)
    {
        char text[32];
        // snprintf never writes past the 32-byte buffer; the text is then cut to 8 characters for
        // the parameter display.
        std::snprintf (text, sizeof (text), format, value);
        return juce::String (text).substring (0, 8);
    }

    // p = 0.5 gives floor(10.025) = 10; p = 1 gives 40.
    float coarseRatio (float p) noexcept { return std::floor (40.1f * p * p); }

    float fineRatio (float p) noexcept
    {
        // Below 0.5 the fine ratio rises smoothly to just under 0.05; from 0.5 it jumps to fixed
        // fractions: p = 0.5 gives (int) 4.45 = 4, so 0.25, and p = 1 gives 8, so 0.75.
        if (p < 0.5f)
            return 0.2f * p * p;

        // Values in 0..1 reach only 4..8.
        switch ((int) (8.9f * p))
        {
            case 4: return 0.25f;
            case 5: return 1.0f / 3.0f;
            case 6: return 0.5f;
            case 7: return 2.0f / 3.0f;
            default: return 0.75f;
        }
    }
} // namespace

DX10::DX10 (ProgramTable& table)
    : programs (table)
{
    recalculate();
}

void DX10::setRate (float rate)
{
    // A non-finite or non-positive rate keeps the previous one, but the coefficients are still
    // rebuilt.
    if (std::isfinite (rate) && rate > 0.0f)
        sampleRate = rate;

    recalculate();
}

void DX10::recalculate()
{
    programs.copyCurrentValues (p.data());
    const float r = sampleRate;

    // 8.1758 Hz is MIDI note 0; dividing by the rate gives a per-sample increment, and Octave
    // picks a power of two: p = 0.5 gives floor(3.45) − 2 = 1, a factor of 2, which
    // parameterDisplay shows as 0.
    tune = 8.175798915644f / r * std::pow (2.0f, std::floor (6.9f * p[11]) - 2.0f);
    ratio = 1.5707964f * (coarseRatio (p[3]) + fineRatio (p[4]));
    modulationDepth = 0.0002f * p[5] * p[5];
    sustainedModulation = 0.0002f * p[7] * p[7];
    velocitySensitivity = p[9];
    vibrato = 0.001f * p[10] * p[10];
    // One-pole coefficients from exponential curves: at 44100 Hz, Attack p = 0 gives exp(8)/44100
    // ≈ 0.068 and a rate of about 0.065 per sample; larger p attacks more slowly.
    attackRate = 1.0f - std::exp (-std::exp (8.0f - 8.0f * p[0]) / r);
    decayFactor = p[1] > 0.98f ? 1.0f : std::exp (-std::exp (5.0f - 8.0f * p[1]) / r);
    releaseFactor = std::exp (-std::exp (5.0f - 5.0f * p[2]) / r);
    modDecayRate = 1.0f - std::exp (-std::exp (6.0f - 7.0f * p[6]) / r);
    modReleaseRate = 1.0f - std::exp (-std::exp (5.0f - 8.0f * p[8]) / r);
    // shape(±1) is 0 for any richness, so the carrier stays continuous where the phase wraps.
    richness = 0.5f - 3.0f * p[13] * p[13];
    modMix = 0.25f * p[14] * p[14];
    lfoStep = 628.3f / r * 25.0f * p[15] * p[15];
}

void DX10::releaseVoice (Voice& voice) noexcept
{
    // Level restarts from the present envelope and attack 1 makes the envelope track it at once,
    // so the release falls from where the note is without a jump, while the modulator glides to
    // zero.
    voice.decay = releaseFactor;
    voice.level = voice.envelope;
    voice.attack = 1.0f;
    voice.modTarget = 0.0f;
    voice.modRate = modReleaseRate;
}

void DX10::handleNote (int note, int velocity)
{
    if (velocity <= 0)
    {
        for (auto& voice : voices)
        {
            if (voice.note == note)
            {
                // The renamed voice keeps sounding, a later note-off for this key no longer
                // matches it, and pedal release finds it by pedalHeldNote.
                if (pedal != 0)
                    voice.note = pedalHeldNote;
                else
                    releaseVoice (voice);
            }
        }

        return;
    }

    // The quietest voice below level 1 is taken; when none is below 1, voice 0 is.
    int chosen = 0;
    float lowest = 1.0f;

    for (int i = 0; i < numVoices; ++i)
    {
        if (voices[(size_t) i].level < lowest)
        {
            lowest = voices[(size_t) i].level;
            chosen = i;
        }
    }

    auto& voice = voices[(size_t) chosen];
    // 0.057762265 is ln 2 / 12, so f = 2^((note + 2·p12 − 1) / 12): FineTune 0.5 keeps the key's
    // pitch, 0 and 1 move it one semitone.
    const float f = std::exp (0.057762265f * ((float) note + 2.0f * p[12] - 1.0f));

    voice.note = note;
    voice.phase = 0.0f;
    voice.step = pitchBend * tune * f;

    // Mod Vel scales the velocity's distance from 64, and higher keys get more modulation, up to a
    // frequency factor of 50.
    const float k = (64.0f + velocitySensitivity * (float) (velocity - 64)) * std::min (f, 50.0f);
    voice.modEnvelope = modulationDepth * k;
    voice.modTarget = sustainedModulation * k;
    voice.modRate = modDecayRate;

    const float w = ratio * voice.step;
    voice.modSine = 0.0f;
    // Seeds the recursion y = 2cos(w)·y1 − y2 so its first output is −sin(w) and no sin call is
    // needed per sample.
    voice.modPreviousSine = std::sin (w);
    voice.modRotation = 2.0f * std::cos (w);

    // With default volume 0.0035, Waveform 0 and velocity 127: 1.5 × 0.0035 × 137 ≈ 0.72.
    voice.level = (1.5f - p[13]) * volume * (float) (velocity + 10);
    voice.attack = attackRate;
    voice.envelope = 0.0f;
    voice.decay = decayFactor;
    voice.velocity = (float) velocity / 127.0f;
}

void DX10::applyMessage (const juce::MidiMessage& message)
{
    // Passing true lets velocity-0 note-ons through here, and handleNote treats them as releases.
    if (message.isNoteOn (true))
        handleNote (message.getNoteNumber(), message.getVelocity());
    else if (message.isNoteOff (false))
        handleNote (message.getNoteNumber(), 0);
    else if (message.isController())
    {
        const int number = message.getControllerNumber();
        const float value = (float) message.getControllerValue();

        if (number == 1)
            modWheel = 0.00000005f * value * value;
        else if (number == 7)
            volume = 0.00000035f * value * value;
        else if (number == 64)
        {
            // Values 64 to 127 set bit 0x40 and count as pedal down.
            pedal = message.getControllerValue() & 0x40;

            if (pedal == 0)
                for (auto& voice : voices)
                    if (voice.note == pedalHeldNote)
                        releaseVoice (voice);
        }
        else if (number >= 123)
        {
            // Controllers 123 and above make every voice fade quickly and lift the pedal,
            // including voices marked pedalHeldNote.
            for (auto& voice : voices)
                voice.decay = 0.99f;

            pedal = 0;
        }
    }
    else if (message.isProgramChange())
    {
        if (programs.setCurrent (message.getProgramChangeNumber()))
        {
            programs.takeUpdateRequest();
            recalculate();
        }
    }
    else if (message.isPitchWheel())
    {
        const float x = (float) (message.getPitchWheelValue() - 8192);
        // The wheel ends map to about ±2 semitones: 8191 gives 1.1225 and −8192 gives 0.8909; only
        // notes started afterwards use it, since handleNote reads it.
        pitchBend = x > 0.0f ? 1.0f + 0.000014951f * x : 1.0f + 0.000013318f * x;
    }
}

void DX10::renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi)
{
    if (activeVoices == 0 && midi.isEmpty())
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }

    // Every message is applied before the first sample, so positions inside the block are not
    // kept.
    for (const auto metadata : midi)
        applyMessage (metadata.getMessage());

    for (int i = 0; i < n; ++i)
    {
        if (--lfoCounter < 0)
        {
            // Sine and cosine update in turn, keeping the amplitude steady without trigonometric
            // calls.
            lfoSine += lfoStep * lfoCosine;
            lfoCosine -= lfoStep * lfoSine;
            lfoCounter = lfoInterval;
            vibratoOffset = (vibrato + modWheel) * lfoCosine;
        }

        float sum = 0.0f;

        for (auto& voice : voices)
        {
            // The negated comparison also skips a NaN level.
            if (! (voice.level > silenceLevel))
                continue;

            const float old = voice.level;
            voice.level *= voice.decay;
            voice.envelope += voice.attack * (old - voice.envelope);

            const float s = voice.modRotation * voice.modSine - voice.modPreviousSine;
            voice.modPreviousSine = voice.modSine;
            voice.modSine = s;
            voice.modEnvelope += voice.modRate * (voice.modTarget - voice.modEnvelope);

            float x = voice.phase + voice.step + voice.modEnvelope * s + vibratoOffset;

            // Bounded wrap: a phase far outside -1..1 (a huge modulation) still takes a fixed time.
            if (x > 1.0f || x < -1.0f)
                x -= 2.0f * std::floor ((x + 1.0f) * 0.5f);

            // These loops absorb rounding left by the floor step; e.g. 5.5 − 2·floor(3.25) = −0.5.
            while (x > 1.0f)
                x -= 2.0f;
            while (x < -1.0f)
                x += 2.0f;

            voice.phase = x;
            // Velocity eases toward its note's value by 3% a sample, so a stolen voice's loudness
            // does not jump.
            voice.smoothedVelocity = 0.03f * voice.velocity + 0.97f * voice.smoothedVelocity;
            sum += voice.smoothedVelocity * voice.envelope * (shape (x, richness) + modMix * voice.modPreviousSine);
        }

        left[i] = sum;
        right[i] = sum;
    }

    // Recounted from scratch: each voice that fell below silenceLevel is zeroed and subtracted.
    activeVoices = numVoices;

    for (auto& voice : voices)
    {
        if (voice.level < silenceLevel)
        {
            voice.level = 0.0f;
            voice.envelope = 0.0f;
            --activeVoices;
        }

        if (voice.modEnvelope < silenceLevel)
        {
            voice.modEnvelope = 0.0f;
            voice.modTarget = 0.0f;
        }
    }
}

juce::String DX10::parameterName (int index)
{
    static const char* const names[] = { "Attack  ", "Decay   ", "Release ", "Coarse  ", "Fine    ", "Mod Init", "Mod Dec ", "Mod Sus ",
                                         "Mod Rel ", "Mod Vel ", "Vibrato ", "Octave  ", "FineTune", "Waveform", "Mod Thru" };

    if (index < 0)
        return {};

    return index < (int) std::size (names) ? juce::String (names[index]) : juce::String ("LFO Rate");
}

juce::String DX10::parameterDisplay (int index, float p)
{
    switch (index)
    {
        case 3: return formatted ("%.0f", coarseRatio (p));
        case 4: return formatted ("%.3f", fineRatio (p));
        case 11: return juce::String ((int) (6.9f * p) - 3);
        case 12: return formatted ("%.0f", 200.0f * p - 100.0f);
        case 15: return formatted ("%.2f", 25.0f * p * p);
        default: return formatted ("%.0f", 100.0f * p);
    }
}
} // namespace corvane
