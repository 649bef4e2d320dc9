#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace corvane::test
{
/** Samples of a sine in volts. */
inline std::vector<double> sineVolts (double amplitude, double frequency, int sampleRate, int samples)
{
    std::vector<double> v ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        v[(size_t) i] = amplitude * std::sin (2.0 * std::numbers::pi * frequency * i / sampleRate);
    return v;
}

/** Runs a stage over the whole signal in one call and returns port 0. */
template <typename Stage>
std::vector<double> runStage (Stage& stage, const std::vector<double>& input)
{
    std::vector<double> out (input.size());
    stage.process (input.data(), out.data(), (int) input.size());
    return out;
}

/** Minimum and maximum of the last `count` samples. */
inline std::pair<double, double> rangeOfLast (const std::vector<double>& v, size_t count)
{
    const auto [lo, hi] = std::minmax_element (v.end() - (long) count, v.end());
    return { *lo, *hi };
}

/** Central-difference Jacobian of a residual function f(x) -> vector. */
template <typename Matrix, typename Vector, typename Residual>
Matrix numericJacobian (const Vector& x, Residual&& f, double relativeStep = 1e-6)
{
    Matrix J;
    for (int c = 0; c < (int) x.size(); ++c)
    {
        const double h = relativeStep * std::max (1.0, std::abs (x[c]));
        Vector up = x, down = x;
        up[c] += h;
        down[c] -= h;
        J.col (c) = (f (up) - f (down)) / (2.0 * h);
    }
    return J;
}

/** True when every entry of a matches b within rel * max(|b| column scale) + abs. */
template <typename Matrix>
bool matchesColumns (const Matrix& a, const Matrix& b, double relative, double absolute)
{
    for (int c = 0; c < (int) a.cols(); ++c)
    {
        const double scale = b.col (c).cwiseAbs().maxCoeff();
        for (int r = 0; r < (int) a.rows(); ++r)
            if (! (std::abs (a (r, c) - b (r, c)) <= relative * scale + absolute))
                return false;
    }
    return true;
}
} // namespace corvane::test
