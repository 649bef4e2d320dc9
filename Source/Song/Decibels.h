#pragma once

namespace corvane
{
/** A power ratio in decibels (10 log10), never below `floorDb`; `floorDb`
    itself for a value that is not positive. */
double powerToDecibels (double power, double floorDb);
} // namespace corvane
