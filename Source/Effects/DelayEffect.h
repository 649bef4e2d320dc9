#pragma once

#include "Effects/ATKEffect.h"
#include "Effects/DelayLines.h"

#include <atomic>

namespace corvane
{
/** One channel's echo line: a fixed delay line of R + 100 samples (R the
    sample rate), built by setSampleRate (prepare). */
class ATKMonoDelay : public ATKMonoUnit
{
public:
    void setSampleRate (int sampleRate) override;
    void process (const float* source, float* destination, int n) noexcept override;

    FixedDelayLine line;

private:
    int rate = 0;
    std::array<double, maximumBlock> signal {};
};

/** The stereo echo: per channel u[n] = x[n] + F u[n - M], wet = u[n] + S u[n - M],
    out = (1 - mix) x + mix wet, M = the integer part of R * Delay Time.

    Parameters: Delay Time (seconds, 0..1), Feedback (refused beyond +-1),
    Dry/Wet and Slapback. A Delay Time the line cannot hold (below 0, or
    R * x at or beyond R + 100 at the current rate) is refused with the line's
    text. Values are stored in atomics by the message thread and reach the
    lines at the next block start; prepare builds new lines.
*/
class DelayEffect : public ATKEffect
{
public:
    DelayEffect();

    int getNumParameters() override { return 4; }
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    void getParameterLayout (int cells, std::vector<int>& out) override;
    juce::String getParameterText (int index) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) noexcept override;
    int getStateVersion() override { return 1; }
    void setupUnits (int sampleRate) override;

    /** Channel 0's or 1's line, for inspection by tests; null before prepare. */
    const FixedDelayLine* getLine (int channel) const noexcept;

protected:
    void applyParameter (int index, float value) override;

private:
    void applySettings() noexcept;

    std::atomic<float> delayTime { 0.5f }, feedback { 0.25f }, mix { 1.0f }, slapback { 0.0f };
    std::atomic<int> preparedRate { 0 };
};
} // namespace corvane
