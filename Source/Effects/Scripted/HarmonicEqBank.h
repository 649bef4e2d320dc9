#pragma once

#include "Engine/Dsp/StateVariableFilter.h"

#include <array>

namespace corvane
{
/** 102 narrow peaking filters in series, one per semitone from E1 (41.2 Hz)
    to 14080 Hz. Once per block bands are named with a target gain; every 16
    samples each band's gain glides toward its target (named) or back to
    unity (the rest), and its filter is redesigned. Gains are the "A" of a
    peaking filter: the peak is A^2 in amplitude, A = 10^(dB / 40).
    Audio thread after construction; nothing allocates. */
class HarmonicEqBank
{
public:
    static constexpr int numBands = 102;
    static constexpr float ratio = 1.0594631f;

    struct Band
    {
        float centre = 0.0f;
        StateVariableFilter filter;
        float target = 1.0f;
        float gain = 1.0f;
        bool named = false;
    };

    HarmonicEqBank() { reset(); }

    /** Every band flat (designed for 44.1 kHz), states 0, smoothing 0.5. */
    void reset() noexcept;
    /** Every band's target back to unity and unnamed: the start of a block. */
    void unnameAll() noexcept;
    /** Names the band nearest to frequency (Hz) with a gain clamped to 0.01..30. */
    void setBandNear (float frequency, float gain) noexcept;
    /** Filters n samples in place at an integer sample rate. */
    void process (float* samples, int n, int sampleRate) noexcept;

    double smoothing = 0.5;
    std::array<Band, numBands> bands;

private:
    void updateBands (int sampleRate) noexcept;
};
} // namespace corvane
