#pragma once

#include "Effects/ATKEffect.h"
#include "Effects/ATKMonoChorus.h"

#include <atomic>

namespace corvane
{
/** The stereo chorus: three voices whose delays wander under low-passed
    noise. Left (channel 0) and right (channel 1) voices, and a middle voice
    of channel 0 that goes to both; each output channel is the dry signal
    times 1 - mix plus half the mix of its voice and the middle voice.

    Parameters: Depth (centre delay 1 + 19 x ms, times each voice's delay
    factor), Rate (modulation cutoff 0.1 + 2.4 x Hz, times each voice's rate
    factor), Dry/Wet. Values are stored in atomics by the message thread and
    reach the voices at the next block start; prepare builds new voices.
*/
class ChorusEffect : public ATKEffect
{
public:
    ChorusEffect();
    ~ChorusEffect() override;

    int getNumParameters() override { return 3; }
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    juce::String getParameterText (int index) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) noexcept override;
    int getStateVersion() override { return 1; }
    void setupUnits (int sampleRate) override;

    /** The voices (left, right, middle), for inspection by tests; null before prepare. */
    ATKMonoChorus* getVoice (int index) const noexcept;

    static constexpr double delayFactors[3] = { 0.6796, 1.2817, 1.0 }; // left, right, middle
    static constexpr double rateFactors[3] = { 1.1516, 0.9571, 1.0 };

protected:
    void applyParameter (int index, float value) override;

private:
    void applySettings() noexcept;

    std::atomic<float> depth { 0.5f }, rate { 0.2f }, mix { 0.75f };
    std::unique_ptr<ATKMonoChorus> middle;
    std::array<float, ATKMonoUnit::maximumBlock> left {}, right {}, centre {};
};
} // namespace corvane
