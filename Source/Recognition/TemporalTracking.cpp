/*
 * Tracks per-note harmonic sums over recent frames to find note onsets. Each frame,
 * pushHarmonicSums adds one column to each of five ring histories: sums from the plain, sharpened,
 * log and root spectra, plus root minima over neighbouring harmonics. onsetStrength, risesAt and
 * risesSteadily compare a note's newest values with older ones. detectOnsets runs after that
 * frame's push. It ranks rising notes and arms two per-note countdowns, one for steady rises and
 * one for strengths that stand out from their neighbours. It then scores candidates whose
 * countdowns are both live and which appear in the analysis' accepted list.
 */
#include "Recognition/TemporalTracking.h"

#include "Recognition/SalienceAnalysis.h"

#include <algorithm>
#include <limits>

namespace corvane
{
void TemporalTracking::PitchHistory::push (const float newest[pitchCount]) noexcept
{
    // The cursor moves before the write, so after a push it indexes the newest column; once
    // frameCount frames have passed, each push overwrites the oldest column.
    cursor = (cursor + 1) % frameCount;
    for (int k = 0; k < pitchCount; ++k)
        values[k][cursor] = newest[k];
}

void TemporalTracking::init() noexcept
{
    // Each history is restored to its default state, which covers its values and its cursor
    // together.
    for (auto& history : histories)
        history = PitchHistory {};
    onsets.clear();
}

void TemporalTracking::pushHistory (int history, const float values[pitchCount]) noexcept
{
    // History indices outside the range are ignored.
    if (history >= 0 && history < historyCount)
        histories[history].push (values);
}

float TemporalTracking::onsetStrength (int note) const noexcept
{
    if (! isTrackedNote (note))
        return 0.0f;

    const int k = note - lowestNote;
    const auto& root = histories[rootHistory];
    // A note whose root-spectrum sum fell over the last three frames gets no strength, whatever
    // its sharpened sum did.
    if (root.ago (k, 0) - root.ago (k, 3) < 0.0f)
        return 0.0f;

    const auto& sharpened = histories[sharpenedHistory];
    // The strength is the sharpened sum's rise over three frames, clamped at 0; e.g. 5 now and 2
    // three frames ago give 3.
    const float rise = sharpened.ago (k, 0) - sharpened.ago (k, 3);
    return rise < 0.0f ? 0.0f : rise;
}

bool TemporalTracking::risesAt (int note, int lag) const noexcept
{
    // lag + 3 must still lie inside the ring, so the oldest frame compared exists.
    if (! isTrackedNote (note) || lag < 0 || lag + 3 >= frameCount)
        return false;

    const int k = note - lowestNote;

    // c, e, f, d are the frames lag .. lag + 3 ago, newest first.
    const auto& root = histories[rootHistory];
    const float c = root.ago (k, lag), e = root.ago (k, lag + 1);
    const float f = root.ago (k, lag + 2), d = root.ago (k, lag + 3);
    // Root sums must grow more than 1% at each step and more than 10% over the three steps. e.g.
    // 1, 1.02, 1.04, 1.12 from oldest to newest passes, while ending at 1.1 fails the overall 10%.
    if (! (c / d > 1.1f && c / e > 1.01f && e / f > 1.01f && f / d > 1.01f))
        return false;

    const auto& log = histories[logHistory];
    const float lc = log.ago (k, lag), le = log.ago (k, lag + 1);
    const float lf = log.ago (k, lag + 2), ld = log.ago (k, lag + 3);
    return lc / le > 1.01f && le / lf > 1.01f && lf / ld > 1.01f;
}

bool TemporalTracking::hasRecentRise (int note) const noexcept
{
    // Checks rises ending up to 13 frames back; risesAt rejects any lag that the ring cannot hold.
    for (int lag = 0; lag <= 13; ++lag)
        if (risesAt (note, lag))
            return true;
    return false;
}

bool TemporalTracking::risesSteadily (int note) const noexcept
{
    if (! isTrackedNote (note))
        return false;

    const int k = note - lowestNote;
    auto risingSteps = [k] (const PitchHistory& history)
    {
        int rising = 0;
        // Counts which of the newest four steps grew by more than 5%. Two such steps are needed in
        // both the root and the log histories.
        for (int n = 0; n < 4; ++n)
            if (history.ago (k, n) / history.ago (k, n + 1) > 1.05f)
                ++rising;
        return rising;
    };

    return risingSteps (histories[rootHistory]) >= 2 && risingSteps (histories[logHistory]) >= 2;
}

void TemporalTracking::detectOnsets (const SalienceAnalysis& analysis, float out[noteTableSize]) noexcept
{
    for (int n = lowestNote; n <= highestNote; ++n)
    {
        // Both countdowns tick down once per call before new marks are set, so each mark stays
        // live for a bounded number of later frames.
        if (steadyRiseCounter[n] > 0)
            --steadyRiseCounter[n];
        if (onsetPeakCounter[n] > 0)
            --onsetPeakCounter[n];
    }

    // Indexed by note; the neighbours compared reach 19 semitones either side of the
    // tracked range and read 0 there.
    constexpr int reach = 19;
    float strength[highestNote + reach + 1] {};
    std::fill (out, out + noteTableSize, 0.0f);
    onsets.clear();

    for (int n = lowestNote; n <= highestNote; ++n)
    {
        // A note whose first harmonic has no bin gets no onset entry and keeps strength 0.
        if (analysis.harmonicBin[n][1] == 0)
            continue;

        const float s = onsetStrength (n);
        if (s > 0.0f)
        {
            strength[n] = s;
            onsets.items[onsets.count++] = { s, n };
        }
    }

    // Entries were appended in ascending note order, so breaking ties by note keeps
    // equal strengths in their original order without a stable sort's buffer.
    std::sort (onsets.items, onsets.items + onsets.count, [] (const Onset& a, const Onset& b)
               { return a.strength > b.strength || (a.strength == b.strength && a.note < b.note); });

    auto noteAbove = [] (int n, int& highest, int& second)
    {
        if (n > highest)
        {
            second = highest;
            highest = n;
        }
        else if (n > second)
        {
            second = n;
        }
    };

    int highest = 0, second = 0;
    for (const auto& [s, n] : onsets)
    {
        if (risesSteadily (n))
            steadyRiseCounter[n] = counterStart;

        // The onsets arrive strongest first, so n > second lets at most one stronger onset lie
        // above n. The note must also beat its octave and octave-plus-fifth above outright and its
        // semitone neighbours. The notes below are beaten with some allowance; e.g. s = 3 against
        // strength[n - 12] = 4 passes that test, since 1.334 * 3 = 4.002.
        const bool standsOut = n > second
                               && s > strength[n + 12] && s > strength[n + 19]
                               && 1.334f * s > strength[n - 12] && 2.0f * s > strength[n - 19]
                               && 1.334f * s > strength[n - 19] / 3.0f + 0.5f * strength[n - 12]
                               && s > strength[n - 1] && s > strength[n + 1];
        if (standsOut)
            onsetPeakCounter[n] = counterStart;

        // Records n among the highest and second-highest notes seen so far in this pass.
        noteAbove (n, highest, second);
    }

    auto isAccepted = [&analysis] (int n)
    {
        return std::any_of (analysis.accepted.begin(), analysis.accepted.end(),
                            [n] (const SalienceCandidate& c) { return c.pitch == n; });
    };

    // Both trackers are reset, so the second pass ranks notes in the analysis' candidate order
    // rather than the onset order.
    highest = 0;
    second = 0;
    for (const auto& candidate : analysis.candidates)
    {
        const int n = candidate.pitch;
        if (isTrackedNote (n) && steadyRiseCounter[n] > 0 && onsetPeakCounter[n] > 0 && isAccepted (n))
            out[n] = n > highest ? 0.75f : (n > second ? 0.5f : 0.25f);

        noteAbove (n, highest, second);
    }
}

namespace
{
// Bin 0 counts as no bin, matching the zero that a reset leaves in harmonicBin.
bool isBin (int b) noexcept { return b >= 1 && b < SalienceAnalysis::numBins; }
} // namespace

void sumAtHarmonics (const SalienceAnalysis& analysis, const float* values, float out[TemporalTracking::pitchCount]) noexcept
{
    for (int p = TemporalTracking::lowestNote; p <= TemporalTracking::highestNote; ++p)
    {
        float sum = 0.0f;
        // Unlike harmonicMagnitudeSum, this loop reads every column of the row, including column
        // 0.
        for (const int b : analysis.harmonicBin[p])
            if (isBin (b))
                sum += values[b];
        out[p - TemporalTracking::lowestNote] = sum;
    }
}

void sumOfNeighbourMinima (const SalienceAnalysis& analysis, const float* roots, float out[TemporalTracking::pitchCount]) noexcept
{
    for (int p = TemporalTracking::lowestNote; p <= TemporalTracking::highestNote; ++p)
    {
        const auto* row = analysis.harmonicBin[p];
        float sum = 0.0f;
        // For each interior harmonic slot, adds the smallest root value among it and its two
        // neighbours, so an isolated high bin adds little; e.g. 1, 5, 2 contributes 1.
        for (int l = 1; l + 1 < SalienceAnalysis::numHarmonics; ++l)
            if (isBin (row[l - 1]) && isBin (row[l]) && isBin (row[l + 1]))
                sum += std::min ({ roots[row[l - 1]], roots[row[l]], roots[row[l + 1]] });
        out[p - TemporalTracking::lowestNote] = sum;
    }
}

void TemporalTracking::pushHarmonicSums (const SalienceAnalysis& analysis, const float* spectrum, const float* sharpened,
                                         const float* logs, const float* roots) noexcept
{
    // One scratch row is reused: push copies each sum into its ring before the next call
    // overwrites the row.
    float sums[pitchCount];
    sumAtHarmonics (analysis, spectrum, sums);
    pushHistory (spectrumHistory, sums);
    sumAtHarmonics (analysis, sharpened, sums);
    pushHistory (sharpenedHistory, sums);
    sumAtHarmonics (analysis, logs, sums);
    pushHistory (logHistory, sums);
    sumAtHarmonics (analysis, roots, sums);
    pushHistory (rootHistory, sums);
    sumOfNeighbourMinima (analysis, roots, sums);
    pushHistory (minimumHistory, sums);
}

float recentMax (const FloatRing<50>& ring) noexcept
{
    // The largest of ago(0) through ago(9).
    float result = std::numeric_limits<float>::lowest();
    for (int n = 0; n < 10; ++n)
        result = std::max (result, ring.ago (n));
    return result;
}

float laggedMax (const FloatRing<50>& ring) noexcept
{
    // Skips ago(0) to ago(2), so only the values three to nine steps back count.
    float result = ring.ago (3);
    for (int n = 4; n < 10; ++n)
        result = std::max (result, ring.ago (n));
    return result;
}
} // namespace corvane
