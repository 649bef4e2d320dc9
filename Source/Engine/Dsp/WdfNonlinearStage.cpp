/*
 * Runs a wave-digital circuit one sample at a time. reset sets the port resistances from the
 * sample rate and clears the waves. processSample first gathers the waves sent up the tree to the
 * root. It reflects them there with the non-linear resistance from the previous voltage, then
 * scatters them back down through both series adaptors.
 */
#include "Engine/Dsp/WdfNonlinearStage.h"

#include <cmath>

namespace corvane
{
bool WdfNonlinearStage::reset (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return false;

    source = { 1.0, 0.0, 0.0 };
    resistor = { 80.0, 0.0, 0.0 };
    // At 44100 Hz this is about 3.97e-10, so S is essentially 80 ohm and the root about 81 ohm.
    reactive = { 0.5 * 3.5e-5 / sampleRate, 0.0, 0.0 };
    series = { resistor.resistance + reactive.resistance, 0.0, 0.0 };
    root = { source.resistance + series.resistance, 0.0, 0.0 };
    reactiveState = 0.0;
    elementVoltage = 0.0;
    return true;
}

double WdfNonlinearStage::processSample (double x) noexcept
{
    const double rootResistance = root.resistance;
    const double seriesResistance = series.resistance;

    source.up = 2.0 * x - source.down;
    resistor.up = 0.0;
    reactive.up = reactiveState;
    series.up = -(resistor.up + reactive.up);
    root.up = -(series.up + source.up);

    // The previous sample's voltage sets the resistance: v = 0 gives 125.56, and v = 10 gives
    // about 87.6.
    const double elementResistance = 125.56 * std::exp (-0.036 * elementVoltage);
    // The root reflects with (R - Rroot) / (R + Rroot).
    root.down = (elementResistance - rootResistance) / (elementResistance + rootResistance) * root.up;

    // Series scattering hands each child its share of the root's returning wave, weighted by its
    // port resistance over the root's.
    const double s = source.up + series.up + root.down;
    source.down = source.up - (1.0 / rootResistance) * s;
    series.down = series.up - (seriesResistance / rootResistance) * s;

    const double t = resistor.up + series.down + reactive.up;
    resistor.down = resistor.up - (resistor.resistance / seriesResistance) * t;
    reactive.down = reactive.up - (reactive.resistance / seriesResistance) * t;
    reactiveState = reactive.down;

    elementVoltage = (root.up + root.down) / 2.0;
    // The element's voltage for the next sample and the resistor's output voltage are each the
    // mean of incident and reflected waves.
    return (resistor.up + resistor.down) / 2.0;
}
} // namespace corvane
