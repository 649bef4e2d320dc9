#pragma once

#include "Engine/Player/VorlanActor.h"
#include "Engine/Player/VorlanEngineObserver.h"
#include "Engine/Realtime/LockFreeQueue.h"
#include "Song/SongTraverser.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <utility>

namespace corvane
{
/** A song played along with the live instrument, as an engine actor: it
    walks the song's tracks, loops a range, runs a lead-in, pauses while the
    engine's transport is stopped, and queues every track whose event fell
    due. This base plays nothing; MidiMedia renders.

    Threads: settings (loop, lead-in, speed, user value, seek) come from the
    message thread as atomic values or requests that the audio side carries
    out at its next block; the due-track queue is written on the audio side
    (dropping the oldest entry when full) and read on the message thread.
    Transport notifications arrive on the message thread.
*/
class Media : public VorlanActor, public SongTraverser, public VorlanEngineObserver
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Media>;

    static constexpr int dueTrackSlots = 64;

    Media();
    ~Media() override;

    //==========================================================================
    // Message thread

    /** Appends track (and its walker); returns its index. */
    virtual int addTrack (Track::Ptr track);

    /** Takes the track at index out of the song with its walker. */
    virtual void removeTrack (int index);

    /** Song length in ms. */
    virtual int getLength() = 0;

    /** Level of the last block (0 here). */
    virtual float getLevel() { return 0.0f; }

    /** The lead-in runs its cursor from start to end (ms) from the next block
        on, after a seek to start. */
    virtual void setLeadIn (int startMs, int endMs);

    /** The range that plays over and over while end > start. */
    virtual void setLoop (int startMs, int endMs);

    /** (start, the larger of start and end). Any thread. */
    std::pair<int, int> getLoop() const noexcept;

    virtual bool hasFrames() { return false; }
    virtual bool takeChangedFrame (juce::Image&) { return false; }
    virtual bool seek (int) { return true; }
    virtual void setSpeed (float factor);
    float getSpeed() const noexcept { return speed.load (std::memory_order_relaxed); }

    void setUserValue (float value) noexcept { userValue.store (value, std::memory_order_relaxed); }
    float getUserValue() const noexcept { return userValue.load (std::memory_order_relaxed); }

    /** Level at a song position in ms (0.01 here). */
    virtual float getLevelAt (int) { return 0.01f; }

    /** The track whose next event holds the song until matchNext (ignored here). */
    virtual void setMatchTrack (Track::Ptr) {}
    virtual void matchNext() {}
    virtual void setTrackSampleBank (Track::Ptr, SampleBank::Ptr) {}

    /** Takes the oldest track whose event fell due; false when none. */
    bool popDueTrack (Track::Ptr& track) { return dueTracks.pop (track) != 0; }

    bool isPaused() const noexcept { return paused.load (std::memory_order_relaxed); }

    //==========================================================================
    // Engine observer: transport stopping pauses, starting resumes.

    void transportStopping() override { paused.store (true, std::memory_order_relaxed); }
    void transportStarting() override { paused.store (false, std::memory_order_relaxed); }

    //==========================================================================
    // Audio thread

    void onTrackEvent (Track::Ptr track) override;


protected:
    struct LeadIn
    {
        int startMs = 0;
        int endMs = 0;
    };

    /** Audio thread: the lead-in asked for since the last call, if any. */
    bool takeLeadInRequest (LeadIn& leadIn) noexcept;

    /** Loop start and end in one word, so a block never sees half a change. */
    std::atomic<std::uint64_t> loopRange { 0 };
    std::atomic<bool> paused { false };
    std::atomic<float> speed { 1.0f };

private:
    std::atomic<float> userValue { 0.0f };
    std::atomic<int> leadInStart { 0 };
    std::atomic<int> leadInEnd { 0 };
    std::atomic<bool> leadInRequested { false };
    LockFreeQueue<Track::Ptr, dueTrackSlots> dueTracks;
};
} // namespace corvane
