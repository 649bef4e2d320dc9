#pragma once

#include "Engine/Dsp/LadderFilter.h"

#include <algorithm>

namespace corvane
{
/** Turns white noise into the chorus's slow random modulation: the ladder
    low-pass without resonance at the cutoff, times 80, clamped to +-0.99 in
    single precision. Owned by one chorus voice; nothing allocates. */
struct MyLowpassFilter
{
    float cutoff = 20000.0f; // Hz
    LadderFilter ladder;

    /** Sample rate in Hz; clears the ladder. */
    void setSampleRate (int sampleRate) noexcept
    {
        ladder.sampleRate = (double) sampleRate;
        ladder.clear();
    }

    void process (double* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float y = 80.0f * (float) ladder.processSample (samples[i], cutoff, 0.0);
            samples[i] = std::clamp (y, -0.99f, 0.99f);
        }
    }
};
} // namespace corvane
