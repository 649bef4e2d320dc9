/*
 * Times annotateTrack on a synthetic track of 500 and then 2000 events and reports its complexity
 * against that count. Before each timed call, the track's events are refilled from a fixed copy
 * and its chords are cleared, so every iteration annotates the same unannotated input.
 */
#include "Song/TrackAnnotation.h"

#include "Engine/Music/Track.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace corvane;

/** Bars of four events: strummed barre chords moving up and down the neck,
    alternating with bars of a single-note melody. */
std::vector<TrackEvent> songEvents (int count)
{
    static constexpr int chordFrets[] = { 3, 5, 8, 1, 7, 10, 5, 3 };
    std::vector<TrackEvent> events;
    // The loop counts events, not bars. The first event of each five-event bar is a kind-1 marker
    // with no notes, and the other four carry notes.
    for (int i = 0; (int) events.size() < count; ++i)
    {
        TrackEvent e;
        e.position = i * 250;
        e.kind = i % 5 == 0 ? 1 : 0;
        const int bar = i / 5;
        // Example: i = 7 falls in bar 1, an odd bar, so it holds one note on string 7 % 3 + 2 = 3
        // at fret chordFrets[1] + 7 % 4 = 5 + 3 = 8.
        const int f = chordFrets[bar % 8];
        if (e.kind == 0 && bar % 2 == 0)
        {
            // Even bars get a six-string chord whose offsets are added to the bar's base fret.
            for (auto [s, d] : { std::pair { 0, 0 }, { 1, 2 }, { 2, 2 }, { 3, 1 }, { 4, 0 }, { 5, 0 } })
                e.notes.push_back (TabNote { (std::uint8_t) s, (std::uint8_t) (f + d), 90 });
        }
        else if (e.kind == 0)
        {
            e.notes.push_back (TabNote { (std::uint8_t) (i % 3 + 2), (std::uint8_t) (f + i % 4), 90 });
        }
        events.push_back (std::move (e));
    }
    return events;
}

void annotateFreshTrack (benchmark::State& state)
{
    const auto pristine = songEvents ((int) state.range (0));
    Track::Ptr track (new Track());
    for (auto _ : state)
    {
        // Copying the events and clearing the chords stay outside the timing, so only
        // annotateTrack is measured.
        state.PauseTiming();
        track->events = pristine;
        track->chords.clear();
        state.ResumeTiming();

        benchmark::DoNotOptimize (annotateTrack (*track));
    }
    state.SetComplexityN (state.range (0));
}
BENCHMARK (annotateFreshTrack)->Arg (500)->Arg (2000)->Unit (benchmark::kMillisecond)->Complexity();
} // namespace
BENCHMARK_MAIN();
