#pragma once

#include "Song/JpegFrameReader.h"
#include "Song/Media.h"
#include "Song/TrackRendererSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace corvane
{
/** A song media that renders: each block it walks the tracks, steps their
    image frames, holds at the match track's next event until told to move
    on, renders the tracks through their renderers at 44100 Hz and resamples
    the sum to the device rate. It keeps the level of every block and a level
    history at 20 ms steps.

    Threads: renderBlock runs on the audio thread and never allocates, locks
    or waits (the framework's resampler keeps an internal lock that only the
    audio thread takes after prepareToPlay). Seeks, the loop, the lead-in and
    the match track are requests that the next block carries out; tracks,
    renderers, banks and frame readers change on the message thread and are
    handed over, and replaced ones are deleted there. prepareToPlay and
    releaseResources run while no block runs.
*/
class MidiMedia : public Media
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiMedia>;

    static constexpr int levelStepMs = 20;
    static constexpr int lastLevelEntry = 6000;

    MidiMedia();
    ~MidiMedia() override;

    //==========================================================================
    // Message thread

    /** Also gives each track its renderer and frame reader. */
    void setSong (Song::Ptr song) override;
    int addTrack (Track::Ptr track) override;
    void removeTrack (int index) override;

    int getLength() override;
    float getLevel() override { return lastLevel.load (std::memory_order_relaxed); }
    bool hasFrames() override;

    /** For the tracks in order, the first whose frame changed hands its image out. */
    bool takeChangedFrame (juce::Image& image) override;

    bool seek (int positionMs) override;
    void setSpeed (float factor) override;

    /** History entry ms / 20, within 0..6000. */
    float getLevelAt (int positionMs) override;

    void setMatchTrack (Track::Ptr track) override;
    void matchNext() override;
    void setTrackSampleBank (Track::Ptr track, SampleBank::Ptr bank) override;

    /** Deletes what the audio side let go of (walkers, renderers, readers). */
    void releaseRetired();

    TrackRendererSet& getRenderers() noexcept { return renderers; }

    //==========================================================================
    // Actor

    void prepareToPlay (int sampleRate, int blockSize) override;
    void releaseResources() override;

    /** Audio thread: renders one block into buffer (cleared first) and
        returns the song position in ms at which it played; 0 while not
        prepared or for an empty block. */
    int renderBlock (juce::AudioBuffer<float>& buffer) noexcept;

    /** The position the last block reported (ms). Any thread. */
    int getPosition() const noexcept { return reportedPosition.load (std::memory_order_relaxed); }
    bool isLeadInActive() const noexcept { return leadInActive.load (std::memory_order_relaxed); }

private:
    class RendererSource;
    using FrameReaders = std::vector<std::pair<Track::Ptr, std::shared_ptr<JpegFrameReader>>>;

    void addFrameReader (const Track::Ptr& track);
    void performSeek (int positionMs) noexcept;
    bool matchAllowsMoving (int positionMs) noexcept;
    void takeRequests() noexcept;

    TrackRendererSet renderers;
    RealtimeHandover<FrameReaders> frameReaders;
    std::unique_ptr<RendererSource> source;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    int preparedBlock = 0;
    std::atomic<int> sampleRate { 0 };

    // Requests from the message thread.
    std::atomic<int> requestedSeek { 0 };
    std::atomic<bool> seekRequested { false };
    std::atomic<Track*> requestedMatchTrack { nullptr };
    std::atomic<bool> matchTrackChanged { false };
    std::atomic<bool> matchNextRequested { false };

    // Audio side.
    double positionMs = 0.0;
    std::int64_t positionSamples = 0;
    const Track* matchTrack = nullptr;
    int matchIndex = -1;
    struct
    {
        bool active = false;
        bool seekPending = false;
        double cursor = 0.0;
        int startMs = 0;
        int endMs = 0;
    } leadIn;
    int blockPosition = 0;
    bool blockPlaying = false;

    // Read anywhere.
    std::atomic<int> reportedPosition { 0 };
    std::atomic<bool> leadInActive { false };
    std::atomic<float> lastLevel { 0.0f };
    std::array<std::atomic<float>, lastLevelEntry + 1> levelHistory {};
};
} // namespace corvane
