#pragma once

#include "Song/TrackAnnotator.h"

namespace corvane
{
/** Names the chord of every grip group and writes its root pitch class and
    kind code (see ChordNames.h) into the group's beats. Bar markers keep
    their fields, except that a group starting with a bar marker that holds
    notes gets the pitch class of that marker's first note as its chordRoot.
    The chord list is rebuilt afterwards, so the merged chords carry the
    roots too.

    Made for one call on the caller's thread.
*/
class RootAnnotator : public TrackAnnotator
{
public:
    /** keepExisting makes no difference here; always true. */
    bool annotate (Track& track, bool keepExisting) override;
};
} // namespace corvane
