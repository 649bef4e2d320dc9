#pragma once

#include "Effects/Circuits/IIRFilter.h"

namespace corvane
{
/** The amplifier's passive three-knob tone stack (four resistors, three
    capacitors) as a third-order IIR filter in single precision.

    Set-up derives the analogue transfer function
    (b1 s + b2 s^2 + b3 s^3) / (1 + a1 s + a2 s^2 + a3 s^3) from the component
    values and the knobs and maps it to z by the bilinear transform
    s = 2 fs (z - 1) / (z + 1). It runs when the sample rate is set and in
    every knob setter; there are no taps before the first. The filter's
    history survives both.

    Knob setters refuse values outside [0, 1] (and non-finite ones) with
    std::out_of_range and change nothing; the matching check* functions throw
    the same without touching a filter, so an owner can refuse a value on one
    thread and apply only accepted ones on the thread that runs the filter.
    Owned by one thread: setters never run while the filter processes.
    Nothing allocates.
*/
class ToneStackCoefficients : public IIRFilter<float, 3>
{
public:
    // Component values in ohms and farads.
    float R1 = 250000.0f; // high control
    float R2 = 1000000.0f; // low control
    float R3 = 25000.0f;  // middle control
    float R4 = 56000.0f;
    float C1 = 2.5e-10f;
    float C2 = 2e-8f;
    float C3 = 2e-8f;

    /** The sample rate in Hz, then set-up. */
    void setSampleRate (int sampleRate) noexcept;
    int getSampleRate() const noexcept { return fs; }

    void setLow (float value);
    void setMiddle (float value);
    void setHigh (float value);

    float getLow() const noexcept { return low; }
    float getMiddle() const noexcept { return middle; }
    float getHigh() const noexcept { return high; }

    /** All three knobs at once with one set-up, for values already checked
        (by the check* functions) to lie in [0, 1]. */
    void setKnobs (float low, float middle, float high) noexcept;

    static void checkLow (float value);
    static void checkMiddle (float value);
    static void checkHigh (float value);

    /** Recomputes the taps from the members and the sample rate. */
    void setup() noexcept;

    /** The analogue denominator's cubic term after the last set-up, D[3]
        before normalisation and the analogue b3 and a3, for inspection. */
    struct Analogue
    {
        float b3 = 0.0f, a3 = 0.0f, d3 = 0.0f;
    };
    const Analogue& getAnalogue() const noexcept { return analogue; }

private:
    float low = 0.5f;
    float middle = 0.5f;
    float high = 0.5f;
    int fs = 0;
    Analogue analogue;
};
} // namespace corvane
