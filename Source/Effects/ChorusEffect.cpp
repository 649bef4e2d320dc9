/*
 * Runs three chorus voices on a stereo buffer and mixes them over the attenuated dry signal. The
 * message thread writes Depth, Rate and Dry/Wet into atomics through applyParameter, and
 * setupUnits builds the voices for a sample rate. Each process call first maps the atomics onto
 * every voice's centre delay and cutoff, then fills the three scratch arrays, one per voice, and
 * sums them into the buffer.
 */
#include "Effects/ChorusEffect.h"

#include "Effects/EffectTexts.h"
#include "Effects/RefusedValues.h"

namespace corvane
{
ChorusEffect::ChorusEffect() : ATKEffect ("Chorus", "Chorus", EditorKind::genericParameterEditor)
{
}

ChorusEffect::~ChorusEffect()
{
    // The middle voice is released in the destructor body, before the base class's destructor
    // runs.
    middle.reset();
}

juce::String ChorusEffect::getParameterName (int index)
{
    switch (index)
    {
        case 0: return "Depth";
        case 1: return "Rate";
        case 2: return "Dry/Wet";
        default: return "error";
    }
}

float ChorusEffect::getParameter (int index)
{
    switch (index)
    {
        case 0: return depth.load();
        case 1: return rate.load();
        case 2: return mix.load();
        default: return 0.0f;
    }
}

juce::String ChorusEffect::getParameterText (int index)
{
    switch (index)
    {
        // These texts use the same mappings as applySettings.
        case 0: return numberText (1.0 + 19.0 * depth.load(), "ms");
        case 1: return numberText (0.1 + 2.4 * rate.load(), "Hz");
        case 2: return percentText (mix.load());
        default: return "0%";
    }
}

void ChorusEffect::applyParameter (int index, float x)
{
    switch (index)
    {
        case 0:
            requireFinite (x, "Depth must be a finite number");
            depth = x;
            break;
        case 1:
            requireFinite (x, "Rate must be a finite number");
            rate = x;
            break;
        case 2:
            requireFinite (x, "Dry/Wet must be a finite number");
            mix = x;
            break;
        default: break;
    }
}

ATKMonoChorus* ChorusEffect::getVoice (int index) const noexcept
{
    switch (index)
    {
        case 0: return static_cast<ATKMonoChorus*> (unit0.get());
        case 1: return static_cast<ATKMonoChorus*> (unit1.get());
        case 2: return middle.get();
        default: return nullptr;
    }
}

void ChorusEffect::setupUnits (int sampleRate)
{
    // Voices 0 and 1 go into the base class's unit0 and unit1 and are read back through getVoice's
    // cast; the middle voice stays owned here.
    unit0 = std::make_unique<ATKMonoChorus> (0, sampleRate);
    unit1 = std::make_unique<ATKMonoChorus> (2, sampleRate);
    middle = std::make_unique<ATKMonoChorus> (1, sampleRate);
    ATKEffect::setupUnits (sampleRate);
    // applySettings runs last, once every voice exists and has its rate.
    middle->setSampleRate (sampleRate);
    applySettings();
}

void ChorusEffect::applySettings() noexcept
{
    // Example: Depth 0.5 gives 10.5 ms, and the left factor 0.6796 makes it 7.1358 ms, a centre
    // delay of about 342.5 samples at 48000 Hz. Rate 0.2 gives 0.58 Hz, which becomes about 0.668
    // Hz on the left after its factor.
    const double delayMs = 1.0 + 19.0 * (double) depth.load();
    const double cutoff = 0.1 + 2.4 * (double) rate.load();

    for (int v = 0; v < 3; ++v)
        if (auto* voice = getVoice (v))
        {
            voice->setCentreDelay ((double) sampleRate * (delayMs * delayFactors[v]) / 1000.0);
            voice->setCutoff ((float) (cutoff * rateFactors[v]));
        }
}

void ChorusEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame&) noexcept
{
    const int n = buffer.getNumSamples();
    // A block longer than the scratch arrays, a mono buffer, or a call before setupUnits leaves
    // the buffer untouched.
    if (n > ATKMonoUnit::maximumBlock || buffer.getNumChannels() < 2 || middle == nullptr)
        return;

    juce::ScopedNoDenormals noDenormals;
    applySettings();

    left.fill (0.0f);
    right.fill (0.0f);
    centre.fill (0.0f);
    unit0->process (buffer.getReadPointer (0), left.data(), n);
    unit1->process (buffer.getReadPointer (1), right.data(), n);
    // The middle voice reads channel 0 only.
    middle->process (buffer.getReadPointer (0), centre.data(), n);

    const float m = mix.load();
    // Example with mix 0.75: the dry signal keeps 0.25 and each wet source adds 0.375. At mix 1,
    // each channel is the mean of its own voice and the middle voice.
    const float w = 0.5f * m;
    applyDryGain (buffer, n, 1.0f - m);
    addWet (buffer, 0, left.data(), n, w);
    addWet (buffer, 1, right.data(), n, w);
    addWet (buffer, 0, centre.data(), n, w);
    addWet (buffer, 1, centre.data(), n, w);
    copyChannelZeroUpwards (buffer, n);
}
} // namespace corvane
