/*
 * Plays a sampler sound chosen from the node's frequency. At position 0, startNote looks up a
 * sound by bank key and nearest MIDI note, and startSound places two read heads, one per channel.
 * renderSound moves both heads by a pitch-derived step, interpolates linearly and wraps them at
 * the loop end. It then applies the gain ramp and the envelope to each sample.
 */
#include "Engine/Voices/SamplerVorlanFilter.h"

#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Voices/VorlanFilterContext.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
/** Sample j of a 16-bit sound, as a float; 0 outside the sound. */
inline float shortSampleAt (const std::int16_t* data, int length, double j) noexcept
{
    // Any index outside 0..length−1 reads as silence.
    return j >= 0.0 && j < (double) length ? (float) data[(int) j] / Sampler::Sound::shortFullScale : 0.0f;
}

/** A head between samples j and j + 1 (the next after the last is sample 0). */
inline float readShort (const std::int16_t* data, int length, double head) noexcept
{
    // The negated test also rejects a NaN head.
    if (! (head >= 0.0 && head < (double) length))
        return 0.0f;

    const int j = (int) head;
    const float phase = (float) (head - j);
    // Head 10.25 gives 0.75 × s[10] + 0.25 × s[11].
    return shortSampleAt (data, length, j) * (1.0f - phase) + shortSampleAt (data, length, j + 1 < length ? j + 1 : 0) * phase;
}

/** A head of a float sound; 0 unless both neighbours lie inside it. */
inline float readFloat (const float* data, int length, double head) noexcept
{
    // Head 98.5 of a 100-sample sound blends samples 98 and 99; head 99 already returns 0.
    if (! (head >= 0.0 && (double) length > head + 1.0))
        return 0.0f;

    const int j = (int) head;
    const float phase = (float) (head - j);
    return (1.0f - phase) * data[j] + phase * data[j + 1];
}

/** Wraps a head at the loop end; one subtraction whenever that suffices. */
inline double wrapHead (double head, double loopEnd) noexcept
{
    // With loopEnd 1000, head 1003.5 becomes 3.5, while 2500 needs fmod and becomes 500; heads
    // wrap to the sound's start.
    if (head < loopEnd)
        return head;

    head -= loopEnd;
    return head < loopEnd ? head : std::fmod (head, loopEnd);
}
} // namespace

SamplerVorlanFilter::SamplerVorlanFilter (VorlanFilterContext* owner)
    : EnvelopedVorlanFilter (owner)
{
}

void SamplerVorlanFilter::setup (int newType, int newBankKey, float frequency, float newQ, float gain)
{
    VorlanFilter::setup (newType, nullptr, frequency, newQ, gain);
    bankKey = newBankKey;
    chooseEnvelope();
}

void SamplerVorlanFilter::setup (int newType, VorlanFilter*, float frequency, float newQ, float gain)
{
    // The generic setup uses bank key 0.
    setup (newType, 0, frequency, newQ, gain);
}

void SamplerVorlanFilter::reset() noexcept
{
    EnvelopedVorlanFilter::reset();
    // Drops the sound reference and returns both heads to the start.
    step = readA = readB = 0.0;
    sound = nullptr;
    bankKey = 0;
}

double SamplerVorlanFilter::stepFor (const Sampler::Sound& s, float frequency) const noexcept
{
    // Root key 69 with no tuning gives 6.875 × 2^(72 / 12) = 6.875 × 64 = 440 Hz.
    const double recordedPitch = 6.875 * std::pow (2.0, ((double) s.rootKey - s.tuneCents / 100.0 + 3.0) / 12.0);
    const double contextRate = context != nullptr ? (double) context->getSampleRate() : 0.0;
    // Playing 880 Hz with both rates at 44100 gives a step of 2, so two source samples go by per
    // output sample. Without a context the rate is 0, the step becomes infinite, and renderSound
    // outputs silence.
    return (double) frequency * s.sampleRate / (recordedPitch * contextRate);
}

void SamplerVorlanFilter::startNote()
{
    // Without a context the current sound simply restarts. Otherwise findSound gets the bank, the
    // note rounded to nearest and 127, and writes into found.
    Sampler::Sound::Ptr found = sound;

    // A frequency that is not finite names no note (its note number would be
    // a non-finite value turned into an int).
    if (! std::isfinite (cutoff))
        found = nullptr;
    else if (context != nullptr)
        context->findSound (bankKey, (int) std::floor (frequencyToMidiNote (cutoff) + 0.5f), 127, found);

    startSound (std::move (found));
}

void SamplerVorlanFilter::startSound (Sampler::Sound::Ptr chosen) noexcept
{
    sound = std::move (chosen);
    readA = readB = 0.0;

    if (sound != nullptr)
    {
        const int length = sound->getNumSamples();

        // Only a sound whose loop spans all of it starts each head at its own random sample,
        // 0..length−1.
        if (length > 0 && sound->loopStart == 0 && sound->loopEnd == length)
        {
            juce::Random random;
            random.setSeedRandomly();
            readA = random.nextInt (length);
            readB = random.nextInt (length);
        }
    }
}

bool SamplerVorlanFilter::processWave (int position, int releasePosition, float, float, juce::AudioBuffer<float>& block)
{
    // Position 0 starts a note, so the sound is chosen again there.
    if (position == 0)
        startNote();

    captureRelease (releasePosition);
    renderSound (block, cutoff, currentGain, targetGain);
    // The next block ramps on from the gain reached here.
    currentGain = targetGain;
    return true;
}

bool SamplerVorlanFilter::renderSound (juce::AudioBuffer<float>& block, float frequency, float g0, float g1) noexcept
{
    // Without a sound the block is left as it was and false is returned.
    if (sound == nullptr)
        return false;

    block.setNotClear();

    const int n = block.getNumSamples();
    const int channels = block.getNumChannels();
    const int length = sound->getNumSamples();
    step = stepFor (*sound, frequency);

    // Nothing to read, or a speed that no head can follow: silence.
    if (length <= 0 || ! std::isfinite (step) || step < 0.0 || channels <= 0)
    {
        // The silent path still advances the rendered count so the envelope time goes on.
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clear (block.getWritePointer (c), n);

        renderedSamples += n;
        return true;
    }

    const auto* data16 = sound->getShortSamples();
    // A float sound needs both channel pointers; when either is missing, a and b stay 0.
    const float* data0 = data16 == nullptr ? sound->getChannelData (0) : nullptr;
    const float* data1 = data16 == nullptr ? sound->getChannelData (1) : nullptr;
    // The loop end is clamped to the length; 0 turns wrapping off, and heads that pass the end
    // then read 0.
    const double loopEnd = sound->loopEnd > 0 ? (double) std::min (sound->loopEnd, length) : 0.0;

    auto* left = block.getWritePointer (0);
    auto* right = channels > 1 ? block.getWritePointer (1) : nullptr;
    float k = g0;
    const float dk = n > 0 ? (g1 - g0) / (float) n : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        float a = 0.0f, b = 0.0f;

        if (data16 != nullptr)
        {
            a = readShort (data16, length, readA);
            b = readShort (data16, length, readB);
        }
        else if (data0 != nullptr && data1 != nullptr)
        {
            a = readFloat (data0, length, readA);
            b = readFloat (data1, length, readB);
        }

        readA += step;
        readB += step;

        if (loopEnd > 0.0)
        {
            readA = wrapHead (readA, loopEnd);
            readB = wrapHead (readB, loopEnd);
        }

        a *= k;
        b *= k;
        k += dk;

        const float e = envelopeGain();
        a *= e;
        b *= e;

        if (right != nullptr)
        {
            left[i] = a;
            right[i] = b;
        }
        else
        {
            // Mono output averages the two heads.
            left[i] = (a + b) * 0.5f;
        }

        ++renderedSamples;
    }

    return true;
}
} // namespace corvane
