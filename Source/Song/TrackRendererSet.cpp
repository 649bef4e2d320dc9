/*
 * Keeps the per-track renderers as a list handed from the message thread to the audio thread. Each
 * change copies the latest list under writerLock, edits the copy and publishes it, while the
 * audio-thread calls read whichever list was last published. createRenderer picks the renderer
 * kind, install does the copy, edit and publish step, and renderSum renders each renderer into the
 * shared scratch block and adds the result to the output. prepare must size the scratch before
 * renderSum produces anything.
 */
#include "Song/TrackRendererSet.h"

#include "Song/AudioTrackRenderer.h"
#include "Song/SamplerTrackRenderer.h"

#include <algorithm>

namespace corvane
{
TrackRendererSet::TrackRendererSet() = default;
TrackRendererSet::~TrackRendererSet() = default;

std::unique_ptr<TrackRenderer> TrackRendererSet::createRenderer (const Track::Ptr& track)
{
    if (track == nullptr)
        return nullptr;

    const bool hasAudio = track->audioBlock != nullptr;
    const bool hasBank = track->sampleBank != nullptr;

    // A bank wins when the track prefers it or has no recording; with neither, the track gets no
    // renderer and addTrack adds no entry.
    if (hasBank && (track->preferSampleBank || ! hasAudio))
        return std::make_unique<SamplerTrackRenderer> (track, track->sampleBank);
    if (hasAudio)
        return std::make_unique<AudioTrackRenderer> (track);
    return nullptr;
}

void TrackRendererSet::install (const Track::Ptr& track, std::shared_ptr<TrackRenderer> renderer)
{
    if (track == nullptr)
        return;

    // A renderer joining a running song walks on from the song's position,
    // not from the track's first event.
    if (renderer != nullptr)
        renderer->requestSeek();

    // Editing a copy leaves the list the audio thread may be reading untouched until publish swaps
    // it in.
    auto next = entries.latest();
    const auto found = std::find_if (next.begin(), next.end(), [&] (const Entry& e) { return e.track == track; });

    if (renderer == nullptr)
    {
        if (found != next.end())
            next.erase (found);
    }
    else if (found != next.end())
    {
        // An existing entry keeps its place in the order; only its renderer changes.
        found->renderer = std::move (renderer);
    }
    else
    {
        next.push_back ({ track, std::move (renderer) });
    }

    entries.publish (std::move (next));
}

void TrackRendererSet::addTrack (const Track::Ptr& track)
{
    std::lock_guard<std::mutex> guard (writerLock);
    if (auto renderer = createRenderer (track))
        install (track, std::move (renderer));
}

void TrackRendererSet::removeTrack (const Track* track)
{
    std::lock_guard<std::mutex> guard (writerLock);
    auto next = entries.latest();
    const auto before = next.size();
    next.erase (std::remove_if (next.begin(), next.end(), [&] (const Entry& e) { return e.track.get() == track; }), next.end());
    // Publishing only on a change spares a hand-over when the track had no entry.
    if (next.size() != before)
        entries.publish (std::move (next));
}

void TrackRendererSet::setRenderer (const Track::Ptr& track, std::unique_ptr<TrackRenderer> renderer)
{
    std::lock_guard<std::mutex> guard (writerLock);
    install (track, std::move (renderer));
}

void TrackRendererSet::setTrackSampleBank (const Track::Ptr& track, SampleBank::Ptr bank)
{
    if (track == nullptr)
        return;

    std::lock_guard<std::mutex> guard (writerLock);
    // This runs under writerLock, so the latest list cannot change between this lookup and the
    // install below.
    auto* current = getRenderer (track.get());
    auto* sampler = dynamic_cast<SamplerTrackRenderer*> (current);

    // Without a bank, a renderer that is not a sampler, or no renderer at all, is left as it is.
    if (bank != nullptr)
    {
        // The current sampler keeps playing and takes the new bank in place instead of being
        // replaced.
        if (sampler != nullptr)
            sampler->setSampleBank (std::move (bank));
        else
            install (track, std::make_shared<SamplerTrackRenderer> (track, std::move (bank)));
    }
    else if (sampler != nullptr)
    {
        install (track, std::make_shared<AudioTrackRenderer> (track));
    }
}

void TrackRendererSet::clear()
{
    std::lock_guard<std::mutex> guard (writerLock);
    entries.publish ({});
}

TrackRenderer* TrackRendererSet::getRenderer (const Track* track) const
{
    for (const auto& e : entries.latest())
        if (e.track.get() == track)
            return e.renderer.get();
    return nullptr;
}

int TrackRendererSet::size() const
{
    return (int) entries.latest().size();
}

void TrackRendererSet::releaseRetired()
{
    entries.releaseRetired();
}

void TrackRendererSet::prepare (int maxSamples)
{
    // Two channels match the two-channel part built in renderSum; at least one sample keeps
    // renderSum's loop advancing.
    scratch.setSize (2, std::max (1, maxSamples));
    scratch.clear();
}

void TrackRendererSet::seek (int positionMs) noexcept
{
    if (auto current = entries.read())
        for (const auto& e : *current)
            e.renderer->seek (positionMs);
}

void TrackRendererSet::stop() noexcept
{
    if (auto current = entries.read())
        for (const auto& e : *current)
            e.renderer->stop();
}

void TrackRendererSet::renderSum (juce::AudioBuffer<float>& out, int startSample, int numSamples, int positionMs, bool playing) noexcept
{
    const auto current = entries.read();
    if (! current || current->empty() || scratch.getNumSamples() <= 0)
        return;

    const int outputs = std::min (2, out.getNumChannels());

    // Blocks longer than the scratch go in parts; each part renders at the same position.
    for (int done = 0; done < numSamples;)
    {
        // With 1000 samples and a 512-sample scratch, the parts are 512 and 488 samples, added at
        // offsets 0 and 512 from startSample.
        const int n = std::min (numSamples - done, scratch.getNumSamples());
        // part refers to the scratch memory, so the loop reuses the block that prepare reserved.
        juce::AudioBuffer<float> part (scratch.getArrayOfWritePointers(), 2, n);

        for (const auto& e : *current)
        {
            // Cleared for each renderer, so a renderer that writes only some samples does not add
            // the previous renderer's output again.
            part.clear();
            if (e.renderer->render (part, positionMs, playing, true, 1.0f))
                for (int c = 0; c < outputs; ++c)
                    out.addFrom (c, startSample + done, part, c, 0, n);
        }

        done += n;
    }
}
} // namespace corvane
