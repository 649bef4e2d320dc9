#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <stdexcept>

namespace corvane
{
/** Runs a parameter change that may be refused with an exception (the
    circuit models' and the delay line's range checks) and keeps the refusal
    inside the module: the log gets "Error: " and the text, the caller gets
    false. Message thread only: it logs. */
template <typename Change>
bool applyOrLogRefusal (Change&& change)
{
    try
    {
        change();
        return true;
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Error: " + juce::String (e.what()));
        return false;
    }
}

/** Throws std::out_of_range with the text unless the value is finite. */
inline void requireFinite (double value, const char* text)
{
    if (! std::isfinite (value))
        throw std::out_of_range (text);
}
} // namespace corvane
