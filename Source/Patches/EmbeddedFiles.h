#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane
{
/** One resource target of the build (juceaide's binary data): its resource
    names, the original file names in the same order, and its lookup. */
struct EmbeddedFiles
{
    const char* const* resourceNames;
    const char* const* originalFilenames;
    int count;
    const char* (*getNamedResource) (const char* resourceName, int& size);

    /** The UTF-8 text of the file embedded under that original file name, or
        nothing when the target holds none. */
    std::optional<juce::String> findText (const juce::String& fileName) const
    {
        for (int i = 0; i < count; ++i)
        {
            if (fileName != originalFilenames[i])
                continue;
            int size = 0;
            if (const auto* data = getNamedResource (resourceNames[i], size))
                return juce::String::fromUTF8 (data, size);
        }
        return std::nullopt;
    }
};
} // namespace corvane
