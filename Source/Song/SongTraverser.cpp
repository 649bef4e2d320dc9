/*
 * Keeps one track walker per track of the current song, and each walked event is reported to the
 * owner with the walker's track. Changes made under messageLock build a new walker list and
 * publish it whole. advanceWalkers and requestSeekAll take no lock and work on the list that
 * read() hands them.
 */
#include "Song/SongTraverser.h"

#include <algorithm>

namespace corvane
{
SongTraverser::SongTrackTraverser::SongTrackTraverser (SongTraverser& o, Track::Ptr t)
    : TrackTraverser (std::move (t)), owner (o)
{
}

void SongTraverser::SongTrackTraverser::onEvent (const TrackEvent&, int, int)
{
    owner.onTrackEvent (getTrack());
}

SongTraverser::SongTraverser() = default;

SongTraverser::~SongTraverser() = default;

Song::Ptr SongTraverser::getSong() const
{
    std::lock_guard<std::recursive_mutex> guard (messageLock);
    return song;
}

void SongTraverser::keepTrack (const Track::Ptr& track)
{
    // heldTracks keeps every track that ever got a walker, once each; removing a walker does not
    // drop its track from it.
    if (track != nullptr && std::find (heldTracks.begin(), heldTracks.end(), track) == heldTracks.end())
        heldTracks.push_back (track);
}

std::shared_ptr<SongTraverser::SongTrackTraverser> SongTraverser::makeWalker (const Track::Ptr& track)
{
    keepTrack (track);
    auto walker = std::make_shared<SongTrackTraverser> (*this, track);
    // A walker joining a running song starts from the song's position.
    walker->requestSeek();
    return walker;
}

void SongTraverser::setSong (Song::Ptr newSong)
{
    std::lock_guard<std::recursive_mutex> guard (messageLock);
    song = std::move (newSong);

    Walkers next;
    if (song != nullptr)
        for (const auto& track : song->tracks)
            if (track != nullptr)
                next.push_back (makeWalker (track));

    walkers.publish (std::move (next));
}

int SongTraverser::addTrack (Track::Ptr track)
{
    std::lock_guard<std::recursive_mutex> guard (messageLock);

    if (song == nullptr)
        song = new Song();

    song->tracks.push_back (track);
    // getLength caches any positive length, so the cache is reset whenever the track list changes.
    song->cachedLength = 0;

    if (track != nullptr)
    {
        auto next = walkers.latest();
        next.push_back (makeWalker (track));
        walkers.publish (std::move (next));
    }

    return (int) song->tracks.size() - 1;
}

bool SongTraverser::removeWalker (int index)
{
    std::lock_guard<std::recursive_mutex> guard (messageLock);

    if (song == nullptr || index < 0 || index >= (int) song->tracks.size())
        return false;

    const Track::Ptr track = song->tracks[(size_t) index];
    song->tracks.erase (song->tracks.begin() + index);
    song->cachedLength = 0;

    auto next = walkers.latest();
    // Walkers are matched by track pointer, so a track listed twice in the song loses both walkers
    // while only one of its entries leaves the list.
    next.erase (std::remove_if (next.begin(), next.end(), [&] (const auto& w) { return w->getTrack() == track; }), next.end());
    walkers.publish (std::move (next));
    return true;
}

int SongTraverser::getNumWalkers() const
{
    return (int) walkers.latest().size();
}

void SongTraverser::releaseRetiredWalkers()
{
    walkers.releaseRetired();
}

void SongTraverser::advanceWalkers (int positionMs) noexcept
{
    // Calls each walker's advanceTo until it answers false, so one call catches up however many
    // steps that takes.
    if (const auto current = walkers.read())
        for (const auto& walker : *current)
            while (walker->advanceTo (positionMs))
            {
            }
}

void SongTraverser::requestSeekAll() noexcept
{
    if (const auto current = walkers.read())
        for (const auto& walker : *current)
            walker->requestSeek();
}
} // namespace corvane
