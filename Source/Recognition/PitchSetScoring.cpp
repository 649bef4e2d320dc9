/*
 * Decides whether a pitch belongs in a set of sounding notes, using the current frame's salience
 * record, and scores whole sets. isPitchSupported runs a chain of gates, each able to reject:
 * evidence, strength beside the listed notes, a harmonic profile memoised per frame, contrast over
 * the spectrum the pitch alone owns, and either a semitone duel or an excess over the notes at and
 * above it. The other functions measure how much peak energy a set's harmonics account for,
 * against neighbouring peaks or against the peaks they touch.
 */
#include "Recognition/PitchSetScoring.h"

#include "Recognition/HarmonicMeasures.h"
#include "Recognition/HarmonicShares.h"
#include "Recognition/NeighbourContrast.h"

#include <algorithm>
#include <limits>

namespace corvane
{
using namespace harmonics;

namespace
{
bool isRecognisedPitch (int p) noexcept { return p >= firstPitch && p <= lastPitch; }

/** A lone, clearly dominant first candidate needs no further test. */
bool isDominantFirstCandidate (const SalienceAnalysis& analysis, int p) noexcept
{
    if (analysis.candidates.size() < 2)
        return false;
    const auto& first = analysis.candidates[0];
    const auto& second = analysis.candidates[1];
    // A zero total falls back to 0.01 so the ratio stays finite.
    const float total = analysis.unmaskedPeakTotal > 0.0f ? analysis.unmaskedPeakTotal : 0.01f;
    // Example: saliences 3.0 and 1.8 pass 3.0 > 2.7; with p's salience 3.0 and a total of 10 the
    // share is 0.3 > 0.2, so p is accepted outright.
    return first.pitch == p && first.salience > 1.5f * second.salience && analysis.salience[p] / total > 0.2f;
}

/** p must not be far weaker than the weakest or the strongest listed note. */
bool isStrongEnoughBeside (const SalienceAnalysis& analysis, int p, const NoteList& listed) noexcept
{
    if (listed.count == 0)
        return true;
    int weakest = listed.notes[0];
    int strongest = listed.notes[0];
    for (int q : listed)
    {
        if (analysis.harmonicSum[q] < analysis.harmonicSum[weakest])
            weakest = q;
        if (analysis.harmonicSum[q] > analysis.harmonicSum[strongest])
            strongest = q;
    }
    const float own = analysis.harmonicSum[p];
    // Example: with weakest 2.0 and strongest 6.0, p needs at least 0.9 and 1.98; 1.5 fails.
    return ! (own < 0.45f * analysis.harmonicSum[weakest] || own < 0.33f * analysis.harmonicSum[strongest]);
}

/** A pitch above the others must stand out against each related lower (or semitone) note that sounds. */
bool standsOutAgainstRelatedNotes (const SalienceAnalysis& analysis, int p, PitchMask others) noexcept
{
    struct Related
    {
        int offset;
        float (*contrast) (const SalienceAnalysis&, int) noexcept;
        float bound;
    };
    static constexpr Related related[] = {
        { -1, contrastSemitoneBelow, 1.4f },
        { +1, contrastSemitoneAbove, 1.4f },
        { -7, contrastFifthBelow, 1.33f },
        { -12, contrastOctaveBelow, 1.33f },
        { -19, contrastTwelfthBelow, 1.33f },
    };
    for (const auto& r : related)
    {
        const int note = p + r.offset;
        // Only related notes actually present in others are checked, and none below firstPitch.
        if (note >= firstPitch && others.contains (note) && r.contrast (analysis, p) < r.bound)
            return false;
    }
    return true;
}

bool acceptedHas (const SalienceAnalysis& analysis, int pitch) noexcept
{
    for (const auto& candidate : analysis.accepted)
        if (candidate.pitch == pitch)
            return true;
    return false;
}
} // namespace

bool isPitchSupported (SalienceAnalysis& analysis, int p, PitchMask others, bool relaxed) noexcept
{
    if (! isRecognisedPitch (p))
        return false;

    const NoteList listed = NoteList::lowestOf (others, 6);
    const int top = others.highest();
    // above is true when p lies over the highest other note.
    const bool above = top < p;

    // Evidence gate; a lone dominant first candidate is accepted before it.
    bool inner = false;
    // relaxed skips the dominant shortcut and the evidence gate and leaves inner false, so the
    // strength and ownership tests always run.
    if (! relaxed)
    {
        if (others.size() == 0 && isDominantFirstCandidate (analysis, p))
            return true;
        if (analysis.evidence[p] < 0.05f)
            return false;
        inner = listed.count >= 2 && isInsideChordSpan (p, others);
    }

    // Inside a chord a soft inner voice is normal; elsewhere a far weaker pitch is a by-product.
    if (! inner && ! isStrongEnoughBeside (analysis, p, listed))
        return false;

    if (! passesHarmonicProfile (analysis, p, above, inner))
        return false;

    // Its harmonics must stand out where it alone claims the spectrum.
    if (! inner)
    {
        OwnershipMap map;
        buildOwnershipMap (analysis, NoteList::lowestOfWith (others, p, 12), map);
        // Above the others the bar is higher (1.1 and the related-note test) than below or between
        // them (1.05).
        const float t = ownHarmonicContrast (analysis, p, map);
        if (above)
        {
            if (t < 1.1f || ! standsOutAgainstRelatedNotes (analysis, p, others))
                return false;
        }
        else if (t < 1.05f)
        {
            return false;
        }
    }

    // A semitone pair (with nothing else) is settled by which note holds more energy of its own.
    const bool semitoneCluster = (others.contains (p + 1) || others.contains (p - 1))
                              && others.size() <= 2
                              && others.lowest() >= p - 1
                              && others.highest() <= p + 1;
    // Example: p = 50 with others {49, 51} is a cluster and skips the excess test; {49, 53} is
    // not.
    if (semitoneCluster)
        return beatsSemitoneNeighbours (analysis, p, others);

    // It must add something over the notes at and above it ...
    if (excessOverSet (analysis, notesFrom (others, p), p) < 0.33f)
        return false;

    // ... and beat its accepted semitone neighbours.
    return beatsSemitoneNeighbours (analysis, p, others);
}

namespace
{
struct GridContrasts
{
    // Index 0 of both arrays stays 0 and is never read.
    float a[6] {}; // a[k] = halfGridContrast (p, k), k = 1..5
    float b[6] {}; // b[k] = thirdGridContrast (p, k)
    float medianA = 0.0f, medianB = 0.0f, productA = 0.0f, productB = 0.0f;

    GridContrasts (const SalienceAnalysis& analysis, int p) noexcept
    {
        for (int k = 1; k <= 5; ++k)
        {
            a[k] = halfGridContrast (analysis, p, k);
            b[k] = thirdGridContrast (analysis, p, k);
        }
        // Medians cover ratios 1 to 3 and tolerate one low value; products cover 1 to 5, where a
        // high ratio can offset a low one.
        medianA = median3 (a[1], a[2], a[3]);
        medianB = median3 (b[1], b[2], b[3]);
        productA = a[1] * a[2] * a[3] * a[4] * a[5];
        productB = b[1] * b[2] * b[3] * b[4] * b[5];
    }
};

bool lowerNotesContrastAtLeast (const SalienceAnalysis& analysis, int p, float bound) noexcept
{
    return contrastFifthBelow (analysis, p) >= bound
        && contrastOctaveBelow (analysis, p) >= bound
        && contrastTwelfthBelow (analysis, p) >= bound;
}

bool profileAbove (const SalienceAnalysis& analysis, int p, const GridContrasts& g) noexcept
{
    return g.medianA >= 1.0f && g.medianB >= 1.0f
        && g.a[1] >= 1.02f && g.a[2] >= 1.03f && g.productA >= 1.2f
        && g.b[1] >= 1.05f && g.b[2] >= 1.05f && g.productB >= 1.2f
        && gainOverLowerNote (analysis, p, 7) >= 0.1f
        && gainOverLowerNote (analysis, p, 12) >= 0.15f
        && gainOverLowerNote (analysis, p, 19) >= 0.15f
        && contrastSemitoneBelow (analysis, p) >= 1.1f
        && contrastSemitoneAbove (analysis, p) >= 1.1f
        && lowerNotesContrastAtLeast (analysis, p, 1.2f);
}

bool profileInner (const SalienceAnalysis& analysis, int p, const GridContrasts& g) noexcept
{
    return g.medianA >= 0.95f && g.medianB >= 0.95f && lowerNotesContrastAtLeast (analysis, p, 1.1f);
}

bool profileOther (const SalienceAnalysis& analysis, int p, const GridContrasts& g) noexcept
{
    return g.medianA >= 0.95f && g.medianB >= 0.95f
        && g.a[1] >= 1.01f && g.a[2] >= 1.02f && g.productA >= 1.2f
        && g.b[1] >= 1.03f && g.b[2] >= 1.03f && g.productB >= 1.2f
        && lowerNotesContrastAtLeast (analysis, p, 1.1f);
}

bool computeHarmonicProfile (const SalienceAnalysis& analysis, int p, bool above, bool inner) noexcept
{
    // These three gates apply to every variant before the variant-specific thresholds.
    if (! (hasOddHarmonics (analysis, p)
           && harmonicsOverEnvelope (analysis, p, 1.0f) > 0.7f
           && upperNoteRatio (analysis, p) > 0.9f))
        return false;

    const GridContrasts grid (analysis, p);
    if (above)
        return profileAbove (analysis, p, grid);
    if (inner)
        return profileInner (analysis, p, grid);
    return profileOther (analysis, p, grid);
}
} // namespace

bool passesHarmonicProfile (SalienceAnalysis& analysis, int p, bool above, bool inner) noexcept
{
    if (! isRecognisedPitch (p))
        return false;
    // Rows: 0 for other, 1 for above, 2 for inner; above wins when both are set. A memo of 0 means
    // not yet run, 1 passed, -1 failed; startFrame clears it each frame.
    const int row = above ? 1 : (inner ? 2 : 0);
    auto& memo = analysis.testCache[row][p];
    // The verdict depends only on the analysis, p and the variant, so it can be reused for any
    // others within the frame.
    if (memo == 0)
        memo = computeHarmonicProfile (analysis, p, above, inner) ? 1 : -1;
    return memo != -1;
}

bool beatsSemitoneNeighbours (const SalienceAnalysis& analysis, int p, PitchMask set) noexcept
{
    OwnershipMap map;
    buildOwnershipMap (analysis, NoteList::lowestOf (set, 12), map);

    // A note of the set owns its own regions; only outsiders are limited to what the set leaves free.
    const auto unclaimed = [&] (int note) {
        return unclaimedHarmonicSum (analysis, note, set.contains (note) ? nullptr : &map);
    };

    // p must be accepted and must strictly exceed the unclaimed sum of each accepted semitone
    // neighbour; ties go to the neighbour.
    if (! acceptedHas (analysis, p))
        return false;
    const float c = unclaimed (p);
    if (c <= 0.0f)
        return false;
    if (acceptedHas (analysis, p - 1) && c <= unclaimed (p - 1))
        return false;
    if (acceptedHas (analysis, p + 1))
        return c > unclaimed (p + 1);
    return true;
}

bool isInsideChordSpan (int p, PitchMask set) noexcept
{
    // p lies inside when a note 4 to 8 below it and a note at least 4 above it lie within an
    // octave of each other. Example: p = 52 looks for a low note in 44..48 and, for low 45, an
    // upper note in 56..57; {45, 56} frames it.
    for (int low = std::max (p - 8, firstPitch); low <= p - 4; ++low)
    {
        if (! set.contains (low))
            continue;
        for (int up = p + 4; up <= low + 12; ++up)
            if (set.contains (up))
                return true;
    }
    return false;
}

float excessOverSet (const SalienceAnalysis& analysis, PitchMask set, int p) noexcept
{
    const NoteList listed = NoteList::lowestOf (set, 6);
    if (listed.count == 0)
        return 1.0f;

    // table holds, per peak, the shares the set's six lowest notes claim; claimed is the largest
    // of them, never below 0.
    PeakTable table {};
    for (int q : listed)
        accumulateHarmonicShares (analysis, q, table);
    const float claimed = std::max (0.0f, *std::max_element (table.begin(), table.end()));

    float excess = 0.0f;
    // excess is p's largest share over what the set already holds in the same peak, over unmasked
    // harmonics only.
    const int walked = walkedHarmonicCount (analysis, p);
    for (int m = 1; m <= walked; ++m)
    {
        const int bin = binOf (analysis, p, m);
        if (isUnmaskedBin (analysis, bin))
            excess = std::max (excess, analysis.harmonicShare[p][m] - table[static_cast<size_t> (analysis.peakOfBin[bin])]);
    }
    // A set that claims nothing gives infinity even when the excess is 0. Example: claimed 2.0 and
    // excess 0.8 give 0.4, enough for the 0.33 bound in isPitchSupported.
    if (claimed == 0.0f)
        return std::numeric_limits<float>::infinity();
    return excess / claimed;
}

float explainedEnergyRatio (const SalienceAnalysis& analysis, PitchMask set) noexcept
{
    PeakTable table {};
    setHarmonicShares (analysis, set, table);
    std::array<bool, peakTableSize> used {};
    const int peaks = peakCount (analysis);

    const auto regionOf = [&] (int i) {
        return std::pair { static_cast<int> (analysis.peakStart[static_cast<size_t> (i)]),
                           static_cast<int> (analysis.peakEnd[static_cast<size_t> (i)]) };
    };

    float explainedEnergy = 0.0f;
    int explained = 0;
    for (int i = 0; i < peaks; ++i)
    {
        const float v = table[static_cast<size_t> (i)];
        if (! (v > 0.0f))
            continue;
        const auto [start, end] = regionOf (i);
        // Each explained bin counts at most the share: a share of 0.5 over bins of 0.3 and 0.8
        // adds 0.3 + 0.5.
        for (int bin = start; bin < end; ++bin)
            explainedEnergy += std::min (v, analysis.magnitude[bin]);
        ++explained;
        used[static_cast<size_t> (i)] = true;
    }

    float neighbourEnergy = 0.0f;
    int neighbours = 0;
    const auto takeNeighbour = [&] (int j) {
        if (used[static_cast<size_t> (j)])
            return;
        const auto [start, end] = regionOf (j);
        for (int bin = start; bin < end; ++bin)
            neighbourEnergy += analysis.magnitude[bin];
        ++neighbours;
        used[static_cast<size_t> (j)] = true;
    };
    for (int i = 0; i < peaks; ++i)
    {
        if (! (table[static_cast<size_t> (i)] > 0.0f))
            continue;
        // Up to six regions on each side of an explained peak count as neighbours; used ensures
        // each region is counted once and never both explained and neighbour.
        for (int j = i - 1; j >= std::max (i - 6, 0); --j)
            takeNeighbour (j);
        for (int j = i + 1; j <= std::min (peaks - 1, i + 6); ++j)
            takeNeighbour (j);
    }

    if (explainedEnergy <= 0.0f)
        return 0.0f;
    if (neighbourEnergy <= 0.0f)
        return 1.0f;
    const float meanExplained = explainedEnergy / static_cast<float> (explained);
    // Example: explained 6 over 2 peaks and neighbours 4 over 4 peaks give 3 / (1 + 3) = 0.75;
    // results range from 0 to 1.
    return meanExplained / (neighbourEnergy / static_cast<float> (neighbours) + meanExplained);
}

float shareOfTouchedPeaks (const SalienceAnalysis& analysis, PitchMask set) noexcept
{
    PeakTable table {};
    setHarmonicShares (analysis, set, table);
    const float shares = sumOf (table);

    float touched = 0.0f;
    const int peaks = peakCount (analysis);
    for (int i = 0; i < peaks; ++i)
    {
        const int bin = analysis.peakBin[static_cast<size_t> (i)];
        if (isUnmaskedBin (analysis, bin) && table[static_cast<size_t> (i)] > 0.0f)
            touched += analysis.sharpened[bin];
    }
    // With no touched unmasked peak the ratio falls back to 1 when the set claims anything and 0
    // otherwise. Example: shares 1.2 over touched 1.5 give 0.8.
    if (touched == 0.0f)
        return shares > 0.0f ? 1.0f : 0.0f;
    return shares / touched;
}
} // namespace corvane
