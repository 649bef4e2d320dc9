/*
 * Runs a beam search over sets of sounding notes. decide drops the young unsupported paths, sorts
 * the rest stably by score, keeps the best six and lowers their scores by half the smallest one.
 * It then has extendParent propose children through addChild, which scores them into building.
 * building then replaces hypotheses. output and writeDecision report the best path. decide stores
 * a pointer to the frame's analysis, which extendParent, addChild and updateHolds read.
 * updateHolds therefore does nothing before the first decide and uses the last decided frame after
 * it.
 */
#include "Recognition/NonRealTimeFilter.h"

#include "Recognition/HarmonicMeasures.h"
#include "Recognition/NoteList.h"
#include "Recognition/PitchSetScoring.h"
#include "Recognition/SalienceAnalysis.h"
#include "Recognition/TemporalTracking.h"

#include <algorithm>
#include <iterator>

namespace corvane
{
namespace
{
constexpr int lowestNote = PitchMask::lowestNote;
constexpr int highestNote = PitchMask::highestNote;
constexpr int maxListedNotes = PitchSetHypothesis::maxProfiledNotes;
// Ratio floor that decide passes to weakNotesOf: a note whose ratio is below 0.3 counts as fading.
constexpr float fadingRatio = 0.3f;

PitchMask with (PitchMask set, int note) noexcept
{
    set.add (note);
    return set;
}
} // namespace

bool isPitchSetPlayable (const Tuning& tuning, PitchMask set) noexcept
{
    if (set.isEmpty())
        return true;

    // Only the lowest maxListedNotes notes are judged. The count checks below keep b and c out of
    // the tests when the set has fewer notes.
    const NoteList notes = NoteList::lowestOf (set, maxListedNotes);
    const int a = notes.notes[0], b = notes.notes[1], c = notes.notes[2];
    const int s1 = tuning.getRawOpenNote (0), s2 = tuning.getRawOpenNote (1), s3 = tuning.getRawOpenNote (2);

    // For example, with open notes 40 and 45, the set {41, 43} fails the second test: both notes
    // lie below the second string, so both would need the lowest one.
    if (a < s1)
        return false;
    if (notes.count >= 2 && a < s2 && b < s2)
        return false;
    if (notes.count >= 3 && a < s2 && b < s3 && c < s3)
        return false;

    // Checks both the tuning's string count and maxStrings, so a count above the fixed array never
    // indexes past it.
    auto isOpenString = [&tuning] (int note)
    {
        for (int s = 0; s < tuning.getStringCount() && s < Tuning::maxStrings; ++s)
            if (tuning.getRawOpenNote (s) == note)
                return true;
        return false;
    };

    // lowestFretted is the first note in list order that is not an open string, and highestFretted
    // is the last such note. Open strings do not widen the fret span.
    int lowestFretted = -1, highestFretted = -1;
    for (const int note : notes)
    {
        if (isOpenString (note))
            continue;
        if (lowestFretted < 0)
            lowestFretted = note;
        highestFretted = note;
    }

    // A set made only of open strings needs no fretting, so it is playable.
    if (lowestFretted < 0)
        return true;

    return highestFretted - lowestFretted <= Tuning::openStringSpan (tuning) + 4;
}

bool NonRealTimeFilter::admitsAddition (float onset, PitchMask current, int candidate) noexcept
{
    const int noteCount = current.size();
    // For example, when the set is {52}, a candidate of 51 or 53 passes even with no onset. The
    // general gate is 0.002 for an empty set, 0.001 for one note and 0.0005 for three.
    const bool semitoneFromSingleNote = noteCount == 1
                                        && (current == PitchMask::ofNote (candidate - 1) || current == PitchMask::ofNote (candidate + 1));
    return onset > 0.002f / (float) (noteCount + 1) || semitoneFromSingleNote;
}

Tuning NonRealTimeFilter::octaveRaisedTuning (const Tuning& source) noexcept
{
    Tuning raised (source);
    for (int s = 0; s < Tuning::maxStrings; ++s)
        raised.setRawOpenNote (s, (std::uint8_t) (source.getRawOpenNote (s) + 12));
    raised.setExtraOffset (0);
    return raised;
}

NonRealTimeFilter::NonRealTimeFilter (TemporalTracking& trackingToUse, const Tuning& tuningToUse,
                                      bool pruneYoungNotes, float semitoneNeighbourFactor, bool trackSustainedNotes) noexcept
    : tracking (trackingToUse),
      tuning (tuningToUse),
      pruneYoung (pruneYoungNotes),
      neighbourFactor (semitoneNeighbourFactor),
      trackSustain (trackSustainedNotes)
{
    // The filter keeps its own copy with the extra offset cleared. Playability is always judged on
    // that copy, never on the caller's tuning.
    tuning.setExtraOffset (0);
    resetHypotheses();
    frameCounter = 0;
    analysis = nullptr;
}

NonRealTimeFilter::NonRealTimeFilter (TemporalTracking& trackingToUse, const Tuning& tuningToUse, const Settings& settings) noexcept
    : NonRealTimeFilter (trackingToUse, tuningToUse, settings.pruneYoung, settings.neighbourFactor, settings.trackSustain)
{
}

void NonRealTimeFilter::resetHypotheses() noexcept
{
    hypotheses.clear();
    hypotheses.append (PitchSetHypothesis::starting());
}

void NonRealTimeFilter::appendHypothesis (const PitchSetHypothesis& hypothesis) noexcept
{
    hypotheses.append (hypothesis);
}

PitchMask weakNotesOf (const SalienceAnalysis& analysis, const float ratios[NonRealTimeFilter::noteTableSize],
                      float ratioFloor, float neighbourFactor) noexcept
{
    const float* sums = analysis.harmonicSum;
    PitchMask weak;

    for (int p = lowestNote; p <= highestNote; ++p)
    {
        // Neighbours outside the tracked range count as silent; never read their slots.
        const float above = p < highestNote ? sums[p + 1] : 0.0f;
        // For example, with neighbourFactor 2, a note with sum 3 beside a neighbour with sum 8 is
        // weak, because 3 < 8 / 2.
        const float below = p > lowestNote ? sums[p - 1] : 0.0f;

        if (ratios[p] < ratioFloor || sums[p] < above / neighbourFactor || sums[p] < below / neighbourFactor)
            weak.add (p);
    }
    return weak;
}

void NonRealTimeFilter::decide (SalienceAnalysis& frame, std::span<const SalienceCandidate> accepted,
                                const float ratios[noteTableSize], int maxNotes, float onset) noexcept
{
    // Kept until the next decide, for extendParent, addChild and updateHolds.
    analysis = &frame;
    building.count = 0;

    // Parents: the surviving paths, best first (ties keep list order), at most six.
    int parentCount = 0;
    for (int i = 0; i < hypotheses.count; ++i)
    {
        PitchSetHypothesis& h = hypotheses.slots[i];
        bool survives = true;

        // A path dies if any of its notes is at most two frames old and is not supported by the
        // frame given the path's other notes. Ages are stored from lowestNote upward, hence n −
        // lowestNote.
        if (pruneYoung)
        {
            const NoteList notes = NoteList::lowestOf (h.mask, maxListedNotes);
            for (const int n : notes)
                if (! (h.ages[n - lowestNote] > 2 || isPitchSupported (frame, n, without (h.mask, n), false)))
                {
                    survives = false;
                    break;
                }
        }

        if (survives)
            parents[parentCount++] = &h;
    }

    // Pointers run in list order, so ordering equal scores by address is the stable order.
    std::sort (parents, parents + parentCount, [] (const PitchSetHypothesis* a, const PitchSetHypothesis* b)
               { return byScoreDescending (a, b) || (! byScoreDescending (b, a) && a < b); });
    const int kept = std::min (parentCount, maxParents);

    // Keep the path scores bounded: take half the smallest kept score off every kept path.
    if (kept > 0)
    {
        // For example, kept scores 10, 6 and 4 become 8, 4 and 2. When the smallest kept score is
        // zero or negative, nothing changes. Paths ranked below the first six are not adjusted,
        // but building discards them anyway.
        float smallest = (float) parents[0]->score;
        for (int i = 1; i < kept; ++i)
            smallest = std::min (smallest, (float) parents[i]->score);

        if (smallest > 0.0f)
            for (int i = 0; i < kept; ++i)
                parents[i]->score -= (double) (smallest * 0.5f);
    }

    // Computed once per frame, and every kept parent uses the same set.
    const PitchMask weak = weakNotesOf (frame, ratios, fadingRatio, neighbourFactor);
    for (int i = 0; i < kept; ++i)
        extendParent (*parents[i], weak, accepted, maxNotes, onset);

    // parents points into hypotheses, so the copy must come after every extension.
    hypotheses = building;
    ++frameCounter;
}

void NonRealTimeFilter::extendParent (const PitchSetHypothesis& parent, PitchMask weak,
                                      std::span<const SalienceCandidate> accepted, int maxNotes, float onset) noexcept
{
    const PitchMask current = parent.mask;
    const int noteCount = current.size();
    const float* sums = analysis->harmonicSum;

    // The note of the parent with the smallest harmonic sum. An addition that overflows
    // maxListedNotes may replace it.
    int weakest = -1;
    for (const int note : NoteList::lowestOf (current, maxListedNotes))
        if (weakest < 0 || sums[note] < sums[weakest])
            weakest = note;

    // Silence is always a child, so every frame has at least one way to end all notes.
    addChild (parent, PitchMask());

    // With no weak notes this child is the parent's own set, which makes it the plain
    // continuation.
    const PitchMask strong = without (current, weak);
    if (! (strong.size() >= 2 && ! isPitchSetPlayable (tuning, strong)))
        addChild (parent, strong);

    // A single note may slide a semitone up or down, but only to a note that is the frame's
    // reference pitch or its strongest candidate.
    if (noteCount == 1)
    {
        const int q = current.lowest();
        const int reference = analysis->referencePitch;
        const int first = analysis->candidates.empty() ? -1 : analysis->candidates.front().pitch;
        auto isSlideTarget = [&] (int note)
        {
            return PitchMask::isRepresentable (note) && ! weak.contains (note) && (note == reference || note == first);
        };

        if (isSlideTarget (q + 1))
            addChild (parent, PitchMask::ofNote (q + 1));
        if (isSlideTarget (q - 1))
            addChild (parent, PitchMask::ofNote (q - 1));
    }

    if (noteCount >= maxNotes)
        return;
    // Without pruning, a path grows only while parent.minAge() is above 20.
    if (! pruneYoung && parent.minAge() <= 20)
        return;

    const auto tried = std::min<std::size_t> (accepted.size(), (std::size_t) maxAdditionsTried);
    for (std::size_t i = 0; i < tried; ++i)
    {
        const int h = accepted[i].pitch;
        if (! PitchMask::isRepresentable (h) || current.contains (h))
            continue;

        if (! admitsAddition (onset, current, h))
            continue;

        if (weak.contains (h))
            continue;

        // If the parent already holds the full maxListedNotes notes, the candidate takes the
        // weakest note's place. It does so only when its harmonic sum is strictly greater;
        // otherwise it is skipped.
        PitchMask added = without (with (current, h), weak);
        if (added.size() > maxListedNotes)
        {
            if (! (sums[h] > sums[weakest]))
                continue;
            added.remove (weakest);
        }

        if (added.size() >= 2 && ! isPitchSetPlayable (tuning, added))
            continue;

        if (! isPitchSupported (*analysis, h, without (added, h), false))
            continue;

        // Clears h's semitone neighbours. For example, the parent {52} plus 53 yields the child
        // {53}, not {52, 53}, so an addition beside a single note acts as a slide.
        addChild (parent, without (without (added, h - 1), h + 1));
    }
}

void NonRealTimeFilter::addChild (const PitchSetHypothesis& parent, PitchMask set) noexcept
{
    // The evaluator scores the child against the stored analysis and writes it into building.
    // frameCounter is passed along, so children of one frame share it.
    evaluator.addChild (building, childRules(), *analysis, &tracking, frameCounter, parent, set);
}

ChildRules NonRealTimeFilter::childRules() const noexcept
{
    // The rules are positional: their meaning follows ChildRules' field order. trackSustain fills
    // two of the fields, so the bass settings switch both off together.
    return { HypothesisList::capacity, trackSustain, 6.0f, true, trackSustain, 0.7f, 0.5f, true, true };
}

PitchMask& NonRealTimeFilter::output (PitchMask& mask, std::uint8_t ages[noteTableSize],
                                      float profiles[noteTableSize][harmonicSlots]) const noexcept
{
    return writeDecision (bestHypothesis(), mask, ages, profiles);
}

// Used by both tracking filters for their output step.
PitchMask& writeDecision (const PitchSetHypothesis& best, PitchMask& mask,
                          std::uint8_t ages[NonRealTimeFilter::noteTableSize],
                          float profiles[NonRealTimeFilter::noteTableSize][NonRealTimeFilter::harmonicSlots]) noexcept
{
    mask = best.mask;

    for (int i = 0; i < PitchSetHypothesis::pitchCount; ++i)
        ages[lowestNote + i] = best.ages[i];

    for (int row = lowestNote; row <= highestNote; ++row)
        std::fill (profiles[row], profiles[row] + NonRealTimeFilter::harmonicSlots, 0.0f);

    const NoteList notes = NoteList::lowestOf (best.mask, maxListedNotes);
    for (int row = 0; row < notes.count; ++row)
    {
        // Profile rows are addressed by note number, but best.harmonics is indexed by the note's
        // rank in the lowest-first list. Entry m takes harmonics[row][m−1], so entry 0 of every
        // row stays as the caller left it.
        const int v = notes.notes[(size_t) row];
        for (int m = 1; m < NonRealTimeFilter::harmonicSlots; ++m)
            profiles[v][m] = best.harmonics[row][m - 1];
    }

    return mask;
}

void NonRealTimeFilter::updateHolds (PitchMask mask, PitchMask previous, std::int32_t holds[noteTableSize], bool continues) noexcept
{
    if (analysis == nullptr)
        return;

    raiseDoubtfulHolds (*analysis, mask, previous, holds);

    const NoteList added = NoteList::lowestOf (without (mask, previous), maxListedNotes);
    auto raise = [holds] (int note, std::int32_t atLeast) { holds[note] = std::max (holds[note], atLeast); };

    // When the note does not continue, a prominence of 0.9 or below raises the hold to 2. The
    // envelope test below raises to 1 only, so a 2 already set stays.
    if (! continues)
        for (const int n : added)
            if (harmonicProminence (*analysis, n) <= 0.9f)
                raise (n, 2);

    for (const int n : added)
        if (harmonicsOverEnvelope (*analysis, n, 1.33f) <= 0.9f)
            raise (n, 1);
}

void raiseDoubtfulHolds (const SalienceAnalysis& analysis, PitchMask mask, PitchMask previous,
                         std::int32_t holds[NonRealTimeFilter::noteTableSize]) noexcept
{
    const NoteList added = NoteList::lowestOf (without (mask, previous), maxListedNotes);
    auto raise = [holds] (int note, std::int32_t atLeast) { holds[note] = std::max (holds[note], atLeast); };

    // This test looks at the whole set, so when it fails every new note is held. The two tests
    // below judge each new note alone.
    if (shareOfTouchedPeaks (analysis, mask) < 0.75f)
        for (const int n : added)
            raise (n, 1);

    for (const int n : added)
        if (weakHarmonicRatio (analysis, n, mask) < 1.75f)
            raise (n, 1);

    for (const int n : added)
        if (fallingHarmonicFraction (analysis, n) < 0.499f)
            raise (n, 1);
}

void NonRealTimeFilter::restrictHypotheses (PitchMask keep) noexcept
{
    // Only the sets shrink. Scores and ages stay as they were, so equal sets may now carry
    // different scores.
    for (int i = 0; i < hypotheses.count; ++i)
        hypotheses.slots[i].mask &= keep;
}

const PitchSetHypothesis& NonRealTimeFilter::bestHypothesis() const noexcept
{
    return hypotheses.best();
}
} // namespace corvane
