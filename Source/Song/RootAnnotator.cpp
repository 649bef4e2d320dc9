#include "Song/RootAnnotator.h"

#include "Engine/Music/Track.h"
#include "Song/ChordNames.h"

namespace corvane
{
bool RootAnnotator::annotate (Track& track, bool)
{
    auto& events = track.events;

    for (std::size_t runStart = 0; runStart < events.size();)
    {
        auto& first = events[runStart];
        std::size_t runEnd = runStart + 1;
        while (runEnd < events.size() && events[runEnd].group == first.group)
            ++runEnd;

        // The record reads every note of the run on the first event's tuning.
        TrackEvent chord;
        chord.tuning = first.tuning;
        for (auto i = runStart; i < runEnd; ++i)
            for (const auto& note : events[i].notes)
                chord.addNoteCopy (note);

        if (! first.notes.empty())
            first.chordRoot = (std::uint16_t) (first.pitchOf (first.notes.front()) % 12);

        nameChord (chord);

        for (auto i = runStart; i < runEnd; ++i)
        {
            if (events[i].kind != 1)
            {
                events[i].chordRoot = chord.chordRoot;
                events[i].chordKind = chord.chordKind;
            }
        }

        runStart = runEnd;
    }

    // The merged chords copy their group's first event, so they must be
    // rebuilt to carry the roots; otherwise they would keep stale ones until
    // the next annotation rebuilt them.
    track.buildChordList();
    return true;
}
} // namespace corvane
