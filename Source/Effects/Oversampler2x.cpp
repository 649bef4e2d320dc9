/*
 * Doubles the sample rate from a six-sample window. The window's symmetric pairs are summed for
 * the even coefficient rows and differenced for the odd ones. That gives the polynomial's six
 * coefficients, which are evaluated at z = -1/2 and z = 0. The window then shifts by one input.
 */
#include "Effects/Oversampler2x.h"

namespace corvane
{
namespace
{
    // (a, b, d) for the powers z^0 .. z^5, applied to the even or odd
    // combinations of the pairs (y1, y0), (y2, y-1), (y3, y-2).
    constexpr double coefficients[6][3] = {
        { 0.40513396007145713, 0.09251794438424393, 0.00234806603570670 },
        { 0.28342806338906690, 0.21703277024054901, 0.01309294748731515 },
        { -0.191337682540351941, 0.16187844487943592, 0.02946017143111912 },
        { -0.16471626190554542, -0.00154547203542499, 0.03399271444851909 },
        { 0.03845798729588149, -0.05712936104242644, 0.01866750929921070 },
        { 0.04317950185225609, -0.01802814255926417, 0.00152170021558204 },
    };
} // namespace

void Oversampler2x::process (const double* input, double* output, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The five kept samples plus the new input form the window y-2 .. y3. After clear() the
        // five older samples are zeros.
        const double ym2 = history[0], ym1 = history[1], y0 = history[2], y1 = history[3], y2 = history[4], y3 = input[i];
        const double even[3] = { y1 + y0, y2 + ym1, y3 + ym2 };
        const double odd[3] = { y1 - y0, y2 - ym1, y3 - ym2 };

        double c[6];
        for (int k = 0; k < 6; ++k)
        {
            const double* pair = (k % 2 == 0) ? even : odd;
            c[k] = coefficients[k][0] * pair[0] + coefficients[k][1] * pair[1] + coefficients[k][2] * pair[2];
        }

        constexpr double z = -0.5;
        // Horner's rule at z = -1/2. At z = 0 every power term vanishes and only c[0] is left,
        // which is the second output.
        output[2 * i] = ((((c[5] * z + c[4]) * z + c[3]) * z + c[2]) * z + c[1]) * z + c[0];
        output[2 * i + 1] = c[0];

        // The oldest sample drops out and the new input becomes y2 for the next sample.
        history = { ym1, y0, y1, y2, y3 };
    }
}
} // namespace corvane
