/*
 * Keeps per-pitch note state for the bass recogniser across frames. update() resets pitches that
 * left the decided set, records the level jump and the best three-frame energy rise among the
 * listed pitches, activates new pitches, ages and smooths each active pitch's harmonic record
 * against this frame's attributed profile, then runs detectReattack. Rise pairs and picks live in
 * rings of 100 written by pushRisePair and pushPick and read back by pairAgo and pickAgo.
 * pickSingleNote, called after update, reads ages and rise ratios to choose one pitch, keeping
 * lastPick and holdCount between frames.
 */
#include "Recognition/BassNoteTracker.h"

#include "Recognition/HarmonicAttribution.h"
#include "Recognition/HarmonicMeasures.h"
#include "Recognition/PitchSetScoring.h"
#include "Recognition/SalienceAnalysis.h"

#include <algorithm>
#include <limits>

namespace corvane
{
namespace
{
constexpr int firstPitch = SalienceAnalysis::firstPitch;
constexpr int lastPitch = SalienceAnalysis::lastPitch;
constexpr int weightedWindow = 15;       // frames the decaying rise maximum looks back
constexpr int youngestMatureAge = 10;    // records keep their maximum this long
constexpr float profileFallPerFrame = 0.95f;
constexpr float jumpRatio = 1.5f;
constexpr float audibleLevel = 0.0025f;
constexpr float reattackProfileShare = 0.8f;
constexpr int recentPicks = 5;
constexpr float bassCandidateLimit = 1.1f;

// Linear in pitch: 0.7 at pitch 40, 1.0 at 87, about 1.03 at 91.
float pitchWeight (int p) noexcept { return (float) (p - 40) / 47.0f * 0.3f + 0.7f; }

float sumOfHarmonics (const float row[BassNoteTracker::harmonicSlots]) noexcept
{
    float sum = 0.0f;
    // Slot 0 is left out; harmonics count from 1 to 11.
    for (int k = 1; k <= 11; ++k)
        sum += row[k];
    return sum;
}
} // namespace

float maxSince (const FloatRing<BassNoteTracker::ringSize>& ring, int k) noexcept
{
    float best = std::numeric_limits<float>::lowest();
    for (int h = k; h <= 14; ++h)
        if (ring.ago (h) > best)
            best = ring.ago (h);
    return best;
}

void BassNoteTracker::init() noexcept
{
    for (auto& row : records)
        std::fill (std::begin (row), std::end (row), 0.0f);
    std::fill (std::begin (ages), std::end (ages), std::uint8_t { 0 });
    std::fill (std::begin (suppressed), std::end (suppressed), std::uint8_t { 0 });
    levelHistory.clear();
    levelJumps.clear();
    energyHistory = TemporalTracking::PitchHistory {};
    std::fill (std::begin (risePairs), std::end (risePairs), RisePair {});
    riseIndex = 0;
    current = RisePair {};
    std::fill (std::begin (picks), std::end (picks), 0);
    pickIndex = 0;
    lastPick = 0;
    holdCount = 0;
}

void BassNoteTracker::pushRisePair (RisePair pair) noexcept
{
    // Advance, then write: the newest pair sits at riseIndex, which pairAgo(0) reads.
    riseIndex = (riseIndex + 1) % ringSize;
    risePairs[riseIndex] = pair;
}

void BassNoteTracker::pushPick (std::int32_t pick) noexcept
{
    pickIndex = (pickIndex + 1) % ringSize;
    picks[pickIndex] = pick;
}

PitchMask BassNoteTracker::activePitches() const noexcept
{
    PitchMask active;
    for (int p = firstPitch; p <= lastPitch; ++p)
        if (ages[p] > 0 && suppressed[p] == 0)
            active.add (p);
    return active;
}

void BassNoteTracker::update (float level, const SalienceAnalysis& analysis, PitchMask decided,
                              const float riseRatio[noteTableSize], float threshold) noexcept
{
    for (int p = firstPitch; p <= lastPitch; ++p)
    {
        if (decided.contains (p))
            continue;
        ages[p] = 0;
        suppressed[p] = 0;
        // Slot 0 stays as it was; activation clears the whole row again.
        std::fill (records[p] + 1, records[p] + harmonicSlots, 0.0f);
    }

    // Decided pitches beyond the lowest six are neither reset above nor activated below; one
    // already active keeps aging.
    const auto listed = decided.lowestNotes (maxListed);

    // A jump from silence is +infinity and counts; 0/0 is NaN, which no
    // comparison takes for a jump.
    const float previousLevel = levelHistory.newest();
    // The previous value is read before this write, so the ratio compares this frame with the
    // last.
    levelHistory.write (level);
    levelJumps.write (level / previousLevel);

    float energies[TemporalTracking::pitchCount] {};
    // Unlisted pitches push 0 into the energy history.
    listed.forEachNote ([&] (int p) { energies[p - firstPitch] = harmonicEnergy (analysis, p); });
    energyHistory.push (energies);

    RisePair risen;
    listed.forEachNote ([&] (int p) {
        // Rise over three frames; the pair stays {-1, -1} when no listed pitch rises by more than
        // -1.
        const float rise = energyHistory.ago (p - firstPitch, 0) - energyHistory.ago (p - firstPitch, 3);
        if (rise > risen.rise)
            risen = { rise, p };
    });
    pushRisePair (risen);

    current = RisePair {};
    for (int h = 0; h < weightedWindow; ++h)
    {
        const auto& pair = pairAgo (h);
        // The weight falls with the square of the age: 1 at h = 0, about 0.94 at h = 4, 0.23 at h
        // = 14; a rise of 2.0 four frames back (1.875) beats 1.8 now.
        const float weighted = pair.rise * std::max (0.0f, 1.0f - (float) (h * h) / 256.0f);
        if (weighted > current.rise)
            current = { weighted, pair.pitch };
    }

    listed.forEachNote ([&] (int p) {
        if (ages[p] == 0)
        {
            // A newly listed pitch starts at age 1 with an empty record; the aging loop below
            // raises it to 2 in this same frame.
            ages[p] = 1;
            suppressed[p] = 0;
            std::fill (std::begin (records[p]), std::end (records[p]), 0.0f);
        }
        // Suppression sticks until the pitch leaves the decided set or is re-attacked.
        if (ages[p] > 0 && riseRatio[p] < fadingRatio)
            suppressed[p] = 1;
    });

    attributeHarmonics (analysis, decided, assigned, profile);

    for (int p = firstPitch; p <= lastPitch; ++p)
    {
        if (ages[p] == 0)
            continue;
        if (ages[p] < 255)
            ++ages[p];
        for (int k = 1; k <= 11; ++k)
        {
            float& r = records[p][k];
            const float v = profile[p][k];
            // Up to age 10 the record keeps the maximum; afterwards it can only fall, by at most 5
            // % a frame: r = 1.0 with v = 0.5 gives 0.95, and v = 1.2 keeps 1.0.
            r = ages[p] > youngestMatureAge ? std::max (profileFallPerFrame * r, std::min (r, v)) : std::max (r, v);
        }
    }

    detectReattack (analysis, threshold);
}

void BassNoteTracker::detectReattack (const SalienceAnalysis& analysis, float threshold) noexcept
{
    const int p = current.pitch;
    const auto& newest = pairAgo (0);
    const auto& previous = pairAgo (1);

    // A candidate needs the weighted best rise to be this frame's own pair, a level jump above 1.5
    // between 3 and 14 frames back, a level above 0.0025 within the last 15 frames and a rise
    // larger than the previous frame's.
    const bool candidate = p >= 1 && p == newest.pitch && maxSince (levelJumps, 3) > jumpRatio
                           && maxSince (levelHistory, 0) > audibleLevel && newest.rise > previous.rise
                           && current.rise == newest.rise;
    // A pick is pushed every frame, 0 for no candidate, so pickAgo keeps one entry per frame.
    pushPick (candidate ? p : 0);

    if (p < 1 || p >= noteTableSize)
        return;
    // The fresh profile must exceed the record by more than a quarter: a record sum of 1.0 passes
    // against a profile sum above 1.25. A NaN on either side stops here.
    if (! (sumOfHarmonics (records[p]) < reattackProfileShare * sumOfHarmonics (profile[p])))
        return;
    // Written as a negated comparison so a NaN salience also stops here.
    if (! (pitchWeight (p) * analysis.salience[p] > threshold))
        return;

    // Any of the last five picks, this frame's included, naming the pitch suffices; the first
    // match ends the search whether or not the harmonic test passes.
    for (int h = 0; h < recentPicks; ++h)
    {
        if (pickAgo (h) != p)
            continue;
        if (isHarmonicCandidate (analysis, p, bassCandidateLimit))
        {
            // Age restarts at 1 and the record takes this frame's profile, after update's aging
            // loop has already run.
            ages[p] = 1;
            suppressed[p] = 0;
            std::copy (profile[p] + 1, profile[p] + harmonicSlots, records[p] + 1);
        }
        return;
    }
}

int BassNoteTracker::pickSingleNote (SalienceAnalysis& analysis, PitchMask candidates,
                                     const std::uint8_t pitchAges[noteTableSize], const float riseRatio[noteTableSize]) noexcept
{
    const auto listed = candidates.lowestNotes (maxListed);

    // A young pitch wins at once only when the frame itself shows it as a note,
    // the test the path search puts to any new note; a pitch that one upstream
    // route let in for a frame would otherwise become a note-on and, a block
    // later, a note-off.
    int young = 0;
    listed.forEachNote ([&] (int p) {
        // The lowest listed young pitch that passes is taken; a pitch activated in this frame's
        // update already has age 2.
        if (young == 0 && pitchAges[p] <= 2 && isPitchSupported (analysis, p, PitchMask(), false))
            young = p;
    });
    if (young != 0)
    {
        holdCount = 0;
        lastPick = young;
        return young;
    }

    float bestValue = -1.0f, secondValue = -1.0f;
    int bestPitch = -1, secondPitch = -1;
    // Best and second by harmonic magnitude sum; the -1 starts let any non-negative sum win.
    listed.forEachNote ([&] (int p) {
        const float v = harmonicMagnitudeSum (analysis, p);
        if (v > bestValue)
        {
            secondValue = bestValue;
            secondPitch = bestPitch;
            bestValue = v;
            bestPitch = p;
        }
        else if (v > secondValue)
        {
            secondValue = v;
            secondPitch = p;
        }
    });

    // The switch needs the second-strongest pitch to be fading (rise ratio below 0.6) and the best
    // above twice its magnitude: 3.0 against 1.2 with a ratio of 0.5 picks the best. A NaN ratio
    // blocks it.
    if (listed.size() >= 2 && secondPitch >= 0 && riseRatio[secondPitch] < 0.6f && bestValue > 2.0f * secondValue)
    {
        lastPick = bestPitch;
        holdCount = 0;
        return bestPitch;
    }

    if (! listed.isEmpty())
    {
        // The previous pick stays while it is a candidate; otherwise the lowest candidate takes
        // over.
        if (! listed.contains (lastPick))
            lastPick = listed.lowest();
        holdCount = 0;
        return lastPick;
    }

    // After a non-empty frame holdCount is 0, so empty frames 1 to 20 return lastPick and the 21st
    // returns 0 and forgets it.
    if (holdCount < holdFrames)
    {
        ++holdCount;
        return lastPick;
    }
    lastPick = 0;
    return 0;
}
} // namespace corvane
