/*
 * Walks a block of time-stamped JPEG frame records. The audio thread moves an offset forward with
 * peek and advance and publishes the latest due frame through one atomic word. The message thread
 * swaps that word for zero and decodes the frame it names. seek rewinds to the start before
 * stepping forward.
 */
#include "Song/JpegFrameReader.h"

#include "Song/JpegDecoder.h"

#include <algorithm>

namespace corvane
{
namespace
{
std::int32_t readInt32 (const std::uint8_t* p) noexcept
{
    // Little-endian, assembled unsigned so that the shifts cannot overflow.
    return (std::int32_t) ((std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24));
}

// Offsets and sizes travel packed in 32 bits each.
constexpr std::size_t largestBlock = 0x7fffffff;
} // namespace

JpegFrameReader::JpegFrameReader (const juce::MemoryBlock* block, int count)
    : frameCount (std::max (0, count))
{
    if (block != nullptr && block->getSize() > 0)
    {
        data = static_cast<const std::uint8_t*> (block->getData());
        // Capped so every offset and size fits the 32-bit halves of pending.
        dataSize = std::min (block->getSize(), largestBlock);
    }

    framesLeft = data != nullptr ? frameCount : 0;
}

bool JpegFrameReader::peek (Record& record) const noexcept
{
    // offset > dataSize is tested first so that dataSize − offset cannot wrap below zero.
    if (data == nullptr || offset > dataSize || dataSize - offset < 8)
        return false;

    const auto* p = data + offset;
    const std::int32_t size = readInt32 (p + 4);

    // The image may not run past the end of the block.
    if (size < 0 || (std::size_t) size > dataSize - offset - 8)
        return false;

    record.time = readInt32 (p);
    record.dataOffset = offset + 8;
    record.size = (std::size_t) size;
    return true;
}

void JpegFrameReader::seek (std::int64_t t) noexcept
{
    framesLeft = data != nullptr ? frameCount : 0;
    offset = 0;
    currentTime = 0;
    // A frame that became due before the seek but was never taken is dropped.
    pending.store (0, std::memory_order_release);
    advance (t);
}

bool JpegFrameReader::advance (std::int64_t t) noexcept
{
    Record latest;
    bool stepped = false;

    while (framesLeft > 0)
    {
        Record record;

        if (! peek (record))
        {
            framesLeft = 0; // a broken record ends the frames
            break;
        }

        if (record.time > t)
            break;

        // The next record starts right after this record's image.
        offset = record.dataOffset + record.size;
        currentTime = record.time;
        --framesLeft;
        latest = record;
        stepped = true;
    }

    // An empty image still counts as a frame; it packs as size 0 at a nonzero offset.
    if (stepped)
        pending.store (((std::uint64_t) latest.dataOffset << 32) | (std::uint64_t) latest.size, std::memory_order_release);

    return stepped;
}

bool JpegFrameReader::takeChangedFrame (juce::Image& image)
{
    // exchange takes the frame and clears it in one step, so each published frame is taken at most
    // once.
    const auto frame = pending.exchange (0, std::memory_order_acq_rel);
    if (frame == 0)
        return false;

    // Example: a frame at offset 8 with 1200 bytes is packed as 8 << 32 | 1200 and unpacks here to
    // those two values.
    const auto frameOffset = (std::size_t) (frame >> 32);
    const auto size = (std::size_t) (frame & 0xffffffffu);
    auto decoded = JpegDecoder::decode (data + frameOffset, size);

    if (! decoded.isValid())
        return false;

    currentImage = decoded;
    image = decoded;
    return true;
}
} // namespace corvane
