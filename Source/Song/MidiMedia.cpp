/*
 * Renders a song one block at a time on the audio side. renderBlock takes pending requests, then
 * runs the lead-in, pause and loop wrap, and advances the walkers and frame readers. The match
 * track may then hold the position. Last, it pulls the renderers' sum through a resampler whose
 * source reads blockPosition and blockPlaying. Message-thread edits to tracks take messageLock and
 * republish a copied frame-reader list, so the audio side only reads published lists. Each block's
 * RMS level is kept as the last level and in one history slot per 20 ms of position.
 */
#include "Song/MidiMedia.h"

#include "Song/AudioTrackRenderer.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
/** What the resampler pulls from: the renderers' sum at the block's song position. */
class MidiMedia::RendererSource : public juce::AudioSource
{
public:
    explicit RendererSource (MidiMedia& m) : media (m) {}

    void prepareToPlay (int samplesPerBlockExpected, double) override
    {
        // The resampler asks for a few samples more than a block's worth.
        media.renderers.prepare (samplesPerBlockExpected + 64);
    }

    void releaseResources() override {}

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        info.clearActiveBufferRegion();
        // The position and playing flag are the ones renderBlock set just before it pulled the
        // resampler.
        media.renderers.renderSum (*info.buffer, info.startSample, info.numSamples, media.blockPosition, media.blockPlaying);
    }

private:
    MidiMedia& media;
};

MidiMedia::MidiMedia()
    : source (std::make_unique<RendererSource> (*this)),
      resampler (std::make_unique<juce::ResamplingAudioSource> (source.get(), false, 2))
{
    for (auto& level : levelHistory)
        level.store (0.0f, std::memory_order_relaxed);
}

MidiMedia::~MidiMedia()
{
    // The resampler reads from the source: it goes first.
    resampler.reset();
}

//==============================================================================
void MidiMedia::addFrameReader (const Track::Ptr& track)
{
    if (track == nullptr || track->frameBlock == nullptr)
        return;

    // The latest list is copied, extended and published, so a list the audio side may be reading
    // is never changed in place.
    auto next = frameReaders.latest();
    auto reader = std::make_shared<JpegFrameReader> (track->frameBlock.get(), track->frameCount);
    // A new reader starts at the last reported song position, converted to samples.
    reader->seek (AudioTrackRenderer::samplesForMs (reportedPosition.load (std::memory_order_relaxed)));
    next.emplace_back (track, std::move (reader));
    frameReaders.publish (std::move (next));
}

void MidiMedia::setSong (Song::Ptr newSong)
{
    std::lock_guard<std::recursive_mutex> guard (messageLock);
    Media::setSong (newSong);
    renderers.clear();
    // The empty list goes out first. The loop below then publishes one new copy per track that has
    // frames.
    frameReaders.publish ({});

    if (newSong != nullptr)
    {
        for (const auto& track : newSong->tracks)
        {
            renderers.addTrack (track);
            addFrameReader (track);
        }
    }
}

int MidiMedia::addTrack (Track::Ptr track)
{
    std::lock_guard<std::recursive_mutex> guard (messageLock);
    const int index = Media::addTrack (track);
    renderers.addTrack (track);
    addFrameReader (track);
    return index;
}

void MidiMedia::removeTrack (int index)
{
    std::lock_guard<std::recursive_mutex> guard (messageLock);
    const auto song = getSong();
    // With no song or an index out of range, nothing changes.
    if (song == nullptr || index < 0 || index >= (int) song->tracks.size())
        return;

    // The track is held here so that, after Media::removeTrack, its renderer and its frame reader
    // can still be found by pointer.
    const Track::Ptr track = song->tracks[(size_t) index];
    Media::removeTrack (index);
    renderers.removeTrack (track.get());

    auto next = frameReaders.latest();
    next.erase (std::remove_if (next.begin(), next.end(), [&] (const auto& e) { return e.first == track; }), next.end());
    frameReaders.publish (std::move (next));
}

int MidiMedia::getLength()
{
    const auto song = getSong();
    return song != nullptr ? song->getLength() : 0;
}

bool MidiMedia::hasFrames()
{
    const auto song = getSong();
    return song != nullptr
        && std::any_of (song->tracks.begin(), song->tracks.end(), [] (const auto& t) { return t != nullptr && t->frameCount >= 1; });
}

bool MidiMedia::takeChangedFrame (juce::Image& image)
{
    for (const auto& [track, reader] : frameReaders.latest())
        if (reader->hasChanged() && reader->takeChangedFrame (image))
            return true;

    return false;
}

bool MidiMedia::seek (int position)
{
    // The value is stored before the release flag. Several seeks before one block leave only the
    // last position.
    requestedSeek.store (position, std::memory_order_relaxed);
    seekRequested.store (true, std::memory_order_release);
    return true;
}

void MidiMedia::setSpeed (float factor)
{
    Media::setSpeed (factor);
    renderers.setSpeed (factor);
}

float MidiMedia::getLevelAt (int position)
{
    // One entry per 20 ms: 1234 ms gives entry 61. Negative positions give entry 0, and anything
    // past 120000 ms gives entry 6000.
    const int entry = std::clamp (position / levelStepMs, 0, lastLevelEntry);
    return levelHistory[(size_t) entry].load (std::memory_order_relaxed);
}

void MidiMedia::setMatchTrack (Track::Ptr track)
{
    {
        std::lock_guard<std::recursive_mutex> guard (messageLock);
        keepTrack (track);
    }
    // The lock is released before these stores, which need none. Only the raw pointer crosses to
    // the audio side.
    requestedMatchTrack.store (track.get(), std::memory_order_relaxed);
    matchTrackChanged.store (true, std::memory_order_release);
}

void MidiMedia::matchNext()
{
    matchNextRequested.store (true, std::memory_order_release);
}

void MidiMedia::setTrackSampleBank (Track::Ptr track, SampleBank::Ptr bank)
{
    std::lock_guard<std::recursive_mutex> guard (messageLock);
    renderers.setTrackSampleBank (track, std::move (bank));
}

void MidiMedia::releaseRetired()
{
    releaseRetiredWalkers();
    renderers.releaseRetired();
    frameReaders.releaseRetired();
}

//==============================================================================
void MidiMedia::prepareToPlay (int rate, int blockSize)
{
    // The rate is cleared first, so renderBlock returns 0 for rejected parameters. It is stored
    // with release only once the resampler is prepared.
    sampleRate.store (0, std::memory_order_release);
    if (rate <= 0 || blockSize <= 0)
        return;

    preparedBlock = blockSize;
    // The ratio is source rate over device rate. At 48000 Hz it is 0.91875, so about 0.92 source
    // samples are read per output sample.
    resampler->setResamplingRatio (44100.0 / (double) rate);
    resampler->prepareToPlay (blockSize, (double) rate);
    sampleRate.store (rate, std::memory_order_release);
}

void MidiMedia::releaseResources()
{
    sampleRate.store (0, std::memory_order_release);
    resampler->releaseResources();
}

void MidiMedia::performSeek (int position) noexcept
{
    positionMs = (double) position;
    positionSamples = AudioTrackRenderer::samplesForMs (position);
    // -1 makes matchAllowsMoving search the match track again from the new position.
    matchIndex = -1;

    if (const auto readers = frameReaders.read())
        for (const auto& entry : *readers)
            entry.second->seek (positionSamples);

    renderers.seek (position);
    requestSeekAll();
}

void MidiMedia::takeRequests() noexcept
{
    // The order is seek first, then lead-in, then match track, so a new match track searches from
    // the position just sought.
    if (seekRequested.exchange (false, std::memory_order_acquire))
        performSeek (requestedSeek.load (std::memory_order_relaxed));

    // The lead-in only marks its seek here; renderBlock carries it out at the top of the block.
    if (LeadIn asked; takeLeadInRequest (asked))
    {
        leadIn.active = true;
        leadIn.seekPending = true;
        leadIn.cursor = asked.startMs;
        leadIn.startMs = asked.startMs;
        leadIn.endMs = asked.endMs;
    }

    if (matchTrackChanged.exchange (false, std::memory_order_acquire))
    {
        matchTrack = requestedMatchTrack.load (std::memory_order_relaxed);
        matchIndex = -1;
    }
}

bool MidiMedia::matchAllowsMoving (int position) noexcept
{
    if (matchTrack == nullptr)
        return true;

    if (matchIndex == -1)
        matchIndex = matchTrack->indexOfEventAtOrAfter (position, false, false);

    if (matchNextRequested.exchange (false, std::memory_order_acquire))
        matchIndex = matchTrack->indexOfEventAtOrAfter (position + 1, false, false);

    // Past the track's last event nothing is left to wait for.
    const auto* event = matchTrack->getEvent (matchIndex);
    // The song moves only while it is before the held event. An event at 2000 ms holds a song at
    // 2000 ms until matchNext.
    return event == nullptr || position < event->position;
}

int MidiMedia::renderBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const int rate = sampleRate.load (std::memory_order_acquire);
    const int n = buffer.getNumSamples();
    // When not prepared, or for an empty buffer, this returns 0 and leaves the buffer as it was.
    if (rate <= 0 || n <= 0 || buffer.getNumChannels() <= 0)
        return 0;

    buffer.clear();
    takeRequests();

    int position = (int) std::lround (positionMs);
    bool moving = false;
    const float factor = speed.load (std::memory_order_relaxed);

    // During the lead-in there is no pause, no loop wrap and no walking. moving stays false, so
    // the renderers get false as their playing flag. positionMs stays put, and leadIn.cursor
    // advances instead.
    if (leadIn.active)
    {
        if (leadIn.seekPending)
        {
            performSeek (leadIn.startMs);
            position = (int) std::lround (positionMs);
            leadIn.seekPending = false;
        }
    }
    else
    {
        if (paused.load (std::memory_order_relaxed))
        {
            // A paused block stays cleared, and the level is not updated.
            reportedPosition.store (position, std::memory_order_relaxed);
            return position;
        }

        // The wrap happens once the position reaches the end. With a loop of 1000 to 5000 ms, a
        // position of 5003 seeks back to 1000.
        if (const auto [start, end] = getLoop(); end > start && position >= end)
        {
            performSeek (start);
            position = (int) std::lround (positionMs);
        }

        advanceWalkers (position);

        if (const auto readers = frameReaders.read())
            for (const auto& entry : *readers)
                entry.second->advance (positionSamples);

        moving = matchAllowsMoving (position);

        if (moving)
        {
            // Milliseconds per block are factor times n divided by rate/1000. 512 samples at 48000
            // Hz and speed 1 advance 10.667 ms.
            positionMs += (double) factor * (double) n / ((double) rate / 1000.0);
            positionSamples = AudioTrackRenderer::samplesForMs ((int) std::lround (positionMs));
        }
    }

    // The renderers play at the block's position, and only while the song moves.
    blockPosition = position;
    blockPlaying = moving;

    for (int done = 0; done < n;)
    {
        // Chunks of at most preparedBlock samples keep the resampler within its prepared size. The
        // max with 1 keeps the loop finite when preparedBlock is 0.
        const int length = std::min (n - done, std::max (1, preparedBlock));
        resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, done, length));
        done += length;
    }

    const float level = buffer.getRMSLevel (0, 0, n);
    lastLevel.store (level, std::memory_order_relaxed);
    // The level is filed under the position at which the block began.
    levelHistory[(size_t) std::clamp (position / levelStepMs, 0, lastLevelEntry)].store (level, std::memory_order_relaxed);

    if (leadIn.active)
    {
        // The cursor moves by the block's length rounded to whole ms, times the speed. 512 samples
        // at 48000 Hz count as 11 ms.
        leadIn.cursor += (double) std::lround ((double) n * 1000.0 / (double) rate) * factor;
        if (leadIn.cursor >= (double) leadIn.endMs)
            leadIn.active = false;
    }

    leadInActive.store (leadIn.active, std::memory_order_relaxed);
    reportedPosition.store (position, std::memory_order_relaxed);
    return position;
}
} // namespace corvane
