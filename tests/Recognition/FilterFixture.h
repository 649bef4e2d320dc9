#pragma once

#include "AnalysisBuilder.h"

#include "Recognition/NonRealTimeFilter.h"
#include "Recognition/TemporalTracking.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace corvane::test
{
inline PitchMask notesOf (std::initializer_list<int> notes)
{
    PitchMask mask;
    for (const int n : notes)
        mask.add (n);
    return mask;
}

/** A look-ahead filter over a hand-built frame, with helpers to plant paths and find
    the children a decide() produced. */
struct FilterFixture
{
    AnalysisBuilder frame;
    std::unique_ptr<TemporalTracking> tracking = std::make_unique<TemporalTracking>();
    std::unique_ptr<NonRealTimeFilter> filter;
    float ratios[92];

    explicit FilterFixture (const NonRealTimeFilter::Settings& settings, const Tuning& tuning = Tuning (20))
        : filter (std::make_unique<NonRealTimeFilter> (*tracking, settings.pruneYoung ? tuning : NonRealTimeFilter::octaveRaisedTuning (tuning), settings))
    {
        for (float& r : ratios)
            r = 1.0f;
    }

    /** Plants a path: the notes, all of one age, a score and one level for every
        stored harmonic. */
    void addPath (std::initializer_list<int> notes, int age, double score, float harmonicLevel = 0.0f)
    {
        PitchSetHypothesis h;
        h.mask = notesOf (notes);
        for (const int n : notes)
            h.ages[n - 28] = (std::uint8_t) age;
        h.score = score;
        for (auto& row : h.harmonics)
            for (auto& v : row)
                v = harmonicLevel;
        filter->appendHypothesis (h);
    }

    /** Makes h the frame's only accepted candidate and so dominant that, with no other
        notes, it is supported without further tests. */
    void dominantCandidate (int h)
    {
        frame->candidates = { { 1.0f, h }, { 0.1f, h == 80 ? 81 : 80 } };
        frame->accepted = { { 1.0f, h } };
        frame->salience[h] = 1.0f;
        frame->unmaskedPeakTotal = 1.0f;
    }

    void decide (int maxNotes, float onset)
    {
        filter->decide (*frame, frame->accepted, ratios, maxNotes, onset);
    }

    /** The stored hypothesis with exactly this set, or null. */
    const PitchSetHypothesis* find (PitchMask set) const
    {
        for (const auto& h : filter->getHypotheses())
            if (h.mask == set)
                return &h;
        return nullptr;
    }

    bool hasChildOf (PitchMask parent, PitchMask set) const
    {
        const auto* h = find (set);
        return h != nullptr && h->parentMask == parent;
    }

    std::vector<PitchMask> sets() const
    {
        std::vector<PitchMask> result;
        for (const auto& h : filter->getHypotheses())
            result.push_back (h.mask);
        return result;
    }
};
} // namespace corvane::test
