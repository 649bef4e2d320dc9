#pragma once

#include "Engine/Dsp/AlignedFloatBuffer.h"

#include <cstdint>

namespace corvane
{
/** Analysis window shapes; the int codes are stored and passed around as
    plain ints (STFT, callers' tables), so the values are fixed. */
enum class WindowKind : int
{
    Rectangular = 0,
    HannRiseThenFlat = 1,
    Hamming = 2,
    Hann = 3,
    HannSymmetric = 4,
    Blackman = 5,
    BlackmanHarris = 6,
    Gaussian = 7,
    Welch = 8,
    HannRiseThenWelch = 9,
    Triangular = 10,
    Kaiser = 11,
    Tukey = 12,
    Zero = 13,
    FlatTop = 14,
    HannExponential = 15,
    QuarticPlateau = 16
};

/** A new table of n window values of the given kind (a code outside 0..16
    gives zeros). Values are computed in double precision and stored as float.
    Allocates: not for the audio thread. */
AlignedFloatBuffer makeWindow (int kind, std::uint32_t n);
inline AlignedFloatBuffer makeWindow (WindowKind kind, std::uint32_t n) { return makeWindow (static_cast<int> (kind), n); }

/** The Kaiser window I0(beta * sqrt(1 - t^2)) / I0(beta), t running from -1 to 1. */
AlignedFloatBuffer makeKaiserWindow (double beta, std::uint32_t n);

/** Modified Bessel function of the first kind, order 0, by its power series
    (stops once a term falls below 1e-6 of the sum). */
double besselI0 (double x);
} // namespace corvane
