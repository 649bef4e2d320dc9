#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>

namespace corvane
{
/** Shows the image frames recorded with a track: a block of frame records,
    each an int32 time (samples at 44100 Hz), an int32 size n and n bytes of
    one JPEG image (little-endian).

    The audio side only steps through the records (time, size, skip) and
    notes where the latest due frame lies; the message thread decodes that
    frame when it takes it. A frame is due once the position reaches its
    time. A record whose size is negative or runs past the block ends the
    frames, as does a frame count above the records held.

    Threads: seek and advance on the audio thread (no allocation, lock or
    wait); takeChangedFrame on the message thread. The block belongs to the
    track, which must outlive the reader.
*/
class JpegFrameReader
{
public:
    /** block: the frame records (may be null); frameCount: records it claims. */
    JpegFrameReader (const juce::MemoryBlock* block, int frameCount);

    //==========================================================================
    // Audio thread

    /** Back to the start, then forward to the latest frame due at t (samples). */
    void seek (std::int64_t t) noexcept;

    /** Steps over every frame due at t; true when one became due. */
    bool advance (std::int64_t t) noexcept;

    /** Time of the latest frame stepped over (0 before any). */
    std::int64_t getCurrentTime() const noexcept { return currentTime; }
    int getFramesLeft() const noexcept { return framesLeft; }

    //==========================================================================
    // Message thread

    /** True when a frame became due since the last take. */
    bool hasChanged() const noexcept { return pending.load (std::memory_order_acquire) != 0; }

    /** Decodes the latest due frame into image; false when none became due
        since the last take or it does not decode (image unchanged). */
    bool takeChangedFrame (juce::Image& image);

    /** The last frame taken. */
    const juce::Image& getCurrentImage() const noexcept { return currentImage; }

private:
    struct Record
    {
        std::int64_t time = 0;
        std::size_t dataOffset = 0;
        std::size_t size = 0;
    };

    /** The record at offset, when it is whole inside the block. */
    bool peek (Record& record) const noexcept;

    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    int frameCount = 0;

    // Audio side.
    int framesLeft = 0;
    std::size_t offset = 0;
    std::int64_t currentTime = 0;

    /** The latest due frame: data offset << 32 | size; 0 = none since the last take. */
    std::atomic<std::uint64_t> pending { 0 };

    // Message side.
    juce::Image currentImage;
};
} // namespace corvane
