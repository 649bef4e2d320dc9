#pragma once

#include "Song/TrackSource.h"

#include <optional>

namespace corvane
{
/** Index of the beat (kind 0) nearest to `position` (ms): the first beat at
    or after it or the last beat before that one, the later on equal
    distance; -1 for a track without beats. */
int nearestBeatIndex (const Track& track, int position);

/** `timeMs` rounded half up; nothing for a time that is not finite or does
    not fit an int. */
std::optional<int> roundTimeHalfUp (double timeMs);

/** Small objects that start or stop the engine's transport from song
    positions. All run on the message thread, as the engine's play and stop
    do. */
class TransportStartHandler
{
public:
    explicit TransportStartHandler (VorlanEngine& e) : engine (e) {}

    /** The engine's answer: false when the transport already ran. */
    bool handle() { return engine.play(); }

private:
    VorlanEngine& engine;
};

class TransportStopHandler
{
public:
    explicit TransportStopHandler (VorlanEngine& e) : engine (e) {}

    /** The engine's answer: false when the transport was not running. */
    bool handle() { return engine.stop(); }

private:
    VorlanEngine& engine;
};

/** Keeps a copy of the beat of the current track nearest to the song start. */
class NearestBeatCapture
{
public:
    explicit NearestBeatCapture (const TrackSource& s) : source (s) {}

    /** False, keeping the earlier copy, without a track or without beats. */
    bool capture();

    /** The copied beat; a fresh event until a capture succeeds. */
    const TrackEvent& getEvent() const noexcept { return event; }

private:
    const TrackSource& source;
    TrackEvent event;
};

/** Stops the transport once the song time reaches the end position, while a
    track is playing. */
class EndStopHandler
{
public:
    EndStopHandler (VorlanEngine& e, const TrackSource& s, int endPositionMs)
        : engine (e), source (s), endPosition (endPositionMs)
    {
    }

    void setEndPosition (int positionMs) noexcept { endPosition = positionMs; }
    int getEndPosition() const noexcept { return endPosition; }

    /** True when it stopped the transport. */
    bool handle (double timeMs);

private:
    VorlanEngine& engine;
    const TrackSource& source;
    int endPosition;
};

/** Holds the song at beats that wait for the player: near a beat (within
    `window` ms of the time `lead` ms ago) it starts the transport when the
    beat has no notes or a marked one (`TabNote::state` 1), and stops it when
    every note of the beat is unmarked. */
class WaitForNoteHandler
{
public:
    static constexpr int lead = 100;  // ms
    static constexpr int window = 50; // ms, exclusive

    WaitForNoteHandler (VorlanEngine& e, const TrackSource& s) : engine (e), source (s) {}

    /** The engine's answer when it started or stopped the transport; false
        when no beat was near. */
    bool handle (double timeMs);

private:
    VorlanEngine& engine;
    const TrackSource& source;
};
} // namespace corvane
