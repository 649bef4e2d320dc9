/*
 * Assigns fretting fingers to a track's notes by a least-cost search over grip groups, read from
 * TrackEvent::group. FingerSearch expands each state into every fingering of the next group, and
 * fingeringCost prices the move from the previous hand. annotate runs the search and writes
 * fingerOf into every note of each solution state's group.
 */
#include "Song/FingerAnnotator.h"

#include "Engine/Music/Track.h"
#include "Song/HandGrid.h"
#include "Song/LeastCostSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace corvane
{
namespace
{
    /** One fingering (`variant`, its place in the group's list) of the group
        of events first..last. */
    struct FingerState
    {
        int first = 0;
        int last = 0;
        HandGrid hand;
        int variant = 0;
    };

    class FingerSearch
    {
    public:
        using State = FingerState;

        // Keeps a reference to the track's events, so the track must outlive the search.
        explicit FingerSearch (const Track& trackToFinger) : events (trackToFinger.events), count (trackToFinger.getNumEvents()) {}

        State startState() const { return { 0, 1, {}, 0 }; }
        State goalState() const { return { count - 1, count, {}, 0 }; }
        // A state starting at count - 1 or later ends the search; the terminal states emitted past
        // the last group start at count or more.
        bool isGoal (const State& s) const { return s.first >= count - 1; }
        // variant keeps each fingering of one group a distinct search state.
        SearchKey keyOf (const State& s) const { return { s.first, s.last, s.variant }; }
        float stepCost (const State& from, const State& to) const { return fingeringCost (from.hand, to.hand); }

        template <typename Emit>
        void successors (const State& from, Emit&& emit)
        {
            const int groupStart = from.last + 1;
            // Past the last group: emit one terminal state, which isGoal accepts.
            if (groupStart >= count)
            {
                emit (State { groupStart, groupStart + 1, {}, 0 });
                return;
            }

            // Events whose notes do not fit are left out of the group's hand.
            const auto group = events[(std::size_t) groupStart].group;
            HandGrid hand;
            int end = groupStart;
            // The group is the run of consecutive events that share groupStart's group number; end
            // stops one past it.
            for (; end < count && events[(std::size_t) end].group == group; ++end)
                hand.addEventNotes (events[(std::size_t) end]);

            hand.normalise();
            fingerings.clear();
            for (int finger = 1; finger <= 4; ++finger)
                hand.enumerateFingerings (finger, fingerings, true, true);

            // With no fingering, nothing is emitted and this path ends here.
            for (std::size_t k = 0; k < fingerings.size(); ++k)
                emit (State { groupStart, end - 1, fingerings[k], (int) k });
        }

    private:
        const std::vector<TrackEvent>& events;
        const int count;
        std::vector<HandGrid> fingerings; // kept between expansions for its capacity
    };

    std::uint8_t fingerOf (const HandGrid& hand, const TabNote& note) noexcept
    {
        const int fret = note.fret;
        // An open hand (baseFret 0), an open string or an unplaceable note gets 0.
        if (hand.baseFret == 0 || fret == 0 || ! HandGrid::isPlaceable (note.string, fret))
            return 0;
        if (fret < hand.baseFret || fret >= hand.baseFret + 4)
            return 0;

        // Column 1 is baseFret; e.g. baseFret 5 with fret 7 reads column 3. Cell values of 5 or
        // more give 0.
        const auto value = hand.cell (note.string, fret - hand.baseFret + 1);
        return value < 5 ? value : 0;
    }

    /** Where a hand holds each finger 1..4 (index finger - 1), as (fret, string). */
    struct FingerPlace
    {
        float fret = 0.0f;
        float string = 0.0f;
    };

    std::array<std::optional<FingerPlace>, 4> placesOfFingers (const HandGrid& hand) noexcept
    {
        // A later cell wins, so a barre finger ends on its highest string.
        std::array<std::optional<FingerPlace>, 4> places;
        for (int s = 0; s < HandGrid::numStrings; ++s)
            for (int c = 0; c < HandGrid::numColumns; ++c)
                if (const auto v = hand.cell (s, c); v >= 1 && v <= 4)
                    places[(std::size_t) v - 1] = FingerPlace { (float) (hand.baseFret + c - 1), (float) s };
        return places;
    }

    // The fret finger 1 would sit on, taken from the lowest-numbered placed finger; e.g. finger 3
    // at fret 7 gives 5. A hand with no fingers gives -10, so a move to or from it costs the
    // capped 1.
    float handPosition (const std::array<std::optional<FingerPlace>, 4>& places) noexcept
    {
        for (int f = 0; f < 4; ++f)
            if (places[(std::size_t) f])
                return places[(std::size_t) f]->fret - (float) f;
        return -10.0f;
    }

    bool holdsAtFret (const std::array<std::optional<FingerPlace>, 4>& places, int finger, float fret) noexcept
    {
        if (finger < 1 || finger > 4 || ! places[(std::size_t) finger - 1])
            return false;
        return std::abs (places[(std::size_t) finger - 1]->fret - fret) < 0.1f;
    }

    float barreFret (const HandGrid& hand) noexcept
    {
        return (float) (hand.baseFret + hand.barreColumn - 1);
    }
} // namespace

float fingeringCost (const HandGrid& from, const HandGrid& to) noexcept
{
    const auto a = placesOfFingers (from);
    const auto b = placesOfFingers (to);

    float cost = 0.1f + std::min (1.0f, std::abs (handPosition (a) - handPosition (b)));

    for (std::size_t f = 0; f < 4; ++f)
    {
        // A finger missing from either hand counts as moved, so two identical two-finger hands
        // still cost 0.1 + 2 × 2 = 4.1.
        const bool stays = a[f] && b[f]
                           && std::abs (a[f]->fret - b[f]->fret) < 0.1f
                           && std::abs (a[f]->string - b[f]->string) < 0.1f;
        if (! stays)
            cost += 2.0f;
    }

    if (from.barreColumn != 0 && to.barreColumn != 0)
    {
        // The anchor is the fret finger 1 would take under the barre finger. A moved anchor costs
        // 1 with the same barre finger and 2 with a different one.
        const int fromAnchor = from.baseFret + from.barreColumn - from.barreFinger;
        const int toAnchor = to.baseFret + to.barreColumn - to.barreFinger;
        if (fromAnchor != toAnchor)
            cost += from.barreFinger == to.barreFinger ? 1.0f : 2.0f;
    }
    else if (from.barreColumn != 0)
    {
        // Letting go of a barre costs 1 if the new hand still has that finger at the barre fret,
        // else 2.
        cost += holdsAtFret (b, from.barreFinger, barreFret (from)) ? 1.0f : 2.0f;
    }
    else if (to.barreFinger != 0)
    {
        cost += holdsAtFret (a, to.barreFinger, barreFret (to)) ? 1.0f : 2.0f;
    }

    return cost;
}

FingerAnnotator::FingerAnnotator (int capacity) : poolCapacity (capacity) {}

bool FingerAnnotator::annotate (Track& track, bool keepExisting)
{
    if (track.tuning.getStringCount() > HandGrid::numStrings)
        return false;

    // A single finger 1..4 anywhere leaves the whole track untouched, without rebuilding the chord
    // list.
    if (keepExisting)
        for (const auto& e : track.events)
            for (const auto& n : e.notes)
                if (n.finger >= 1 && n.finger <= 4)
                    return true;

    FingerSearch problem (track);
    LeastCostSearch<FingerSearch> search (problem, poolCapacity);
    if (! search.run())
        return false;

    const int count = track.getNumEvents();
    search.forEachSolutionState ([&] (const FingerState& s, int) {
        // Skips the terminal state past the last event.
        if (s.last >= count)
            return;

        // A group may reach back over events an earlier state covered.
        const auto group = track.events[(std::size_t) s.last].group;
        // Walking back from s.last over its whole group also reaches events before s.first.
        for (int e = s.last; e >= 0 && track.events[(std::size_t) e].group == group; --e)
            for (auto& note : track.events[(std::size_t) e].notes)
                note.finger = fingerOf (s.hand, note);
    });

    track.buildChordList();
    return true;
}
} // namespace corvane
