#pragma once

namespace corvane
{
class Track;

/** A pass that writes derived fields (grip groups, fingers, chord roots) into
    a track's events. Made for one call, on the caller's thread. */
class TrackAnnotator
{
public:
    virtual ~TrackAnnotator() = default;

    /** With keepExisting, values an earlier pass or the file left are kept. */
    virtual bool annotate (Track& track, bool keepExisting) = 0;
};
} // namespace corvane
