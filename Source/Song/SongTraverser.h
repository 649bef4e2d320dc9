#pragma once

#include "Engine/Player/TrackTraverser.h"
#include "Engine/Realtime/RealtimeHandover.h"
#include "Song/Song.h"

#include <memory>
#include <mutex>
#include <vector>

namespace corvane
{
/** Holds a song and walks all its tracks in time: one walker per track, in
    track order, each reporting its due events to onTrackEvent.

    Threads: the song and the walker list change on the message thread
    (setSong, addTrack, removeWalker), which publishes a new list through a
    hand-over; the audio thread walks (advanceWalkers, requestSeekAll)
    without allocating, locking or waiting. Replaced walkers are deleted on
    the message thread, and every track the traverser ever walked is kept
    until it is destroyed, so nothing on the audio side drops a track's last
    reference.
*/
class SongTraverser
{
public:
    /** A walker over one track that reports each due event to its owner. */
    class SongTrackTraverser : public TrackTraverser
    {
    public:
        SongTrackTraverser (SongTraverser& owner, Track::Ptr track);

        void onEvent (const TrackEvent& event, int index, int time) override;

    private:
        SongTraverser& owner;
    };

    using Walkers = std::vector<std::shared_ptr<SongTrackTraverser>>;

    SongTraverser();
    virtual ~SongTraverser();

    SongTraverser (const SongTraverser&) = delete;
    SongTraverser& operator= (const SongTraverser&) = delete;

    //==========================================================================
    // Message thread

    /** A new reference to the song, or null. */
    virtual Song::Ptr getSong() const;

    /** Holds song (releasing the old one) and makes one walker per track. */
    virtual void setSong (Song::Ptr song);

    /** Appends track to the song (made when there is none) and a walker for
        it; returns the track's index. */
    int addTrack (Track::Ptr track);

    /** Takes the walker at index out and removes its track from the song;
        false for an index out of range. */
    bool removeWalker (int index);

    int getNumWalkers() const;

    /** Deletes the walker lists the audio side let go of. */
    void releaseRetiredWalkers();

    //==========================================================================
    // Audio thread

    /** Called by the walkers for each due event. */
    virtual void onTrackEvent (Track::Ptr track) = 0;

    /** Every walker delivers every event due at position ms. */
    void advanceWalkers (int positionMs) noexcept;

    /** Every walker restarts at the first event at or after its next position. */
    void requestSeekAll() noexcept;

protected:
    /** Keeps track alive until the traverser is destroyed. Message thread. */
    void keepTrack (const Track::Ptr& track);

    mutable std::recursive_mutex messageLock; // orders the message thread's changes

private:
    std::shared_ptr<SongTrackTraverser> makeWalker (const Track::Ptr& track);

    Song::Ptr song;
    RealtimeHandover<Walkers> walkers;
    std::vector<Track::Ptr> heldTracks;
};
} // namespace corvane
