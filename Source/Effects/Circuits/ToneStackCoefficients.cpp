/*
 * Computes the tone stack's third-order taps. The knob setters validate, store and then call
 * setup; setKnobs stores without checking; setSampleRate stores the rate and calls setup. setup
 * returns early until the rate is positive. Otherwise it forms the analogue coefficients from the
 * knob fractions, substitutes s = P / Q over the common denominator Q³, normalises by the z³
 * coefficient and records the cubic terms for getAnalogue.
 */
#include "Effects/Circuits/ToneStackCoefficients.h"

#include "Effects/Circuits/CircuitKernels.h"

namespace corvane
{
void ToneStackCoefficients::setSampleRate (int sampleRate) noexcept
{
    fs = sampleRate;
    // No guard is needed here, because setup itself returns while fs <= 0.
    setup();
}

void ToneStackCoefficients::checkLow (float value) { requireUnitInterval (value, "Low is outside the interval [0,1]"); }
void ToneStackCoefficients::checkMiddle (float value) { requireUnitInterval (value, "Middle is outside the interval [0,1]"); }
void ToneStackCoefficients::checkHigh (float value) { requireUnitInterval (value, "high is outside the interval [0,1]"); }

void ToneStackCoefficients::setLow (float value)
{
    // The check throws before anything is stored, so a refused value leaves the knob and the taps
    // as they were.
    checkLow (value);
    low = value;
    setup();
}

void ToneStackCoefficients::setMiddle (float value)
{
    checkMiddle (value);
    middle = value;
    setup();
}

void ToneStackCoefficients::setHigh (float value)
{
    checkHigh (value);
    high = value;
    setup();
}

void ToneStackCoefficients::setKnobs (float newLow, float newMiddle, float newHigh) noexcept
{
    // Nothing is checked here: values outside [0, 1] go straight into the polynomials.
    low = newLow;
    middle = newMiddle;
    high = newHigh;
    setup();
}

void ToneStackCoefficients::setup() noexcept
{
    // Without a sample rate there is nothing to map to yet.
    if (fs <= 0)
        return;

    // t is the high knob; each knob scales its control's share of the pot resistance.
    const float l = low, m = middle, t = high;

    // The numerator has no constant term. At z = 1, P is 0, so qqp, qpp and ppp all vanish and the
    // digital gain at DC is exactly zero.
    const float b1 = t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3);
    const float b2 = t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
                     + m * (C1 * C3 * R1 * R3 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
                     + l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4)
                     + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3)
                     + (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4);
    const float b3 = l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4)
                     - m * m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4)
                     + m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4) + t * C1 * C2 * C3 * R1 * R3 * R4
                     - t * m * C1 * C2 * C3 * R1 * R3 * R4 + t * l * C1 * C2 * C3 * R1 * R2 * R4;
    const float a1 = (C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4) + m * C3 * R3 + l * (C1 * R2 + C2 * R2);
    const float a2 = m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
                     + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
                     + l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4)
                     + (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 + C1 * C2 * R1 * R3 + C1 * C3 * R3 * R4
                        + C2 * C3 * R3 * R4);
    const float a3 = l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4)
                     - m * m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4)
                     + m * (C1 * C2 * C3 * R3 * R3 * R4 + C1 * C2 * C3 * R1 * R3 * R3 - C1 * C2 * C3 * R1 * R3 * R4)
                     + l * C1 * C2 * C3 * R1 * R2 * R4 + C1 * C2 * C3 * R1 * R3 * R4;

    // s = P / Q with P = 2 fs (z - 1), Q = z + 1; the powers of s become
    // products of P and Q over the common denominator Q^3.
    const Polynomial P { (float) (-2 * fs), (float) (2 * fs) };
    const Polynomial Q { 1.0f, 1.0f };

    // Each s^k term is multiplied by Q³: s becomes Q²P, s² becomes QP² and s³ becomes P³, so every
    // term is a cubic in z.
    const Polynomial qqp = product (product (Q, Q), P);
    const Polynomial qpp = product (product (Q, P), P);
    const Polynomial ppp = product (product (P, P), P);

    Polynomial numerator = b1 * qqp;
    numerator += b2 * qpp;
    numerator += b3 * ppp;

    // The denominator's constant 1 becomes Q³ = 1 + 3z + 3z² + z³.
    Polynomial denominator = product (product (Q, Q), Q);
    denominator += a1 * qqp;
    denominator += a2 * qpp;
    denominator += a3 * ppp;

    // Dividing by the z³ coefficient of the denominator gives four feed-forward taps and three
    // feedback taps, with the leading feedback coefficient implied as 1.
    for (int k = 0; k <= 3; ++k)
        feedForward[(size_t) k] = numerator[k] / denominator[3];

    for (int k = 0; k < 3; ++k)
        feedBack[(size_t) k] = -denominator[k] / denominator[3];

    // d3 is the raw leading coefficient 1 + 2 fs a1 + 4 fs² a2 + 8 fs³ a3, since the top
    // coefficients of Q and P are 1 and 2 fs.
    analogue = { b3, a3, denominator[3] };
}
} // namespace corvane
