#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** The 64 x 64 warning picture: a rounded triangle in the overload colour
    with a dark exclamation mark, on transparency. */
juce::Image drawWarningPicture();
} // namespace corvane
