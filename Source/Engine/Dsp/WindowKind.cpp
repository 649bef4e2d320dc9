/*
 * Fills window tables of n floats. makeWindow sends Kaiser (11) to makeKaiserWindow, which uses
 * besselI0. Every other code goes to windowValue per index, where codes without a case, 13 among
 * them, give 0. Most shapes use M = n - 1, so symmetric windows reach their end values at i = 0
 * and i = n - 1.
 */
#include "Engine/Dsp/WindowKind.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane
{
namespace
{
constexpr double pi = std::numbers::pi;

// cos(multiple*pi*i/M); a one-sample window (M = 0) takes angle 0 instead of 0/0.
double cosine (double multiple, std::uint32_t i, double m) noexcept
{
    // M is n - 1 throughout.
    return m > 0.0 ? std::cos (multiple * pi * static_cast<double> (i) / m) : 1.0;
}

double hann (std::uint32_t i, double m) noexcept
{
    // This is 0 at i = 0 and i = M and 1 at the centre.
    return 0.5 - 0.5 * cosine (2.0, i, m);
}

double welch (std::uint32_t i, std::uint32_t n, double m) noexcept
{
    // With n = 5 (M = 4), i = 0 gives x = -2/3 and value ≈ 0.556, and i = 2 gives 1; the ends
    // never reach 0.
    const double x = (static_cast<double> (i) - m / 2.0) / ((static_cast<double> (n) + 1.0) / 2.0);
    return 1.0 - x * x;
}

double tukey (std::uint32_t i, double m) noexcept
{
    // Single precision where the taper position is formed, as the table was
    // always made.
    const float u = static_cast<float> (m * 0.5);
    // u = M / 2 and x = 4i / M. The taper covers i < M/4 and i > 3M/4: with M = 100, i = 10 gives
    // ≈ 0.345 and i = 100 gives 0. For n = 1, u is 0, neither branch is taken and the value is 1.
    const float x = static_cast<float> (2 * static_cast<std::uint64_t> (i)) / u;
    const auto fi = static_cast<float> (i);
    if (fi < u / 2.0f)
        return 0.5 * (1.0 + std::cos (pi * (static_cast<double> (x) - 1.0)));
    if (static_cast<double> (i) > 0.75 * m)
        return 0.5 * (1.0 + std::cos (pi * (static_cast<double> (x) - 3.0)));
    return 1.0;
}

double windowValue (int kind, std::uint32_t i, std::uint32_t n) noexcept
{
    const double m = static_cast<double> (n) - 1.0;
    const double di = static_cast<double> (i);
    const double dn = static_cast<double> (n);
    // Integer division: for n = 5 only i = 0 and 1 are in the rising half.
    const bool risingHalf = i < n / 2;

    switch (kind)
    {
        case 0:  return 1.0;
        // Kinds 1 and 9 use the Hann shape in the rising half, then stay at 1 or switch to Welch.
        case 1:  return risingHalf ? hann (i, m) : 1.0;
        case 2:  return 0.54 - 0.46 * cosine (2.0, i, m);
        case 3:  return hann (i, m);
        case 4:  return (1.0 - cosine (2.0, i, m)) * 0.5;
        case 5:  return 0.42 - 0.5 * cosine (2.0, i, m) + 0.08 * cosine (4.0, i, m);
        case 6:
            return 0.35875 - 0.48829 * cosine (2.0, i, m) + 0.14128 * cosine (4.0, i, m)
                   - 0.01168 * cosine (6.0, i, m);
        // The Gaussian is centred at n/2 and gives exp(-1) ≈ 0.368 at i = 0.
        case 7:  return std::exp (-((2.0 * di - dn) * (2.0 * di - dn)) / (dn * dn));
        case 8:  return welch (i, n, m);
        case 9:  return risingHalf ? hann (i, m) : welch (i, n, m);
        // The triangle peaks at i = n/2: with n = 4, i = 2 gives 1 and i = 0 gives 1 - 4/5 = 0.2.
        case 10: return 1.0 - std::abs (2.0 * di - dn) / (dn + 1.0);
        case 12: return tukey (i, m);
        case 14:
        {
            // The divisor is the float nearest 4.6, widened.
            constexpr double divisor = static_cast<double> (4.6f);
            return (1.0 - 1.93 * cosine (2.0, i, m) + 1.29 * cosine (4.0, i, m) - 0.388 * cosine (6.0, i, m)
                    + 0.0322 * cosine (8.0, i, m))
                   / divisor;
        }
        case 15:
        {
            // The decay is 1 at the centre and e⁻² at both ends; a one-sample window uses 1.
            const double decay = m > 0.0 ? std::exp (-2.0 * std::abs (m - 2.0 * di) / m) : 1.0;
            return 0.5 * (1.0 - cosine (2.0, i, m)) * decay;
        }
        case 16:
        {
            const double x = di / dn - 0.5;
            // The quartic gives 0 at i = 0 and 1 at i = n/2.
            return 1.0 - 16.0 * x * x * x * x;
        }
        default: return 0.0;
    }
}
} // namespace

double besselI0 (double x)
{
    // The terms are (x²/4)^k / (k!)²; at least one term is always added, so x = 0 returns 1. Only
    // x² enters, so the sign of x does not matter.
    double sum = 0.0;
    double term = 1.0;
    int k = 0;
    do
    {
        ++k;
        sum += term;
        term = term * (x * x) / (4.0 * static_cast<double> (k) * static_cast<double> (k));
    } while (term > 1.0e-6 * sum);
    return sum;
}

AlignedFloatBuffer makeKaiserWindow (double beta, std::uint32_t n)
{
    AlignedFloatBuffer window (n);
    if (n == 0)
        return window;

    // t runs from -1 at i = 0 to 1 at i = n - 1; for n = 1 the single value is I0(β) / I0(β) = 1.
    const double c = n > 1 ? 1.0 / (static_cast<double> (n) - 1.0) : 0.0;
    const double reciprocal = 1.0 / besselI0 (beta);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // A one-sample window sits at the centre.
        const double t = n > 1 ? 2.0 * static_cast<double> (i) * c - 1.0 : 0.0;
        // 1 - t^2 may round to a hair below 0 at the last sample.
        const double inside = std::max (0.0, 1.0 - t * t);
        window.data[i] = static_cast<float> (besselI0 (beta * std::sqrt (inside)) * reciprocal);
    }
    return window;
}

AlignedFloatBuffer makeWindow (int kind, std::uint32_t n)
{
    // Kaiser windows made through makeWindow always use β = 3.
    if (kind == static_cast<int> (WindowKind::Kaiser))
        return makeKaiserWindow (3.0, n);

    // For n = 0 the loop is skipped and an empty table is returned.
    AlignedFloatBuffer window (n);
    for (std::uint32_t i = 0; i < n; ++i)
        window.data[i] = static_cast<float> (windowValue (kind, i, n));
    return window;
}
} // namespace corvane
