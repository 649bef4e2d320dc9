/*
 * Implements the JX10 voice engine. recalculate turns the current program's parameters into rates,
 * depths and tunings. renderBlock applies the block's MIDI, starts the queued notes through
 * handleNote, then runs oscillators, noise, filter and amplitude envelope per sample for every
 * sounding voice, and writes one mono sum to both channels. Controllers, pitch bend and pressure
 * set running fields that the sample loop reads, while the LFO, the envelope stage changes, the
 * filter envelope, cutoff and glide advance only on update samples. parameterName and
 * parameterDisplay format the same parameter scales for display.
 */
#include "Instruments/JX10.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace corvane
{
namespace
{
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float twoPi = 2.0f * pi;
    // Voices at or below this level are skipped in the sample loop, and voices below it are zeroed
    // at the end of the block.
    constexpr float silenceLevel = 0.001f;
    constexpr int lfoInterval = 32; // the LFO and the envelopes move every 33rd sample

    /** exp (5.5 - 7.5 p) envelope speeds as a per-sample (or per-update) rate. */
    float envelopeRate (float speed, float rate) noexcept
    {
        // The result is the fraction of the remaining gap that an envelope closes per step. A
        // speed equal to rate gives 1 - e^-1 ≈ 0.632, and the fraction tends to 0 as speed
        // shrinks, so a stage approaches its target without quite reaching it.
        return 1.0f - std::exp (-speed / rate);
    }

    // Formats into a 32-byte buffer and keeps at most 8 characters, the display width.
    juce::String formatted (const char* format, double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), format, value);
        return juce::String (text).substring (0, 8);
    }
} // namespace

float JX10::Oscillator::next (float halfCycle, float level) noexcept
{
    // Between half-cycles the sweep position moves by step, and step turns negative after a
    // reflection, so the position runs from near 0 up to limit and back down.
    float x = position + step;

    if (x > 1.0f)
    {
        // Mirroring the overshoot about limit and reversing step makes the sweep come back down
        // through the same sine values.
        if (x > limit)
        {
            x = 2.0f * limit - x;
            step = -step;
        }

        position = x;
        // Uses the two-term sine recurrence s[n+1] = 2cos(step)·s[n] - s[n-1] instead of calling
        // sin each sample; x > 1 here, so the division cannot be by zero.
        const float following = sine * rotation - previousSine;
        previousSine = sine;
        sine = following;
        return following / x;
    }

    // A new half-cycle starts.
    position = x = -x;
    // Rounds the half-cycle to a half-integer count of π, so limit lands where the sine has a peak
    // and the reflection is smooth. For example, halfCycle 100.3 gives reflection 99.5, limit
    // 99.5π and step ≈ 3.117.
    const float reflection = std::floor (halfCycle + 0.5f) - 0.5f;
    // offset is the DC correction that renderBlock adds to the integrator next to this output;
    // with reflection 99.5 it is -level / 199.
    offset = -0.5f * level / reflection;
    limit = reflection * pi;
    step = limit / halfCycle;
    sine = level * std::sin (x);
    // Seeds the value one step back so that the recurrence continues from this point.
    previousSine = level * std::sin (x - step);
    rotation = 2.0f * std::cos (step);
    // Near x = 0, sin(x)/x tends to 1, so the impulse peak is returned as level instead of
    // dividing by a tiny x.
    return x * x > 0.1f ? sine / x : level;
}

JX10::JX10 (ProgramTable& table)
    : programs (table)
{
    // Derives all rates from the current program before the voices are cleared, so the first block
    // already has valid rates.
    recalculate();
    resetVoices();
}

void JX10::resetVoices() noexcept
{
    for (auto& voice : voices)
    {
        voice.level = 0.0f;
        voice.levelRate = 0.99f;
        voice.levelTarget = 0.0f;
        voice.note = 0;
        voice.low = voice.band = voice.previousInput = 0.0f;
    }
}

void JX10::setRate (float rate)
{
    // A non-finite or non-positive rate keeps the previous rate, but the parameters are still
    // recomputed.
    if (std::isfinite (rate) && rate > 0.0f)
        sampleRate = rate;

    recalculate();
}

void JX10::recalculate()
{
    // Snapshots the current program into p. Every derived field below depends only on p and
    // sampleRate, so this must run again after any program or rate change.
    programs.copyCurrentValues (p.data());
    const float r = sampleRate;

    mode = modeOf (p[3]);
    noiseLevel = 0.06f * p[21] * p[21];
    // Lowers the level as osc 2 mix, noise and resonance rise. For example, p0 = 0.5, p21 = 0 and
    // p7 = 0 give (3.2 - 0.5) × 1.5 = 4.05.
    volumeTrim = (3.2f - p[0] - 1.5f * p[21] * p[21]) * (1.5f - 0.5f * p[7]);
    oscMix = p[0];

    // p1 spans 48 semitones: 0 gives -24, 0.5 gives 0 and 1 gives +24.
    const float semitones = std::floor (48.0f * p[1]) - 24.0f;
    // A cubic fine tune that is finer near the centre: 0.5 gives 0 cents, and the ends give 0.1 ×
    // floor(±500.2), that is -50.1 and +50.0 cents.
    const float cents = 0.1f * std::floor (std::pow (15.876f * p[2] - 7.938f, 3.0f));
    // detune is a period ratio, so a higher pitch gives a smaller value: +12 semitones gives about
    // 0.5.
    detune = std::pow (1.0594631f, -semitones - 0.01f * cents);
    // The half-cycle length in samples at note 0, shifted by whole octaves (p22 selects 0..4) and
    // by the tuning parameter p23.
    tune = r * std::pow (1.0594631f, -23.376f - 2.0f * p[23] - 12.0f * std::floor (4.9f * p[22]));

    // Quadratic around p20 = 0.5, so p20 = 1 gives 0.05. Below 0.5 the depth drives pulse width
    // only, because vibratoDepth stays 0 there.
    pulseDepth = 0.2f * (p[20] - 0.5f) * (p[20] - 0.5f);
    vibratoDepth = p[20] < 0.5f ? 0.0f : pulseDepth;
    // Each LFO step covers 33 samples of phase, because the phase moves only on update samples.
    // The rate is exp(7p - 4) Hz, about 0.018 to 20 Hz.
    lfoStep = (twoPi * (float) (lfoInterval + 1) / r) * std::exp (7.0f * p[19] - 4.0f);

    filterFrequency = 8.0f * p[6] - 1.5f;
    filterDamping = (1.0f - p[7]) * (1.0f - p[7]);
    filterLfoDepth = 2.5f * p[9] * p[9];
    filterEnvelopeAmount = 12.0f * p[8] - 6.0f;
    // Below 0.05, velocity does not affect the filter, and handleNote uses a fixed velocity of 80
    // for level and cutoff.
    velocityIgnored = p[10] < 0.05f;
    velocityToFilter = velocityIgnored ? 0.0f : 0.1f * p[10] - 0.05f;

    // Speeds run from e^5.5 ≈ 245 at p = 0 down to e^-2 at p = 1. At 44100 Hz the fastest attack
    // closes about 0.0055 of the gap per sample.
    attackRate = envelopeRate (std::exp (5.5f - 7.5f * p[15]), r);
    decayRate = envelopeRate (std::exp (5.5f - 7.5f * p[16]), r);
    sustainLevel = p[17];
    // A release setting below 0.01 closes a fixed 0.1 of the gap per sample, a near-instant cut.
    releaseRate = p[18] < 0.01f ? 0.1f : envelopeRate (std::exp (5.5f - 7.5f * p[18]), r);

    // Filter envelope speeds are scaled by 32 because they step only on update samples, not every
    // sample.
    filterAttackRate = envelopeRate (32.0f * std::exp (5.5f - 7.5f * p[11]), r);
    filterDecayRate = envelopeRate (32.0f * std::exp (5.5f - 7.5f * p[12]), r);
    filterSustain = p[13] * p[13];
    filterReleaseRate = envelopeRate (32.0f * std::exp (5.5f - 7.5f * p[14]), r);

    // Glide below 0.02 is instant (rate 1); otherwise the period closes this fraction of the gap
    // on each update.
    glideRate = p[4] < 0.02f ? 1.0f : envelopeRate (32.0f * std::exp (6.0f - 7.0f * p[4]), r);
    // A cubic bend in semitones at the start of a glide, from -36.0 at p5 = 0 to +36.0 at p5 = 1.
    glideBend = std::pow (6.604f * p[5] - 3.302f, 3.0f);
}

void JX10::queueNote (int note, int velocity) noexcept
{
    // Once maxQueuedNotes events are waiting, further events in the block are discarded.
    if (queued < maxQueuedNotes)
        queue[(size_t) queued++] = { note, velocity };
}

void JX10::applyMessage (const juce::MidiMessage& message)
{
    // isNoteOn (true) also accepts a note-on with velocity 0. It is queued with velocity 0, which
    // handleNote treats as a release.
    if (message.isNoteOn (true))
        queueNote (message.getNoteNumber() & 0x7F, message.getVelocity() & 0x7F);
    else if (message.isNoteOff (false))
        queueNote (message.getNoteNumber() & 0x7F, 0);
    else if (message.isController())
    {
        const int number = message.getControllerNumber();
        const float value = (float) message.getControllerValue();

        switch (number)
        {
            // Quadratic in the wheel value: 127 gives about 0.081 of extra vibrato and pulse
            // depth.
            case 1: modWheel = 0.000005f * value * value; break;
            case 2: case 74: filterWheel = 0.02f * value; break;
            case 3: filterWheel = -0.03f * value; break;
            case 7: volume = 0.00000005f * value * value; break;
            // The resonance scale falls from about 1.0 at value 0 to 0.18 at value 127, and
            // multiplies filterDamping in renderBlock.
            case 16: case 71: resonanceWheel = 0.0065f * (154.0f - value); break;
            case 64:
                // Only the 0x40 bit counts, so values 64..127 hold the pedal down.
                pedal = message.getControllerValue() & 0x40;
                if (pedal == 0)
                    queueNote (-1, 0);
                break;
            default:
                // Controllers 123 and above silence every voice at once, without a release stage,
                // and lift the pedal. Notes already queued still start.
                if (number >= 123)
                {
                    for (auto& voice : voices)
                    {
                        voice.level = voice.levelTarget = 0.0f;
                        voice.levelRate = 0.99f;
                        voice.note = 0;
                    }
                    pedal = 0;
                }
                break;
        }
    }
    else if (message.isProgramChange())
    {
        // recalculate runs only for an in-range program number that the table accepts.
        if (message.getProgramChangeNumber() < numPrograms && programs.setCurrent (message.getProgramChangeNumber()))
        {
            programs.takeUpdateRequest();
            recalculate();
        }
    }
    else if (message.isChannelPressure())
    {
        const float value = (float) message.getChannelPressureValue();
        pressure = 0.00001f * value * value;
    }
    else if (message.isPitchWheel())
    {
        // Maps the wheel to ±2 semitones: at value 16383 the factor is exp(0.1155) ≈ 1.1225 =
        // 2^(2/12). Periods are multiplied by inverseBend, and cutoffs by bend.
        bend = std::exp (0.000014102f * (float) (message.getPitchWheelValue() - 8192));
        inverseBend = 1.0f / bend;
    }
}

void JX10::modulationFromLfo (float s) noexcept
{
    // s is the LFO sine in -1..1. The mod wheel adds to both depths, and pressure adds to the
    // filter depth.
    vibratoFactor = 1.0f + (modWheel + vibratoDepth) * s;
    pulseFactor = 1.0f + (modWheel + pulseDepth) * s;
    filterModulation = (filterLfoDepth + pressure) * s + (filterFrequency + filterWheel);
}

float JX10::halfCyclePeriod (float note) const noexcept
{
    // 0.05776226505 is ln 2 / 12, so each semitone divides the half-cycle by 2^(1/12).
    float period = tune * std::exp (-0.05776226505f * note);

    // Lowered by octaves until both oscillators' half-cycles last 3 samples;
    // bounded, so that a degenerate tuning cannot hold the audio thread.
    for (int octave = 0; octave < 64 && (period < 3.0f || period * detune < 3.0f); ++octave)
        period *= 2.0f;

    return period;
}

void JX10::releaseVoice (Voice& voice) noexcept
{
    // Setting note to 0 frees the slot for note matching, while the level fades at releaseRate.
    voice.levelTarget = 0.0f;
    voice.levelRate = releaseRate;
    voice.filterTarget = 0.0f;
    voice.filterRate = filterReleaseRate;
    voice.note = 0;
}

void JX10::handleNote (int note, int velocity)
{
    // Modes 4..7 are monophonic and play only through voice 0.
    const bool mono = mode >= 4;

    if (velocity > 0)
    {
        const float v = velocityIgnored ? 80.0f : (float) velocity;
        auto& first = voices[0];

        // Mono play with voice 0 already sounding. Modes 4 and 5 jump to the new pitch at once;
        // modes 6 and 7 leave period behind so that it glides to targetPeriod.
        if (mono && first.note > 0)
        {
            // Legato: the note stack moves up, voice 0 changes pitch without a new attack.
            for (int i = numVoices - 1; i > 0; --i)
                voices[(size_t) i].note = voices[(size_t) i - 1].note;

            const float period = halfCyclePeriod ((float) note);
            first.targetPeriod = period;
            if (mode < 6)
                first.period = period;
            first.cutoffRoot = std::exp (velocityToFilter * (v - 64.0f)) / period;
            // Adds a little level so that a voice sitting at the silence threshold is rendered,
            // without restarting its envelopes.
            first.level += 0.002f;
            first.note = note;
            first.velocity = (float) velocity / 127.0f;
            return;
        }

        int chosen = 0, held = 0;

        if (! mono)
        {
            // Picks the quietest voice that is not in its attack stage (attack targets 2). If
            // every voice is attacking, voice 0 is stolen. held counts the voices still holding a
            // note.
            float lowest = 100.0f;

            for (int i = 0; i < numVoices; ++i)
            {
                const auto& voice = voices[(size_t) i];

                if (voice.note > 0)
                    ++held;

                if (voice.level < lowest && voice.levelTarget < 2.0f)
                {
                    lowest = voice.level;
                    chosen = i;
                }
            }
        }

        auto& voice = voices[(size_t) chosen];
        // A tiny per-slot pitch offset, up to 0.014 semitone for slot 7.
        const float period = halfCyclePeriod ((float) note + 0.002f * (float) chosen);
        voice.targetPeriod = period;
        voice.detune = detune;

        // Modes with bit 1 set can glide. Modes 3 and 7 glide always; modes 2 and 6 glide only
        // while another note is held, and held stays 0 on the mono path.
        const bool glides = (mode & 2) != 0 && ((mode & 1) != 0 || held > 0);
        const float g = glides ? (float) (note - lastNote) : 0.0f;
        // Starts g - glideBend semitones away from the target, with the period at least 3 samples.
        // For example, going from note 60 to 72 with no bend starts at twice the target period, an
        // octave below.
        voice.period = std::max (3.0f, period * std::pow (1.059463094359f, g - glideBend));

        lastNote = note;
        voice.note = note;
        voice.velocity = (float) velocity / 127.0f;
        voice.cutoffRoot = std::exp (velocityToFilter * (v - 64.0f)) / period;
        // Quadratic in velocity: v = 127 gives 0.004 × 191² - 8 ≈ 137.9, and v = 80 gives about
        // 74.9, both before volumeTrim and volume are applied.
        voice.osc1Level = volumeTrim * volume * (0.004f * (v + 64.0f) * (v + 64.0f) - 8.0f);
        voice.osc2Level = voice.osc1Level * oscMix;

        if (p[20] < 0.5f)
        {
            // Pulse-width mode: oscillator 2 runs half a cycle from oscillator 1.
            auto& one = voice.osc1;
            auto& two = voice.osc2;
            float y;

            if (one.step > 0.0f)
            {
                y = 2.0f * one.limit - one.position;
                two.step = -one.step;
            }
            else
            {
                y = one.position;
                two.step = one.step;
            }

            // With limit equal to position and the sine state zeroed, osc 2 outputs 0 until its
            // sweep next falls to 1 or below, where next starts a fresh half-cycle.
            two.position = two.limit = y + pi * voice.period;
            two.offset = two.sine = two.previousSine = two.rotation = 0.0f;
        }

        voice.level += 0.002f;
        // The attack aims at 2, but renderBlock switches to decay once level passes 1 (level +
        // target > 3), so the attack is the fast early part of the curve.
        voice.levelTarget = 2.0f;
        voice.levelRate = attackRate;
        voice.filterTarget = 2.0f;
        voice.filterRate = filterAttackRate;
        return;
    }

    // Releasing the sounding mono note falls back to the first held note from slot 1 up, which is
    // the most recently pushed one. Velocity no longer shapes the cutoff, and the voice is
    // released only when the stack is empty.
    if (mono && note == voices[0].note)
    {
        auto& first = voices[0];

        for (int i = 1; i < numVoices; ++i)
        {
            auto& held = voices[(size_t) i];

            if (held.note > 0)
            {
                first.note = held.note;
                held.note = 0;
                const float period = halfCyclePeriod ((float) first.note);
                first.targetPeriod = period;
                if (mode < 6)
                    first.period = period;
                first.cutoffRoot = 1.0f / period;
                return;
            }
        }

        releaseVoice (first);
        return;
    }

    // Other note-offs release every voice holding that note, or mark it -1 while the pedal is
    // down. The pedal is not consulted on the mono path above.
    for (int i = mono ? 1 : 0; i < numVoices; ++i)
    {
        auto& voice = voices[(size_t) i];

        if (voice.note == note)
        {
            if (pedal != 0)
                voice.note = -1;
            else
                releaseVoice (voice);
        }
    }
}

void JX10::renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi)
{
    // All MIDI in the block is applied before any sample is rendered, so a controller's last value
    // in the block applies to the whole block.
    for (const auto metadata : midi)
        applyMessage (metadata.getMessage());

    // activeVoices is the count left by the previous block; with nothing sounding and nothing
    // queued, the block is silent.
    if (activeVoices == 0 && queued == 0)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }

    for (int i = 0; i < queued; ++i)
        handleNote (queue[(size_t) i].note, queue[(size_t) i].velocity);

    queued = 0;
    // Refreshes the modulation from the current phase, so that controller changes in this block
    // apply from the first sample.
    modulationFromLfo (std::sin (lfoPhase));
    const float q = filterDamping * resonanceWheel;
    // Caps the cutoff coefficient, lower as the resonance q grows: 1.97 at q 0 and 1.12 at q 1.
    const float filterLimit = 1.97f - 0.85f * q;

    for (int i = 0; i < n; ++i)
    {
        // A 32-bit linear congruential generator; unsigned overflow wraps by definition.
        noiseSeed = noiseSeed * 196314165u + 907633515u;
        // The low 23 bits divided by 2^22, minus 1, give about -1..1, scaled by noiseLevel.
        const float noise = ((float) (noiseSeed & 0x7FFFFFu) / 4194304.0f - 1.0f) * noiseLevel;

        bool update = false;

        // lfoCounter counts down from 32 to below 0, so every 33rd sample is an update sample.
        if (--lfoCounter < 0)
        {
            lfoPhase += lfoStep;
            if (lfoPhase > pi)
                lfoPhase -= twoPi;

            modulationFromLfo (std::sin (lfoPhase));
            lfoCounter = lfoInterval;
            update = true;
        }

        float sum = 0.0f;

        for (auto& voice : voices)
        {
            // Written as a negated comparison, so that a NaN level is skipped as well.
            if (! (voice.level > silenceLevel))
                continue;

            const float o1 = voice.osc1.next (voice.period * vibratoFactor * inverseBend, voice.osc1Level);
            const float o2 = voice.osc2.next (voice.detune * voice.period * pulseFactor * inverseBend, voice.osc2Level);

            // A leaky integrator (0.997) turns the difference of the two impulse trains into the
            // wave. The offsets cancel the DC that each train adds.
            voice.integrator = 0.997f * voice.integrator + voice.osc1.offset + o1 - voice.osc2.offset - o2;
            const float x = voice.integrator + noise;

            voice.level += voice.levelRate * (voice.levelTarget - voice.level);

            if (update)
            {
                // Attack ends once level passes 1 while the target is 2; the decay then heads for
                // the sustain level.
                if (voice.level + voice.levelTarget > 3.0f)
                {
                    voice.levelRate = decayRate;
                    voice.levelTarget = sustainLevel;
                }

                voice.filterEnvelope += voice.filterRate * (voice.filterTarget - voice.filterEnvelope);

                if (voice.filterEnvelope + voice.filterTarget > 3.0f)
                {
                    voice.filterRate = filterDecayRate;
                    voice.filterTarget = filterSustain;
                }

                // Shared by all voices and advanced once for each sounding voice on an update
                // sample, so more voices move it faster.
                smoothedFilterOffset += 0.005f * (filterModulation - smoothedFilterOffset);
                // cutoffRoot is about 1/period, so the cutoff tracks pitch. It is floored at
                // 0.005.
                voice.cutoff = std::max (0.005f, std::exp (smoothedFilterOffset + filterEnvelopeAmount * voice.filterEnvelope) * voice.cutoffRoot * bend);

                voice.period += glideRate * (voice.targetPeriod - voice.period);
                // When the period is above its target, the step is applied twice, so glides in
                // that direction move faster.
                if (voice.period > voice.targetPeriod)
                    voice.period += glideRate * (voice.targetPeriod - voice.period);
            }

            // Applied every sample because cutoff may exceed the cap for the current resonance.
            voice.cutoff = std::min (voice.cutoff, filterLimit);
            voice.low += voice.cutoff * voice.band;
            // A two-pole state-variable low-pass driven by the sum of the current and previous
            // input. The cubic term on the next line bounds the band state.
            voice.band -= voice.cutoff * (voice.low + q * voice.band - x - voice.previousInput);
            voice.band -= 0.2f * voice.band * voice.band * voice.band;
            voice.previousInput = x;

            // Moves 3% per sample toward the note's velocity, so a legato velocity change fades in
            // rather than stepping.
            voice.smoothedVelocity = 0.03f * voice.velocity + 0.97f * voice.smoothedVelocity;
            sum += voice.smoothedVelocity * voice.level * voice.low;
        }

        left[i] = sum;
        right[i] = sum;
    }

    // Counts the voices still sounding for the next block's early exit, and clears the filter
    // state of those that faded.
    activeVoices = numVoices;

    for (auto& voice : voices)
    {
        if (voice.level < silenceLevel)
        {
            voice.level = voice.levelTarget = 0.0f;
            voice.low = voice.band = voice.previousInput = 0.0f;
            --activeVoices;
        }
    }
}

juce::String JX10::parameterName (int index)
{
    // 23 names, for parameters 0..22, each padded to the 8-character display width.
    static const char* const names[] = { "OSC Mix ", "OSC Tune", "OSC Fine", "Glide   ", "Glide Rate", "Glide Bend",
                                         "VCF Freq", "VCF Reso", "VCF Env ", "VCF LFO ", "VCF Vel ", "VCF Att ",
                                         "VCF Dec ", "VCF Sus ", "VCF Rel ", "ENV Att ", "ENV Dec ", "ENV Sus ",
                                         "ENV Rel ", "LFO Rate", "Vibrato ", "Noise   ", "Octave  " };
    return index >= 0 && index < (int) std::size (names) ? juce::String (names[index]) : juce::String();
}

juce::String JX10::parameterDisplay (int index, float p)
{
    switch (index)
    {
        case 0:
        {
            char text[32];
            // The mix shows as osc 1 : osc 2 percentages, for example "100: 0" at p 0 and " 50:50"
            // at p 1.
            std::snprintf (text, sizeof (text), "%4.0f:%2.0f", 100.0 - 50.0 * p, 50.0 * p);
            return juce::String (text).substring (0, 8);
        }
        case 1: return formatted ("%.0f", std::floor (48.0f * p) - 24.0f);
        case 2: return formatted ("%.1f", 0.1f * std::floor (std::pow (15.876f * p - 7.938f, 3.0f)));
        case 3:
        {
            static const char* const modes[] = { "POLY    ", "POLY    ", "P-LEGATO", "P-GLIDE ", "MONO    ", "MONO    ", "M-LEGATO", "M-GLIDE " };
            // The 8 mode names match modeOf; modes 0 and 1 are both POLY.
            return modes[std::clamp (modeOf (p), 0, 7)];
        }
        case 5: return formatted ("%.2f", std::pow (6.604f * p - 3.302f, 3.0f));
        case 6: return formatted ("%.1f", 100.0f * p);
        case 8: return formatted ("%.1f", 200.0f * p - 100.0f);
        case 10: return p < 0.05f ? juce::String ("   OFF  ") : formatted ("%.0f", 200.0f * p - 100.0f);
        case 19: return formatted ("%.3f", std::exp (7.0f * p - 4.0f));
        // Below 0.5 the value is a pulse-width depth, from "PWM 100" at p 0 to "PWM   0" at p 0.5;
        // above 0.5 it is vibrato.
        case 20: return p < 0.5f ? formatted ("PWM %3.0f", 100.0f - 200.0f * p) : formatted ("%7.0f", 200.0f * p - 100.0f);
        // The octave shift is shown as -2..+2.
        case 22: return juce::String ((int) (4.9f * p) - 2);
        case 23: return formatted ("%.1f", 200.0f * p - 100.0f);
        default: return formatted ("%.0f", 100.0f * p);
    }
}
} // namespace corvane
