#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace corvane::sfzero
{
/** A view of the bytes [start, end) of the text being parsed. The text has
    no terminator, so nothing may read past end. */
class StringSlice
{
public:
    StringSlice (const char* s, const char* e) noexcept : start (s), end (e) {}
    virtual ~StringSlice() = default;

    int length() const noexcept { return (int) (end - start); }
    bool operator== (const char* other) const noexcept
    {
        const auto n = std::strlen (other);
        return (size_t) length() == n && std::memcmp (start, other, n) == 0;
    }
    bool operator!= (const char* other) const noexcept { return ! operator== (other); }

    juce::String toString() const { return juce::String::fromUTF8 (start, length()); }

    const char* start;
    const char* end;
};
} // namespace corvane::sfzero
