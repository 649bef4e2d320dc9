#pragma once

#include "Effects/Circuits/IIRFilter.h"

namespace corvane
{
/** Base of the two pedals' tone networks: a second-order IIR filter in
    single precision whose taps come from the bilinear transform of the
    network's analogue response at the current tone setting.

    Set-up runs when the sample rate is set and on every tone change (none
    before the first rate); the history survives both. setTone refuses
    values outside [0, 1] (and non-finite ones) with std::out_of_range "Tone
    is outside the interval [0,1]", changing nothing; checkTone throws the
    same without a filter, applyTone takes an already checked value. Owned by
    one thread; nothing allocates.
*/
class PedalToneFilter : public IIRFilter<float, 2>
{
public:
    virtual ~PedalToneFilter() = default;

    void setSampleRate (int sampleRate) noexcept;
    int getSampleRate() const noexcept { return fs; }

    void setTone (float value);
    void applyTone (float value) noexcept;
    float getTone() const noexcept { return tone; }
    static void checkTone (float value);

protected:
    /** Writes the taps for the members, the tone and fs (fs > 0). */
    virtual void setup() noexcept = 0;

    float tone = 1.0f;
    int fs = 0;
};

/** The VD1 pedal's tone network: (1 + b1 s + b2 s^2) / (1 + a1 s + a2 s^2),
    gain 1 at DC and C3 R4 / (C1 R1) at Nyquist for every tone setting. */
class SD1ToneCoefficients : public PedalToneFilter
{
public:
    float R1 = 10000.0f;
    float R2 = 22000.0f; // the tone control
    float R3 = 470.0f;
    float R4 = 10000.0f;
    float C1 = 1.8e-8f;
    float C2 = 2.7e-8f;
    float C3 = 1e-8f;

protected:
    void setup() noexcept override;
};

/** The VS9 pedal's tone network: (R2 + b1 s) / ((R1 + R2) + a1 s + a2 s^2),
    gain R2 / (R1 + R2) at DC and 0 at Nyquist. */
class TS9ToneCoefficients : public PedalToneFilter
{
public:
    float R1 = 1000.0f;
    float R2 = 10000.0f;
    float R3 = 1000.0f;
    float R4 = 220.0f;
    float Rtone = 22000.0f; // the tone control
    float C1 = 2.2e-8f;
    float C2 = 2.2e-8f;

protected:
    void setup() noexcept override;
};
} // namespace corvane
