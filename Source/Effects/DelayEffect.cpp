/*
 * Runs a stereo echo as two mono units, each copying a block into doubles and passing it through
 * its own fixed delay line. applyParameter checks values and stores them in atomics, and
 * setupUnits builds fresh units at the prepared rate. Each process call first pushes the stored
 * values into both lines through applySettings, then mixes dry and wet.
 */
#include "Effects/DelayEffect.h"

#include "Effects/EffectTexts.h"
#include "Effects/RefusedValues.h"

#include <algorithm>

namespace corvane
{
void ATKMonoDelay::setSampleRate (int sampleRate)
{
    line = FixedDelayLine (sampleRate + 100);
    rate = sampleRate;
}

void ATKMonoDelay::process (const float* source, float* destination, int n) noexcept
{
    // signal holds maximumBlock samples, so n must not exceed that.
    for (int i = 0; i < n; ++i)
        signal[(size_t) i] = source[i];

    line.process (signal.data(), signal.data(), n);

    for (int i = 0; i < n; ++i)
        destination[i] = (float) signal[(size_t) i];
}

DelayEffect::DelayEffect() : ATKEffect ("Delay", "Delay", EditorKind::genericParameterEditor)
{
}

juce::String DelayEffect::getParameterName (int index)
{
    switch (index)
    {
        case 0: return "Delay Time";
        case 1: return "Feedback";
        case 2: return "Dry/Wet";
        case 3: return "Slapback";
        default: return "error";
    }
}

float DelayEffect::getParameter (int index)
{
    switch (index)
    {
        case 0: return delayTime.load();
        case 1: return feedback.load();
        case 2: return mix.load();
        case 3: return slapback.load();
        default: return 0.0f;
    }
}

void DelayEffect::getParameterLayout (int cells, std::vector<int>& out)
{
    // Rows run Delay Time, then Feedback with Slapback, then Dry/Wet; with more than three cells a
    // further row break puts Slapback on a row of its own.
    out.insert (out.end(), { 0, layoutNewRow, 1 });
    if (cells > 3)
        out.push_back (layoutNewRow);
    out.insert (out.end(), { 3, layoutNewRow, 2 });
}

juce::String DelayEffect::getParameterText (int index)
{
    // e.g. 0.5 s reads "500 ms"; the other parameters read as percentages, so Feedback 0.25 reads
    // "25%".
    if (index == 0)
        return numberText (1000.0 * delayTime.load(), "ms");

    if (index < 1 || index > 3)
        return "0%";

    return percentText (getParameter (index));
}

void DelayEffect::applyParameter (int index, float x)
{
    switch (index)
    {
        case 0:
        {
            // The line holds R + 100 samples; before the first prepare the
            // default rate stands in for the device's.
            const int rate = preparedRate.load() > 0 ? preparedRate.load() : 44100;
            if (! std::isfinite (x))
                throw std::out_of_range ("Delay Time must be a finite number");
            if (x < 0.0f)
                throw std::out_of_range ("Delay must be positive");
            // At 48000 Hz the line holds 48100 samples, so 1.0 s (48000 samples) passes and 1.01 s
            // (48480 samples) is refused.
            if ((double) rate * (double) x >= (double) (rate + 100))
                throw std::out_of_range ("Delay must be less than delay line size");
            delayTime = x;
            break;
        }
        case 1:
            FixedDelayLine::checkFeedback (x);
            feedback = x;
            break;
        case 2:
            requireFinite (x, "Dry/Wet must be a finite number");
            mix = x;
            break;
        case 3:
            requireFinite (x, "Slapback must be a finite number");
            slapback = x;
            break;
        default: break;
    }
}

const FixedDelayLine* DelayEffect::getLine (int channel) const noexcept
{
    // Both units are ATKMonoDelay objects made in setupUnits; before that they are null, and so is
    // the result.
    const auto* unit = static_cast<const ATKMonoDelay*> (channel == 0 ? unit0.get() : unit1.get());
    return unit != nullptr ? &unit->line : nullptr;
}

void DelayEffect::setupUnits (int newSampleRate)
{
    unit0 = std::make_unique<ATKMonoDelay>();
    unit1 = std::make_unique<ATKMonoDelay>();
    ATKEffect::setupUnits (newSampleRate);
    // From here on, Delay Time checks use this rate instead of 44100.
    preparedRate = newSampleRate;

    for (auto* unit : { unit0.get(), unit1.get() })
        static_cast<ATKMonoDelay*> (unit)->line.setBlend (1.0);

    applySettings();
}

void DelayEffect::applySettings() noexcept
{
    for (auto* unit : { unit0.get(), unit1.get() })
    {
        if (unit == nullptr)
            continue;

        auto& line = static_cast<ATKMonoDelay*> (unit)->line;
        // A Delay Time accepted at another rate may not fit this one's line.
        const int delay = (int) ((double) sampleRate * (double) delayTime.load());
        // e.g. 1.002 s, accepted at 44100 Hz (44188 of 44200 samples), gives 96192 samples at
        // 96000 Hz and is clamped to 96099.
        line.applyDelay (std::clamp (delay, 0, line.getSize() - 1));
        line.applyFeedback (feedback.load());
        line.setFeedforward (slapback.load());
    }
}

void DelayEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame&) noexcept
{
    // Values set on the message thread reach the lines here, once per block.
    applySettings();
    const float m = mix.load();
    processWithMix (buffer, 1.0f - m, m);
}
} // namespace corvane
