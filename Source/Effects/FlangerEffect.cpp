/*
 * Runs a stereo flanger. applyParameter stores scaled values in atomics, derive turns them into
 * coefficients for a given rate, and process sweeps a delay that is read from two rings as a
 * parabola of the phase. The phase, the rings and the last outputs persist between blocks. A
 * feedback change bumps a counter, and process answers it by restarting the phase.
 */
#include "Effects/FlangerEffect.h"

#include "Effects/EffectTexts.h"
#include "Effects/RefusedValues.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
FlangerEffect::FlangerEffect() : ATKEffect ("Flanger", "Flanger", EditorKind::genericParameterEditor)
{
}

juce::String FlangerEffect::getParameterName (int index)
{
    switch (index)
    {
        case 0: return "rate";
        case 1: return "depth";
        case 2: return "mix";
        case 3: return "feedback";
        case 4: return "min delay";
        default: return "error";
    }
}

float FlangerEffect::getParameter (int index)
{
    switch (index)
    {
        // Undoes the scaling done in applyParameter; e.g. a stored rate of 0.3 reads back as 0.5.
        case 0: return p0.load() / 0.6f;
        case 1: return 2.0f * p1.load();
        case 2: return p2.load();
        case 3: return (p3.load() - 0.1f) / 0.334f;
        case 4: return p4.load();
        default: return 0.0f;
    }
}

juce::String FlangerEffect::getParameterText (int index)
{
    if (index == 0)
    {
        if (p0.load() < 0.01f)
            return "-";
        // This is the sweep period, 1 / 10^(3 p0 - 2); x = 1 gives p0 0.6 and about 1.6 s.
        return juce::String::formatted ("%.1f", std::pow (10.0, 2.0 - 3.0 * (double) p0.load())) + " s";
    }

    if (index == 1)
    {
        const int rate = effectiveRate();
        // e.g. depth 1 and min delay 1 give a sweep of 500 samples, shown as 11.3 ms at 44100 Hz.
        return juce::String::formatted ("%.1f", (double) derive (rate).sweepDepth * 1000.0 / rate) + " ms";
    }

    return percentText (getParameter (index));
}

void FlangerEffect::applyParameter (int index, float x)
{
    requireFinite (x, "The flanger's values must be finite numbers");

    switch (index)
    {
        case 0: p0 = 0.6f * x; break;
        case 1: p1 = 0.5f * x; break;
        case 2: p2 = x; break;
        case 3:
            p3 = 0.334f * x + 0.1f;
            // The counter lets process, on the audio thread, notice the change and restart the
            // phase.
            phaseResets.fetch_add (1);
            break;
        case 4: p4 = x; break;
        default: break;
    }
}

void FlangerEffect::setupUnits (int newSampleRate)
{
    // rateForTexts keeps the last positive rate, for use by the texts.
    sampleRate = newSampleRate;
    if (newSampleRate > 0)
        rateForTexts = newSampleRate;
}

FlangerEffect::Derived FlangerEffect::derive (int rate) const noexcept
{
    Derived d;
    const float rateValue = p0.load(), depthValue = p1.load(), mixValue = p2.load(), feedbackValue = p3.load(), minValue = p4.load();

    // A phase step of 2 or more is a whole sweep or more: only its remainder
    // moves the phase, and a damaged rate can overflow the power itself.
    const double increment = 2.0 * std::pow (10.0, 3.0 * (double) rateValue - 2.0) / (double) rate;
    d.increment = std::isfinite (increment) ? (float) std::fmod (increment, 2.0) : 0.0f;
    d.stopped = rateValue < 0.01f;
    if (d.stopped)
        d.increment = 0.0f;

    // Depth is squared: x 1 gives 0.5 and c 500 samples, and min delay m splits c into c(1 - m)
    // fixed and c m swept.
    const float c = 2000.0f * depthValue * depthValue;
    d.minimumDelay = c - c * minValue;
    d.sweepDepth = c - d.minimumDelay;
    d.wet = mixValue;
    d.dry = 1.0f - mixValue;
    // Feedback x from 0 to 1 maps through p3 0.1 to 0.434 onto -0.76 to about -0.125.
    d.feedback = 1.9f * feedbackValue - 0.95f;
    return d;
}

void FlangerEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame&) noexcept
{
    // Buffers with fewer than two channels pass through untouched.
    if (buffer.getNumChannels() < 2)
        return;

    juce::ScopedNoDenormals noDenormals;
    const auto d = derive (effectiveRate());
    if (const int resets = phaseResets.load(); resets != consumedResets)
    {
        consumedResets = resets;
        phase = 0.0f;
    }
    if (d.stopped)
        phase = 0.0f;

    const int n = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    constexpr int mask = ringSize - 1;

    for (int i = 0; i < n; ++i)
    {
        const float inL = left[i], inR = right[i];

        phase += d.increment;
        // The increment is below 2, so one subtraction brings the phase back into (-1, 1]; NaN
        // fails the next test and restarts the phase.
        if (phase > 1.0f)
            phase -= 2.0f;
        if (! (phase > -1.0f && phase <= 1.0f))
            phase = 0.0f;

        // The write index runs backwards, so writeIndex + k is the sample written k steps ago; the
        // mask needs ringSize to be a power of two.
        writeIndex = (writeIndex - 1) & mask;
        // Feedback uses the output of the previous sample.
        ringL[(size_t) writeIndex] = inL + d.feedback * yL;
        ringR[(size_t) writeIndex] = inR + d.feedback * yR;

        // Phase 0 gives the longest delay, minimum plus sweep; phase ±1 gives only the minimum.
        float delay = (1.0f - phase * phase) * d.sweepDepth + d.minimumDelay;
        // The cap of ringSize - 2 keeps the interpolation partner next inside the ring's history.
        delay = std::isfinite (delay) ? std::clamp (delay, 0.0f, (float) (ringSize - 2)) : 0.0f;
        const int k = (int) delay;
        const float f = delay - (float) k;
        const int j = (writeIndex + k) & mask, next = (j + 1) & mask;
        yL = ringL[(size_t) j] + (ringL[(size_t) next] - ringL[(size_t) j]) * f;
        yR = ringR[(size_t) j] + (ringR[(size_t) next] - ringR[(size_t) j]) * f;

        // The wet signal is subtracted from the dry, not added.
        left[i] = d.dry * inL - d.wet * yL;
        right[i] = d.dry * inR - d.wet * yR;
    }

    // The feedback state of both channels is zeroed once the left output has fallen to 1e-10.
    if (std::abs (yL) <= 1e-10f)
        yL = yR = 0.0f;
}
} // namespace corvane
