/*
 * Converts a power ratio to decibels with a lower floor; e.g. 0.01 gives -20.
 */
#include "Song/Decibels.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
double powerToDecibels (double power, double floorDb)
{
    if (! (power > 0.0)) // NaN too
        return floorDb;
    return std::max (10.0 * std::log10 (power), floorDb);
}
} // namespace corvane
