/*
 * Computes the second-order taps of the two pedal tone networks by substituting s = P / Q into
 * each network's analogue numerator and denominator and clearing the common denominator Q².
 * setSampleRate and applyTone store their value, then run the subclass's setup only once the rate
 * is positive. setTone validates first, so a refused value changes nothing. Each setup builds N
 * and D in powers of z from the shared QQ, QP and PP products and passes them to setTaps, which
 * normalises everything by the z² coefficient of D.
 */
#include "Effects/Circuits/PedalToneFilter.h"

#include "Effects/Circuits/CircuitKernels.h"

namespace corvane
{
namespace
{
    /** s = P / Q with P = 2 fs (z - 1) and Q = z + 1. */
    struct BilinearTerms
    {
        // After multiplying through by Q², 1 becomes Q², s becomes QP and s² becomes P², so index
        // k of each product is the coefficient of z^k.
        Polynomial qq, qp, pp;

        explicit BilinearTerms (int fs) noexcept
        {
            // Coefficients run from the lowest power up: 2 fs (z - 1) = -2 fs + 2 fs z, so at fs =
            // 48000 this is {-96000, 96000}.
            const Polynomial P { (float) (-2 * fs), (float) (2 * fs) };
            const Polynomial Q { 1.0f, 1.0f };
            qq = product (Q, Q);
            qp = product (Q, P);
            pp = product (P, P);
        }
    };

    // Dividing by D[2] makes the z² denominator coefficient 1; the lower denominator coefficients
    // are stored negated.
    void setTaps (IIRFilter<float, 2>& filter, const Polynomial& N, const Polynomial& D) noexcept
    {
        for (int k = 0; k <= 2; ++k)
            filter.feedForward[(size_t) k] = N[k] / D[2];

        for (int k = 0; k < 2; ++k)
            filter.feedBack[(size_t) k] = -D[k] / D[2];
    }
} // namespace

void PedalToneFilter::setSampleRate (int sampleRate) noexcept
{
    fs = sampleRate;
    // At fs = 0, P would be zero and so would D[2], so setup waits for a positive rate; the stored
    // value is used then.
    if (fs > 0)
        setup();
}

void PedalToneFilter::checkTone (float value)
{
    requireUnitInterval (value, "Tone is outside the interval [0,1]");
}

void PedalToneFilter::setTone (float value)
{
    checkTone (value);
    applyTone (value);
}

void PedalToneFilter::applyTone (float value) noexcept
{
    tone = value;
    if (fs > 0)
        setup();
}

void SD1ToneCoefficients::setup() noexcept
{
    const float a = tone;
    // The tone setting enters as a (1 - a), which peaks at 0.25 when a = 0.5 and vanishes at
    // either end.
    const float b1 = C2 * R3 + R4 * C3 + a * (1 - a) * R2 * C2 + a * C2 * R4;
    const float b2 = (a * (1 - a) * R2 * C2 + C2 * R3) * C3 * R4;
    const float a1 = R1 * C1 + C2 * R3 + a * (1 - a) * R2 * C2 + (1 - a) * C2 * R1;
    const float a2 = (a * (1 - a) * R2 * C2 + C2 * R3) * C1 * R1;

    const BilinearTerms t (fs);
    Polynomial N = t.qq;
    N += b1 * t.qp;
    N += b2 * t.pp;
    Polynomial D = t.qq;
    D += a1 * t.qp;
    D += a2 * t.pp;
    setTaps (*this, N, D);
}

void TS9ToneCoefficients::setup() noexcept
{
    const float a = tone;
    const float b1 = C2 * a * R2 * R3 + a * (1 - a) * C2 * Rtone * R2 + R2 * R4 * C2;
    const float a1 = (1 - a) * C2 * (a * R1 * Rtone + a * Rtone * R2 + R1 * R2) + C2 * R4 * (R1 + R2) + R1 * C1 * R2;
    const float a2 = (1 - a) * C2 * R1 * Rtone * C1 * R2 + C2 * R4 * C1 * R2 * R1;

    const BilinearTerms t (fs);
    // The constant terms are R2 and R1 + R2 instead of 1, and N has no s² term.
    Polynomial N = R2 * t.qq;
    N += b1 * t.qp;
    Polynomial D = (R1 + R2) * t.qq;
    D += a1 * t.qp;
    D += a2 * t.pp;
    setTaps (*this, N, D);
}
} // namespace corvane
