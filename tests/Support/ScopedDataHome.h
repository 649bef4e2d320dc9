#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace corvane::test
{
/** Points XDG_DATA_HOME (and with it the user folder) at a folder for one test
    and puts the old value back afterwards. */
class ScopedDataHome
{
public:
    explicit ScopedDataHome (const juce::File& folder)
    {
        if (const char* old = std::getenv ("XDG_DATA_HOME"))
            previous = old;
        ::setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedDataHome()
    {
        if (previous.has_value())
            ::setenv ("XDG_DATA_HOME", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
    }

    ScopedDataHome (const ScopedDataHome&) = delete;
    ScopedDataHome& operator= (const ScopedDataHome&) = delete;

private:
    std::optional<std::string> previous;
};
} // namespace corvane::test
