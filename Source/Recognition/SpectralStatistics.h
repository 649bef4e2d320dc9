#pragma once

#include <cstdint>
#include <vector>

namespace corvane
{
/** Small numeric routines shared by the recognition stages. Pure functions,
    allocation-free as long as the output lists have room: audio thread. */

/** Scans bins 1..1021 of a 1024-bin spectrum. A bin rising from its left
    neighbour and above its right one (or level with it but above the one
    after) is a peak, appended to peaks with the start of its region (the bin
    after the last valley) appended to starts. Neither list is cleared. */
void findPeaksAndValleys (const float* values, std::vector<std::int32_t>& starts, std::vector<std::int32_t>& peaks);

/** dst[i] = mean of src over a window of width values ending at
    min(i + width/2 + 1, n); the window is cut short at the start and stops
    moving at the end. A width below 1 is taken as 1. */
void movingAverage (const float* src, int n, int width, float* dst) noexcept;

/** Median of n values (the upper middle one for even n); 0 for n < 1 or
    n >= 30. values is not changed. */
float median (const float* values, int n) noexcept;

/** Median of three values. */
float median3 (float a, float b, float c) noexcept;
} // namespace corvane
