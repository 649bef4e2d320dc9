#pragma once

#include "Engine/Music/Track.h"
#include "Engine/Player/VorlanEngine.h"

namespace corvane
{
/** Whatever knows the track that is playing now, for the transport handlers
    that follow it. Message thread. */
class TrackSource
{
public:
    virtual ~TrackSource() = default;

    /** The current track, or null when none is playing. */
    virtual Track::Ptr getCurrentTrack() const = 0;
};

/** The first track of the song that the engine's media plays; null while
    the engine plays no song. */
class EngineFirstTrack : public TrackSource
{
public:
    explicit EngineFirstTrack (const VorlanEngine& e) : engine (e) {}

    Track::Ptr getCurrentTrack() const override { return engine.getFirstTrack(); }

private:
    const VorlanEngine& engine;
};
} // namespace corvane
