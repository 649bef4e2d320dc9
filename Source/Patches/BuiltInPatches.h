#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane
{
/** The three patches the program holds as texts: "Default" (the empty rack),
    "Test Piano" and "Rhodes". They shadow patch files of the same names.

    Any thread.
*/
class BuiltInPatches
{
public:
    /** The text of the patch of that exact name; "" gives "Default". Nothing
        for any other name ("default" and "rhodes" are file names). */
    static std::optional<juce::String> findText (const juce::String& name);
};
} // namespace corvane
