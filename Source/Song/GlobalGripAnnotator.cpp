/*
 * Splits a track's events into runs that one hand can play, by a least-cost search in which each
 * run costs at least 1, so fewer and longer runs win. Each solution state's run gets its state
 * number written into TrackEvent::group, and then the chord list is rebuilt.
 */
#include "Song/GlobalGripAnnotator.h"

#include "Engine/Music/Track.h"
#include "Song/HandGrid.h"
#include "Song/LeastCostSearch.h"

#include <algorithm>

namespace corvane
{
namespace
{
    /** The run of events first..last and the hand that plays it. */
    struct GripState
    {
        int first = 0;
        int last = 0;
        HandGrid hand;
    };

    class GripSearch
    {
    public:
        using State = GripState;

        explicit GripSearch (const Track& trackToSplit) : events (trackToSplit.events), count (trackToSplit.getNumEvents()) {}

        State startState() const { return { 0, 1, {} }; }
        State goalState() const { return { count - 1, count, {} }; }
        bool isGoal (const State& s) const { return s.first >= count - 1; }
        SearchKey keyOf (const State& s) const { return { s.first, s.last, 0 }; }

        float stepCost (const State&, const State& to) const
        {
            // A fresh hand costs 1; otherwise each conflict adds 0.5, so two conflicts make 2.
            return to.hand.fresh ? 1.0f : 1.0f + 0.5f * (float) to.hand.conflicts();
        }

        template <typename Emit>
        void successors (const State& from, Emit&& emit) const
        {
            const int runStart = from.last + 1;
            HandGrid hand;
            bool emitted = false;

            // A run holds at most 31 events, since i stops at from.last + 31. Every prefix that
            // addEvent accepts is emitted as its own candidate.
            for (int i = runStart; i < count && i < from.last + maxRunLength + 1; ++i)
            {
                if (! hand.addEvent (events[(std::size_t) i]))
                    break;

                // Following events without notes join the run without being added to the hand, but
                // they count toward the 31.
                while (i + 1 < count && events[(std::size_t) i + 1].notes.empty())
                    ++i;

                emit (State { runStart, i, hand });
                emitted = true;
            }

            // An event no hand can take still has to be covered by some run.
            if (! emitted)
                emit (State { runStart, runStart + 1, {} });
        }

    private:
        static constexpr int maxRunLength = 31;

        const std::vector<TrackEvent>& events;
        const int count;
    };
} // namespace

GlobalGripAnnotator::GlobalGripAnnotator (int capacity) : poolCapacity (capacity) {}

bool GlobalGripAnnotator::annotate (Track& track, bool keepExisting)
{
    if (track.tuning.getStringCount() > HandGrid::numStrings)
        return false;

    // Any event already numbered 1..254 keeps the existing grouping; only the chord list is
    // rebuilt.
    if (keepExisting && std::any_of (track.events.begin(), track.events.end(), [] (const TrackEvent& e) { return e.group >= 1 && e.group <= 254; }))
    {
        track.buildChordList();
        return true;
    }

    GripSearch problem (track);
    LeastCostSearch<GripSearch> search (problem, poolCapacity);
    if (! search.run())
        return false;

    const int count = track.getNumEvents();
    search.forEachSolutionState ([&] (const GripState& s, int number) {
        // The group is the number that forEachSolutionState passes, cast to one byte.
        for (int e = std::max (s.first, 0); e <= s.last && e < count; ++e)
            track.events[(std::size_t) e].group = (std::uint8_t) number;
    });

    track.buildChordList();
    return true;
}
} // namespace corvane
