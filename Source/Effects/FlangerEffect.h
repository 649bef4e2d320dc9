#pragma once

#include "Effects/ATKEffect.h"

#include <array>
#include <atomic>

namespace corvane
{
/** A stereo through-zero flanger on two 2048-sample rings: a parabolic sweep
    of the delay between the minimum delay and the minimum plus the sweep
    depth, linear interpolation, negative feedback and an inverted wet signal
    (out = dry x - wet y).

    Parameters, stored mapped: 0 rate (p0 = 0.6 x; sweep 10^(3 p0 - 2) Hz,
    stopped below p0 0.01), 1 depth (p1 = 0.5 x; span 2000 p1^2 samples),
    2 mix; hidden 3 feedback (p3 = 0.334 x + 0.1; setting it restarts the
    sweep) and 4 min delay (p4 = x). Only 0..2 are saved.

    The message thread stores the mapped values in atomics (non-finite ones
    are refused); the audio thread derives its increments, delays and gains
    from them at each block start and consumes a pending sweep restart there.
    The phase is wrapped into (-1, 1] and the delay clamped into the rings
    whatever the stored values. Nothing allocates after construction.
*/
class FlangerEffect : public ATKEffect
{
public:
    FlangerEffect();

    int getNumParameters() override { return 3; }
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    juce::String getParameterText (int index) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) noexcept override;
    int getStateVersion() override { return 1; }
    void setupUnits (int sampleRate) override;

    static constexpr int ringSize = 2048;

    /** The derived values a block runs with. */
    struct Derived
    {
        float increment = 0.0f, minimumDelay = 0.0f, sweepDepth = 0.0f, wet = 0.0f, dry = 1.0f, feedback = 0.0f;
        bool stopped = false;
    };
    /** The derived values of the stored parameters at a sample rate. Any thread. */
    Derived derive (int sampleRate) const noexcept;
    float getPhase() const noexcept { return phase; }

protected:
    void applyParameter (int index, float value) override;

private:
    /** The sample rate of the texts and derived values: 44100 before the first prepare. */
    int effectiveRate() const noexcept { return rateForTexts.load() > 0 ? rateForTexts.load() : 44100; }

    std::atomic<float> p0 { 0.3f }, p1 { 0.25f }, p2 { 0.47f }, p3 { 0.267f }, p4 { 1.0f };
    std::atomic<int> phaseResets { 0 };
    std::atomic<int> rateForTexts { 0 };

    // Audio thread's.
    int consumedResets = 0;
    float phase = 0.0f, yL = 0.0f, yR = 0.0f;
    int writeIndex = 0;
    std::array<float, ringSize> ringL {}, ringR {};
};
} // namespace corvane
