/*
 * Builds one child of a parent for a pitch set. Attribution fills per-note harmonic profiles,
 * which the parent's combine calls adjust. The set may shrink by its weakest note, and the score
 * adds the frame's explained peak energy to the parent's. The member tables are scratch that every
 * call, recursive ones included, overwrites.
 */
#include "Recognition/HypothesisEvaluator.h"

#include "Recognition/HarmonicAccess.h"
#include "Recognition/HarmonicAttribution.h"
#include "Recognition/NoteList.h"
#include "Recognition/PitchSetScoring.h"
#include "Recognition/SalienceAnalysis.h"
#include "Recognition/TemporalTracking.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr int lowestNote = PitchMask::lowestNote;
constexpr int maxListedNotes = PitchSetHypothesis::maxProfiledNotes;
constexpr int sustainedAge = 10;
} // namespace

float HypothesisEvaluator::frameScore (const SalienceAnalysis& analysis, PitchMask set, bool share) const noexcept
{
    using namespace harmonics;
    PeakTable table {};

    for (const int v : NoteList::lowestOf (set, maxListedNotes))
    {
        const int walked = walkedHarmonicCount (analysis, v);
        for (int m = 1; m <= walked; ++m)
        {
            const int b = binOf (analysis, v, m);
            if (! isUnmaskedBin (analysis, b))
                continue;

            // A harmonic counts for no more than the least of the spectrum at its bin, its capped
            // value and the evaluator's profile entry.
            const float x = std::min ({ analysis.sharpened[b], analysis.harmonicCapped[v][m], profile[v][m] });
            const int region = analysis.peakOfBin[b];
            if (region >= 0 && region < peakTableSize)
                table[(size_t) region] = std::max (table[(size_t) region], x);
        }
    }

    const float total = analysis.unmaskedPeakTotal;
    // A near-silent frame with a tiny positive total scores 0 instead of dividing by almost
    // nothing. A total of 0 or below divides by 0.01 instead.
    if (total > 0.0f && total <= 0.00001f)
        return 0.0f;
    if (! share)
        return sumOf (table);

    return sumOf (table) / (total > 0.0f ? total : 0.01f);
}

void HypothesisEvaluator::addChild (HypothesisList& list, const ChildRules& rules, SalienceAnalysis& analysis,
                                    const TemporalTracking* tracking, int frameCounter, const PitchSetHypothesis& parent,
                                    PitchMask set, int reattackNote) noexcept
{
    if (list.count >= std::min (rules.room, HypothesisList::capacity))
        return;

    // This free slot is scratch until count grows or it is copied to an existing index. A
    // recursive call may write over it.
    PitchSetHypothesis& child = list.slots[list.count];
    child.init (frameCounter, parent.mask, set, 0.0, parent.ages);
    if (PitchMask::isRepresentable (reattackNote))
        child.ages[reattackNote - lowestNote] = 3;

    attributeHarmonics (analysis, set, assigned, profile);
    // Sets the frame's own attribution aside before the parent's combine calls are given profile,
    // so the re-strike test can compare the two.
    std::copy (&profile[0][0], &profile[0][0] + noteTableSize * harmonicSlots, &currentProfile[0][0]);

    // Carry the notes' harmonic shapes along the path: a sustained note may only fade,
    // a young one takes the stronger of what it had and what the frame shows.
    const NoteList notes = NoteList::lowestOf (set, maxListedNotes);
    for (int row = 0; row < notes.count; ++row)
    {
        const int v = notes.notes[(size_t) row];
        if (rules.sustainedNotesFade && child.ages[v - lowestNote] >= sustainedAge)
            parent.combineMin (v, profile[v]);
        else
            parent.combineMax (v, profile[v]);

        std::copy (profile[v] + 1, profile[v] + harmonicSlots, child.harmonics[row]);
    }

    // Notes whose levels differ too much are unlikely to sound together: retry
    // without the weakest.
    if (notes.count > 0)
    {
        int weakestRow = 0;
        float largest = child.peakLevel (0);
        for (int row = 1; row < notes.count; ++row)
        {
            const float level = child.peakLevel (row);
            largest = std::max (largest, level);
            // Strictly less, so the first of equal levels counts as the weakest. With a spread of
            // 5, levels 0.2 and 1.5 give 1.5 > 1.0, and the set is retried without the 0.2 note.
            if (level < child.peakLevel (weakestRow))
                weakestRow = row;
        }

        if (largest > rules.levelSpread * child.peakLevel (weakestRow))
        {
            // Each retry drops one note, so the recursion ends at the empty set at the latest.
            addChild (list, rules, analysis, tracking, frameCounter, parent, without (set, notes.notes[(size_t) weakestRow]));
            return;
        }
    }

    child.score = parent.score + (double) frameScore (analysis, set, rules.scoreIsShare);

    int childIndex = list.indexOf (set);
    if (childIndex >= 0)
    {
        // An equal or higher stored score wins, and this child is discarded.
        if (! (child.score > list.slots[childIndex].score))
            return;
        list.slots[childIndex] = child;
    }
    else
    {
        childIndex = list.count++;
    }

    // Re-strike siblings are searched only from a child that is not itself one, which keeps that
    // recursion to one level.
    if (! rules.searchReattacks || reattackNote >= 0)
        return;

    const PitchSetHypothesis& stored = list.slots[childIndex];
    const int youngest = stored.youngestNote();
    if (youngest < 0 || stored.ages[youngest - lowestNote] < 2)
        return;

    // Notes whose carried profile has fallen well below what the frame shows may have
    // been struck again. Collect them before any sibling is built, since building one
    // reuses the attribution tables.
    const float share = set.size() == 1 ? rules.singleNoteShare : rules.chordShare;
    int faded[maxListedNotes];
    int fadedCount = 0;
    for (const int v : notes)
    {
        float carried = 0.0f, shown = 0.0f;
        for (int m = 1; m < harmonicSlots; ++m)
            if (assigned[v][m] != 0)
            {
                carried += profile[v][m];
                shown += currentProfile[v][m];
            }

        // For example, with share 0.5, a carried 0.3 against a shown 1.0 marks the note as faded.
        if (carried < share * shown)
            faded[fadedCount++] = v;
    }

    for (int i = 0; i < fadedCount; ++i)
    {
        const int v = faded[i];
        if (rules.reattackNeedsRise && (tracking == nullptr || ! tracking->hasRecentRise (v)))
            continue;
        if (isPitchSupported (analysis, v, without (set, v), rules.reattackRelaxed))
            addChild (list, rules, analysis, tracking, frameCounter, parent, set, v);
    }
}
} // namespace corvane
