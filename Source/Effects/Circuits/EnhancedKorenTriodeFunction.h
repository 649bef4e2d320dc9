#pragma once

namespace corvane
{
/** Grid and plate currents of a triode (an extended Koren model) with their
    partial derivatives, for the Newton solver of the triode stage.

    evaluate(Vgk, Vpk) computes both currents and the four derivatives; the
    derivatives reuse the intermediate values of the same evaluation. The two
    exponentials use the table-driven fastExp (its tables must be filled).
    With the plate at or below the cathode (or a non-number) there is no plate
    current; the grid current still flows.

    Plain record owned by its stage; nothing allocates.
*/
struct EnhancedKorenTriodeFunction
{
    double gridSlope = 17.32;
    double gridPlateFactor = 21238.8;
    double gridScale = 163757.0;
    double gridOffset = -0.2227;
    double gridExponent = 1.444;
    double mu = 105.0;
    double kp = 578.2;
    double plateOffset = 0.378;
    double kvb = 50.0;
    double kvbLinear = 18.8;
    double kg1 = 1335.0;
    double ex = 1.277;

    // Intermediate values of the latest evaluation.
    double e = 0.0, L = 0.0, Lx = 0.0;
    double S = 0.0, D = 0.0, lnD = 0.0, E1 = 0.0, Ex1 = 0.0;

    double gridPlateCapacitance = 1.7e-12; // farads

    // Results of the latest evaluation (amperes, siemens).
    double Ig = 0.0, Ip = 0.0;
    double dIgdVgk = 0.0, dIgdVpk = 0.0, dIpdVgk = 0.0, dIpdVpk = 0.0;

    void evaluate (double Vgk, double Vpk) noexcept;
};
} // namespace corvane
