/*
 * Evaluates the triode's grid and plate currents and their derivatives in one pass, keeping every
 * intermediate value for reuse.
 */
#include "Effects/Circuits/EnhancedKorenTriodeFunction.h"

#include "Engine/Dsp/FastMathTables.h"

#include <cmath>

namespace corvane
{
void EnhancedKorenTriodeFunction::evaluate (double Vgk, double Vpk) noexcept
{
    e = fastExp (gridSlope * (Vgk + gridOffset));
    L = std::log (1.0 + e);
    // Lx is L^(x - 1), so Lx * L gives L^x and also serves its derivative without a second pow;
    // the plate side uses Ex1 the same way.
    Lx = std::pow (L, gridExponent - 1.0);

    const double plateFactor = 1.0 / (1.0 + gridPlateFactor * Vpk) + 1.0 / gridScale;
    Ig = plateFactor * Lx * L;
    dIgdVgk = plateFactor * gridExponent * Lx * gridSlope * e / (1.0 + e);
    const double denominator = 1.0 + gridPlateFactor * Vpk;
    dIgdVpk = -Lx * L * gridPlateFactor / (denominator * denominator);

    // The test is negated so that a NaN plate voltage also gives zero plate current.
    if (! (Vpk > 0.0))
    {
        Ip = dIpdVgk = dIpdVpk = 0.0;
        return;
    }

    const double s2 = Vpk * Vpk + kvbLinear * Vpk + kvb;
    S = std::sqrt (s2);
    D = 1.0 + fastExp (kp * (1.0 / mu + (Vgk + plateOffset) / S));
    lnD = std::log (D);
    E1 = (Vpk / kp) * lnD;
    Ex1 = std::pow (E1, ex - 1.0);
    Ip = (2.0 / kg1) * Ex1 * E1;

    const double K = 2.0 * ex / kg1 * Ex1;
    const double W = Vpk * (D - 1.0) / D;
    dIpdVgk = K * W / S;
    dIpdVpk = K * (lnD / kp - W * (Vgk + plateOffset) * (2.0 * Vpk + kvbLinear) * 0.5 / (s2 * S));
}
} // namespace corvane
