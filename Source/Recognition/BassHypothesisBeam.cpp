/*
 * Scores single-note paths frame by frame: advance() picks parents from the held list, expands
 * each into the other list, then swaps the two. A child's score is its parent's score plus the
 * harmonic energy its one pitch explains, taken from explainedEnergy through a per-list cache that
 * clear() empties each frame. The analysis pointer that advance() sets is what addChild and
 * cachedEnergy read, so expansion must follow it in the same call. best() and selectParents() read
 * only the held list.
 */
#include "Recognition/BassHypothesisBeam.h"

#include "Recognition/HarmonicAttribution.h"
#include "Recognition/PitchSetScoring.h"
#include "Recognition/SalienceAnalysis.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr int firstPitch = SalienceAnalysis::firstPitch;
constexpr int lastPitch = SalienceAnalysis::lastPitch;
// Size of the per-peak table in explainedEnergy; peaks numbered 200 or above are left out of the
// sum.
constexpr int peakSlots = 200;
// A frame whose unmasked peaks total more than 0 but at most this adds no energy to any child.
constexpr float vanishingPeakTotal = 0.00001f;
} // namespace

void BassHypothesisBeam::List::clear() noexcept
{
    count = 0;
    // Zero marks a pitch whose energy is not yet computed, so a pitch that truly explains nothing
    // is recomputed on each request.
    std::fill (std::begin (energyCache), std::end (energyCache), 0.0f);
}

void BassHypothesisBeam::init() noexcept
{
    for (auto& list : lists)
    {
        for (auto& h : list.hypotheses)
            h = PitchSetHypothesis {};
        list.clear();
    }
    current = 0;
    frameCounter = 0;
    analysis = nullptr;
    // The starting path goes into list 0, which current was set to just above; append writes to
    // lists[current].
    append (PitchSetHypothesis::starting());
}

void BassHypothesisBeam::append (const PitchSetHypothesis& hypothesis) noexcept
{
    auto& list = lists[current];
    if (list.count < capacity)
        list.hypotheses[list.count++] = hypothesis;
}

const PitchSetHypothesis& BassHypothesisBeam::best() const noexcept
{
    const auto& list = lists[current];
    if (list.count == 0)
    {
        // An empty list reports a default hypothesis; the static keeps the returned reference
        // valid after the call.
        static const PitchSetHypothesis silence {};
        return silence;
    }
    int bestIndex = 0;
    for (int i = 1; i < list.count; ++i)
        if (list.hypotheses[i].score > list.hypotheses[bestIndex].score)
            bestIndex = i;
    return list.hypotheses[bestIndex];
}

int BassHypothesisBeam::selectParents (const PitchSetHypothesis* parents[maxParents]) noexcept
{
    const auto& list = lists[current];
    for (int i = 0; i < list.count; ++i)
        sorted[i] = &list.hypotheses[i];

    // Equal scores keep their list order: the slots' addresses are that order,
    // which spares a stable sort its temporary buffer.
    std::sort (sorted, sorted + list.count, [] (const PitchSetHypothesis* a, const PitchSetHypothesis* b) {
        if (a->score != b->score)
            return byScoreDescending (a, b);
        return a < b;
    });

    int kept = std::min<int> (parentsKept, list.count);
    bool silentKept = false;
    for (int i = 0; i < kept; ++i)
    {
        parents[i] = sorted[i];
        silentKept = silentKept || sorted[i]->mask.isEmpty();
    }

    // When none of the top three is silent, the best silent path in sorted order joins as a fourth
    // parent, so silence stays reachable; parents thus holds at most four.
    if (! silentKept)
    {
        for (int i = kept; i < list.count; ++i)
        {
            if (sorted[i]->mask.isEmpty())
            {
                parents[kept++] = sorted[i];
                break;
            }
        }
    }
    return kept;
}

float BassHypothesisBeam::explainedEnergy (const SalienceAnalysis& a, int pitch) noexcept
{
    if (pitch < 0 || pitch >= noteTableSize)
        return 0.0f;

    float cleared[attribution::harmonicSlots];
    float profile[attribution::harmonicSlots];
    neighbourCappedProfile (a, pitch, cleared, profile);

    float perPeak[peakSlots] {};
    // Bin 0 ends the harmonic list; bins out of range or under the mask are skipped without ending
    // it.
    for (int l = 1; l <= 11; ++l)
    {
        const int b = a.harmonicBin[pitch][l];
        if (b == 0)
            break;
        if (b < 0 || b >= SalienceAnalysis::numBins || a.maskedBin[b] > 0.0f)
            continue;
        const int peak = a.peakOfBin[b];
        if (peak < 0 || peak >= peakSlots)
            continue;
        // Each harmonic counts with the smallest of the bin's sharpened level, its capped harmonic
        // value and the neighbour-capped profile.
        const float v = std::min ({ a.sharpened[b], a.harmonicCapped[pitch][l], profile[l] });
        // Harmonics falling on the same peak count once at their largest: values 0.3 and 0.5 on
        // peak 7 add 0.5, not 0.8.
        perPeak[peak] = std::max (perPeak[peak], v);
    }

    float total = 0.0f;
    for (float v : perPeak)
        total += v;
    return total;
}

float BassHypothesisBeam::cachedEnergy (List& list, int pitch) noexcept
{
    auto& slot = list.energyCache[pitch];
    // Only reached while analysis is set; addChild checks it before calling.
    if (slot == 0.0f)
        slot = explainedEnergy (*analysis, pitch);
    return slot;
}

PitchSetHypothesis* BassHypothesisBeam::addChild (List& list, int frame, PitchMask parentMask, PitchMask mask,
                                                  const PitchSetHypothesis& parent) noexcept
{
    if (list.count >= capacity)
        return nullptr;

    auto& child = list.hypotheses[list.count++];
    child.init (frame, parentMask, mask, 0.0, parent.ages);

    float e = 0.0f;
    // Only a one-pitch set earns energy; an empty (silent) child keeps its parent's score.
    if (mask.size() == 1 && analysis != nullptr)
        e = cachedEnergy (list, mask.lowest());
    if (analysis != nullptr && analysis->unmaskedPeakTotal > 0.0f && analysis->unmaskedPeakTotal <= vanishingPeakTotal)
        e = 0.0f;

    // Scores accumulate along the path: a parent at 1.0 whose note explains 0.25 gives a child at
    // 1.25.
    child.score = parent.score + (double) e;
    return &child;
}

PitchMask BassHypothesisBeam::suppressedPitches (const SalienceAnalysis& a, const float riseRatio[noteTableSize]) noexcept
{
    PitchMask w;
    for (int p = firstPitch; p <= lastPitch; ++p)
    {
        const float sum = a.harmonicSum[p];
        // The highest pitch has no upper neighbour to compare with; the lowest reads its lower
        // neighbour at firstPitch - 1. Example: a sum of 1.0 beside a neighbour at 2.5 is below
        // 1.25 and is suppressed; a NaN rise ratio fails the fading test.
        const bool belowUpper = p < lastPitch && sum < 0.5f * a.harmonicSum[p + 1];
        const bool belowLower = sum < 0.5f * a.harmonicSum[p - 1];
        if (riseRatio[p] < fadingRatio || belowUpper || belowLower)
            w.add (p);
    }
    return w;
}

void BassHypothesisBeam::expand (const PitchSetHypothesis& parent, List& list, const float proposal[noteTableSize],
                                 PitchMask suppressed) noexcept
{
    const int f = frameCounter;
    // A silent parent counts as old as well, so it is offered a silent child too.
    const bool old = parent.minAge() >= silenceAge || parent.mask.isEmpty();
    const auto allowed = [suppressed] (PitchMask set) { return PitchMask (set.getBits() & ~suppressed.getBits()); };

    if (old)
        addChild (list, f, parent.mask, PitchMask(), parent);

    // The continuation drops suppressed pitches, so a fading note turns into a silent child, still
    // made from the parent's set for the age rule.
    addChild (list, f, parent.mask, allowed (parent.mask), parent);

    for (int l = firstPitch; l <= lastPitch; ++l)
        if (proposal[l] > proposalFloor && isPitchSupported (*analysis, l, PitchMask(), false))
            addChild (list, f, old ? parent.mask : PitchMask(), allowed (PitchMask::ofNote (l)), parent);
}

void BassHypothesisBeam::advance (SalienceAnalysis& frameAnalysis, const float proposal[noteTableSize],
                                  const float riseRatio[noteTableSize]) noexcept
{
    analysis = &frameAnalysis;
    // The other list is cleared, cache included, before any child is written; parents point into
    // the held list, which expansion leaves untouched.
    auto& next = lists[1 - current];
    next.clear();

    const PitchSetHypothesis* parents[maxParents] {};
    const int parentCount = lists[current].count > 0 ? selectParents (parents) : 0;

    const auto suppressed = suppressedPitches (frameAnalysis, riseRatio);
    for (int i = 0; i < parentCount; ++i)
        expand (*parents[i], next, proposal, suppressed);

    // Swapping only after every parent is expanded keeps those pointers valid; children carry the
    // frame number before the increment, so the first advance writes frame 0.
    current = 1 - current;
    ++frameCounter;
}
} // namespace corvane
