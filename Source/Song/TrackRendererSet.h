#pragma once

#include "Engine/Realtime/RealtimeHandover.h"
#include "Song/TrackRenderer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane
{
/** The song media's renderers, one per track that has something to play,
    in the order the tracks were added.

    A track gets a sampler renderer for its bank or an audio renderer for its
    recording: the recording wins unless the track prefers its bank. Every
    renderer renders each block at the song position into the set's scratch
    block, and the results are summed; the set's speed is stored only (the
    renderers play at normal speed).

    Threads: the message thread adds, removes and replaces renderers and
    changes banks; the changes reach the audio side through a hand-over, and
    replaced renderers are deleted on the message thread (at the next change
    or releaseRetired). prepare runs off the audio path (the media's
    prepareToPlay); renderSum, seek and stop run on the audio thread without
    allocating, locking or waiting.
*/
class TrackRendererSet
{
public:
    struct Entry
    {
        Track::Ptr track;
        std::shared_ptr<TrackRenderer> renderer;
    };
    using Entries = std::vector<Entry>;

    TrackRendererSet();
    ~TrackRendererSet();

    TrackRendererSet (const TrackRendererSet&) = delete;
    TrackRendererSet& operator= (const TrackRendererSet&) = delete;

    //==========================================================================
    // Message thread

    /** The renderer a track plays through, or null when it has nothing to play. */
    static std::unique_ptr<TrackRenderer> createRenderer (const Track::Ptr& track);

    /** Gives track its renderer (none when createRenderer has none). */
    void addTrack (const Track::Ptr& track);

    void removeTrack (const Track* track);

    /** Replaces track's renderer; null removes the entry. */
    void setRenderer (const Track::Ptr& track, std::unique_ptr<TrackRenderer> renderer);

    /** With a bank, a sampler renderer takes it and any other renderer (or
        none) is replaced by a sampler renderer with it; without a bank, a
        sampler renderer is replaced by an audio renderer. */
    void setTrackSampleBank (const Track::Ptr& track, SampleBank::Ptr bank);

    void clear();

    /** The renderer of track as last installed, or null. */
    TrackRenderer* getRenderer (const Track* track) const;
    int size() const;

    /** Deletes the renderers the audio side let go of. */
    void releaseRetired();

    /** Reserves the scratch block for blocks of up to maxSamples. */
    void prepare (int maxSamples);

    //==========================================================================
    // Audio thread (seek and stop: any thread)

    /** Every renderer seeks to position ms. */
    void seek (int positionMs) noexcept;
    void stop() noexcept;

    void setSpeed (float factor) noexcept { speed.store (factor, std::memory_order_relaxed); }
    float getSpeed() const noexcept { return speed.load (std::memory_order_relaxed); }

    /** Adds every renderer's block at position ms into out (its first
        numSamples samples from startSample). */
    void renderSum (juce::AudioBuffer<float>& out, int startSample, int numSamples, int positionMs, bool playing) noexcept;

private:
    void install (const Track::Ptr& track, std::shared_ptr<TrackRenderer> renderer);

    std::mutex writerLock; // orders the message thread's read-modify-publish steps
    RealtimeHandover<Entries> entries;
    juce::AudioBuffer<float> scratch;
    std::atomic<float> speed { 1.0f };
};
} // namespace corvane
