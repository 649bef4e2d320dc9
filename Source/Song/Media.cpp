/*
 * Passes settings from the message thread to the audio side through atomics. The lead-in goes as a
 * request flag, and the loop range is packed into one word. Track changes go to the traverser, and
 * due tracks go into a queue that drops its oldest entry when full.
 */
#include "Song/Media.h"

#include <algorithm>

namespace corvane
{
Media::Media() = default;
Media::~Media() = default;

int Media::addTrack (Track::Ptr track)
{
    return SongTraverser::addTrack (std::move (track));
}

void Media::removeTrack (int index)
{
    removeWalker (index);
}

void Media::setLeadIn (int startMs, int endMs)
{
    leadInStart.store (startMs, std::memory_order_relaxed);
    leadInEnd.store (endMs, std::memory_order_relaxed);
    // The flag is stored with release after both bounds, so the acquire exchange in
    // takeLeadInRequest sees the bounds once it sees the flag.
    leadInRequested.store (true, std::memory_order_release);
}

bool Media::takeLeadInRequest (LeadIn& leadIn) noexcept
{
    // The exchange clears the flag, so each request is taken once. Two calls before a block leave
    // only the later bounds.
    if (! leadInRequested.exchange (false, std::memory_order_acquire))
        return false;

    leadIn.startMs = leadInStart.load (std::memory_order_relaxed);
    leadIn.endMs = leadInEnd.load (std::memory_order_relaxed);
    return true;
}

void Media::setLoop (int startMs, int endMs)
{
    // The start goes in the high 32 bits and the end in the low 32. Casting through uint32 keeps a
    // negative end from sign-extending into the start's half.
    loopRange.store (((std::uint64_t) (std::uint32_t) startMs << 32) | (std::uint32_t) endMs, std::memory_order_relaxed);
}

std::pair<int, int> Media::getLoop() const noexcept
{
    const auto range = loopRange.load (std::memory_order_relaxed);
    const auto start = (int) (std::uint32_t) (range >> 32);
    const auto end = (int) (std::uint32_t) range;
    // An end below the start reads back as the start, e.g. (1000, 500) gives (1000, 1000), an
    // empty loop.
    return { start, std::max (start, end) };
}

void Media::setSpeed (float factor)
{
    speed.store (factor, std::memory_order_relaxed);
}

void Media::onTrackEvent (Track::Ptr track)
{
    dueTracks.pushDroppingOldest (track);
}
} // namespace corvane
