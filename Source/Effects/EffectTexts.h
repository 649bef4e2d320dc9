#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>

namespace corvane
{
/** floor(100 x + 0.5) followed by "%". */
inline juce::String percentText (double x)
{
    return juce::String ((int) std::floor (100.0 * x + 0.5)) + "%";
}

/** A number with up to six significant digits and the unit after a blank: "10.5 ms". */
inline juce::String numberText (double value, const char* unit)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return juce::String (text) + " " + unit;
}
} // namespace corvane
