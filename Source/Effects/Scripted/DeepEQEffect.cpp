/*
 * Supplies the harmonic EQ's hooks to the scripted effect host. The message thread writes a dB
 * gain for each harmonic and an attack value. Each frame, the audio thread maps the first
 * harmonics of every note to one of 128 note bins, keeping for each bin the loudest harmonic's
 * frequency and gain. processEq then hands both arrays out. Once prepare has pointed the target at
 * the prepare outputs, the attack is also published there in milliseconds.
 */
#include "Effects/Scripted/DeepEQEffect.h"

#include "Engine/Processors/ScriptedEditorStream.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

namespace corvane
{
namespace
{
using H = ScriptedEffectHooks;

// Rounds halves upward, negatives included: -2.5 gives -2.
int roundHalfUp (float x) noexcept { return (int) std::floor (x + 0.5f); }

/** The hooks of "Rara Vevevuve RI", bound to one effect's own state. The
    parameters are written on the message thread and read by the audio thread:
    relaxed atomics, as the module never needs them consistent with each other. */
class DeepEQModule final : public ScriptedModule
{
public:
    bool has (int hook) const noexcept override
    {
        // The voice, transient and paint hooks have only empty bodies and are not in the reported
        // set.
        static constexpr ScriptedHookSet hooks { H::construct, H::prepare, H::processFrame, H::processEq, H::getParameterName,
                                                 H::getParameterValue, H::getParameterText, H::setParameterValue,
                                                 H::getNumPrograms, H::getProgramName, H::setCurrentProgram,
                                                 H::getEditorWidth, H::createEditor };
        return hooks.contains (hook);
    }

    ScriptedPrepareOutputs& outputs() noexcept override { return prepareOutputs; }

    void construct() override
    {
        attack.store (0.334f, std::memory_order_relaxed);
        for (auto& g : harmonicGain)
            g.store (0.0f, std::memory_order_relaxed);
        // A null target makes writeSmoothing do nothing until prepare points it at the outputs.
        // harmonicCount of 0 makes processFrame look at no harmonics before prepare.
        smoothingTarget.store (nullptr);
        sampleRate = harmonicCount = 0;
    }

    void prepare (std::uint8_t kind, int rate, int count) override
    {
        productKind = kind;
        sampleRate = rate;
        harmonicCount = count;
        // From here on, each attack change is also written into prepareOutputs.first.
        smoothingTarget.store (&prepareOutputs.first);
        writeSmoothing();
    }

    void processFrame (int count, std::uint8_t*, float*, float* frequencies, float** harmonics) override
    {
        // Bins that no harmonic reaches this frame get frequency 0; their binGain keeps its last
        // value.
        binFrequency.fill (0.0f);
        std::array<float, 128> bestLevel {};
        // At most 32 notes and 8 harmonics are looked at, although ten gains are stored.
        const int notes = std::min (count, 32);
        const int harmonicsUsed = std::min (harmonicCount, 8);
        for (int i = 0; i < notes; ++i)
            for (int j = 1; j <= harmonicsUsed; ++j)
            {
                const float a = (float) j * frequencies[i];
                // b is the bin: a = 440 Hz gives 12 log2(64) - 3 = 69. Anything below 1 Hz goes to
                // bin 0.
                const double b = a < 1.0f ? 0.0 : 12.0 * std::log (a / 6.875) / 0.69314718055995 - 3.0;
                const double rounded = std::floor (b + 0.5);
                // The test is negated so that a NaN also skips.
                if (! (rounded >= 0.0 && rounded <= 127.0)) // no bin for it
                    continue;
                const auto bin = (size_t) rounded;
                const float level = harmonics[i][j - 1];
                // When two harmonics fall into one bin, the louder one sets the frequency and
                // gain, and ties keep the first. A level of 0 or less never wins.
                if (level > bestLevel[bin])
                {
                    bestLevel[bin] = level;
                    binFrequency[bin] = a;
                    // The stored dB gain is divided by 40 before the power: +12 dB gives 10^0.3 ≈
                    // 2.0.
                    binGain[bin] = std::pow (10.0f, harmonicGain[(size_t) j - 1].load (std::memory_order_relaxed) / 40.0f);
                }
            }
    }

    void processEq (float* frequencies, float* gains) override
    {
        // Copies all 128 entries, so each host array must hold 128 floats.
        std::memcpy (frequencies, binFrequency.data(), sizeof (binFrequency));
        std::memcpy (gains, binGain.data(), sizeof (binGain));
    }

    void processVoice (int, int, double*, double*) override {}
    double processTransient (double sample, double) override { return sample; }

    const char* getParameterName (int i) override
    {
        static const char* const names[] = { "Q", "1. Fundamental", "2. Octave", "3. Fifth", "4. Octave", "5. Third",
                                             "6th harmonic", "7th harmonic", "8th harmonic", "9th harmonic",
                                             "10th harmonic", "Attack", "Release" };
        return juce::isPositiveAndBelow (i, 13) ? names[i] : nullptr;
    }

    double getParameterValue (int i) override
    {
        // The range -24..24 dB reads as 0..1: 0 dB reads 0.5.
        if (i >= 1 && i <= 10)
            return (harmonicGain[(size_t) i - 1].load (std::memory_order_relaxed) + 24.0f) / 48.0f;
        if (i == 11)
            return attack.load (std::memory_order_relaxed);
        return 0.0;
    }

    void getParameterText (int i, char*, int* value, char* suffix) override
    {
        if (i >= 1 && i <= 10)
        {
            *value = roundHalfUp (harmonicGain[(size_t) i - 1].load (std::memory_order_relaxed));
            std::strcpy (suffix, " dB");
        }
        else if (i == 11)
        {
            *value = roundHalfUp (980.0f * attack.load (std::memory_order_relaxed)) + 20;
            std::strcpy (suffix, " ms");
        }
    }

    void setParameterValue (int i, double x) override
    {
        // The inverse of getParameterValue: 0.75 stores 48 * 0.75 - 24 = +12 dB.
        if (i >= 1 && i <= 10)
            harmonicGain[(size_t) i - 1].store ((float) (48.0 * x - 24.0), std::memory_order_relaxed);
        else if (i == 11)
        {
            attack.store ((float) x, std::memory_order_relaxed);
            writeSmoothing();
        }
    }

    int getNumPrograms() override { return 4; }

    const char* getProgramName (int i) override
    {
        static const char* const names[] = { "Natural", "Harmonic", "Feedback", "Pluck" };
        return juce::isPositiveAndBelow (i, 4) ? names[i] : nullptr;
    }

    void setCurrentProgram (int i) override
    {
        // Everything is reset first, so harmonics 9 and 10 go back to 0 dB, since the presets
        // below set only the first eight.
        attack.store (0.334f, std::memory_order_relaxed);
        for (auto& g : harmonicGain)
            g.store (0.0f, std::memory_order_relaxed);
        if (! juce::isPositiveAndBelow (i, 4))
            return;

        static const float gains[4][8] = { { 0, 0, 0, 0, 0, 0, 0, 0 },
                                           { 12, 12, 7.6800013f, 0, -12, -12, -12, 0 },
                                           { 24, 0, 24, 0, 0, 0, 0, 0 },
                                           { -24, -24, -24, -24, -24, -24, -24, -24 } };
        static const float attacks[4] = { 0.334f, 0.33f, 0.4f, 0.0f };
        for (size_t j = 0; j < 8; ++j)
            harmonicGain[j].store (gains[i][j], std::memory_order_relaxed);
        attack.store (attacks[i], std::memory_order_relaxed);
        writeSmoothing();
    }

    int getEditorWidth (int) override { return 32; }

    void createEditor (int panel, ScriptedEditorStream& stream) override
    {
        if (panel != 0)
            return;
        // Slider k sits at column xs[k - 1], with its number label one column to its right.
        static const int xs[8] = { 7, 10, 13, 16, 20, 23, 26, 29 };
        static const char* const intervals[8] = { "root", "oct", "5th", "oct", "3rd", "5th", "b7th", "oct" };
        for (int k = 1; k <= 8; ++k)
            stream.addSlider (k, 0, xs[k - 1], 6, 11);
        stream.addLabel ("----------- S T R I N G    H A R M O N I C S ----------", 8, 2, 28);
        for (int k = 1; k <= 8; ++k)
        {
            stream.addLabel (juce::String (k), xs[k - 1] + 1, 4, 10);
            stream.addLabel (intervals[k - 1], xs[k - 1], 17, 10);
        }
        // The single knob controls parameter 11, the attack.
        stream.addKnob (11, 0, 7);
    }

    void paint (int, ScriptedEditorStream&) override {}

private:
    void writeSmoothing()
    {
        // Before prepare the target is null and nothing is written. Afterwards attack 0.334 writes
        // 334.
        if (auto* target = smoothingTarget.load())
            std::atomic_ref<int> (*target).store (roundHalfUp (attack.load (std::memory_order_relaxed) * 1000.0f),
                                                  std::memory_order_relaxed);
    }

    ScriptedPrepareOutputs prepareOutputs;
    std::atomic<float> attack { 0.334f };
    std::array<std::atomic<float>, 10> harmonicGain {};
    std::atomic<int*> smoothingTarget { nullptr };
    int sampleRate = 0;
    int harmonicCount = 0;
    int productKind = 0;
    std::array<float, 128> binFrequency {};
    std::array<float, 128> binGain {};
};
} // namespace

// The module object is created here for this instance alone and handed to the base before
// initialise().
DeepEQEffect::DeepEQEffect (std::uint8_t kind)
    : ScriptedEQXEffect (kind, moduleName, std::make_unique<DeepEQModule>(), {})
{
    initialise();
}
} // namespace corvane
