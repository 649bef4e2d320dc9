#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace corvane
{
/** Decodes one JPEG image from memory with the system's libjpeg.

    libjpeg reports a fatal error through a handler that must not return;
    ours jumps back out of the library (setjmp/longjmp) from a frame that
    holds no object with a destructor. The header is read before anything
    is allocated for pixels, and images wider or taller than maxDimension
    are refused, so a forged header cannot ask for gigabytes.

    Threads: any; each call is independent. Allocates (message thread use).
*/
struct JpegDecoder
{
    static constexpr int maxDimension = 4096;

    enum class Result
    {
        decoded,
        corrupt,  // not a JPEG, or libjpeg gave up on it
        tooLarge, // a side above maxDimension (or 0)
    };

    /** An RGB image, or an invalid one with result (when given) saying why. */
    static juce::Image decode (const void* data, std::size_t size, Result* result = nullptr);
};
} // namespace corvane
