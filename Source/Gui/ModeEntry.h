#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** One entry of the edition's mode list, which the application hands to the
    main component. */
struct ModeEntry
{
    int kind = 0;
    juce::String name;
    int first = 0;
    int count = 0;
};

using ModeList = juce::Array<ModeEntry>;
} // namespace corvane
