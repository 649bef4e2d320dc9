/*
 * Updates a frame's note list from the decided set of notes. One pass sorts notes into continuing
 * ones (with a fine pitch), new ones and struck-again ones. This uses either the single-note
 * pitch-bend path or the polyphonic path. It then ends the notes that don't go on and pushes pitch
 * and score history. It sets harmonic frequencies, adds new notes and advances frame counts.
 * Strings are reassigned only when the set changed. Last, it updates harmonic amplitudes from the
 * per-note records. periodSearch refines a pitch by matching the latest samples against themselves
 * at lags around a whole number of periods.
 */
#include "Recognition/NoteBuilder.h"

#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Dsp/STFT.h"
#include "Recognition/GuitarSpectrumProcessor.h"
#include "Recognition/HarmonicAttribution.h"
#include "Recognition/PitchSetScoring.h"
#include "Recognition/SalienceAnalysis.h"
#include "Recognition/StringAssignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane
{
namespace
{
constexpr int comparedSamples = 512;
constexpr int keyCount = 128;
constexpr int firstNote = PitchMask::lowestNote;
constexpr int lastNote = PitchMask::highestNote;
constexpr int recordRows = 92;
constexpr float nearTolerance = 0.04f;
constexpr float anyBandTolerance = 5000.0f;
// Score written to every note's score history when the pitch-bend single-note path does not
// compute one.
constexpr float noScore = -5.0f;
constexpr int restartAgeCap = 10;

int nearest (float x) noexcept { return (int) std::floor (x + 0.5f); }

bool isKey (int pitch) noexcept { return pitch >= 0 && pitch < keyCount; }

/** Whether the recogniser's age of a note says it was struck again. A byte of
    0 is no age at all (the bass tracker's note that left its decided set and is
    only held), so that note goes on instead of starting anew every frame. */
bool isStruckAgain (int noteByte, int frames) noexcept
{
    // For example, at frames = 30 a byte of 4 counts as struck again, but a byte of 12 does not.
    // At frames = 3 a byte of 5 does not either, since the cap is the smaller of frames and 10.
    return noteByte >= 1 && noteByte < std::min (frames, restartAgeCap);
}

/** The builder's per-call sets, keyed by MIDI key. */
struct WorkSets
{
    bool hasContinued[keyCount] {};
    float continued[keyCount] {};
    bool started[keyCount] {};
    bool restarted[keyCount] {};

    // Keys outside 0..127 are ignored, so continues stays false for them.
    void continueWith (int pitch, float finePitch) noexcept
    {
        if (isKey (pitch))
        {
            hasContinued[pitch] = true;
            continued[pitch] = finePitch;
        }
    }
    void start (int pitch) noexcept
    {
        if (isKey (pitch))
            started[pitch] = true;
    }
    bool continues (int pitch) const noexcept { return isKey (pitch) && hasContinued[pitch]; }
};

float finePitch (const SalienceAnalysis& analysis, float x, int offset, float tolerance) noexcept
{
    return finePitchNear (analysis, x, offset, tolerance).pitch;
}

/** Refines a fine pitch through the period of the front end's samples. */
float refinedPitch (GuitarSpectrumProcessor& frontEnd, int sampleRate, float pitch) noexcept
{
    // The expected period in samples: at 44100 Hz, pitch 69 (440 Hz) gives about 100.2.
    const float period = (float) ((double) sampleRate / midiNoteToHz (pitch));
    const float refined = periodSearch (frontEnd.stft, period);
    // periodSearch returns 0 when no lag scored below its start value, and this passes that on as
    // 0.
    return refined > 0.0f ? frequencyToMidiNote ((float) sampleRate / refined) : 0.0f;
}

float explainedOf (const SalienceAnalysis& analysis, float pitch) noexcept
{
    return explainedEnergyRatio (analysis, PitchMask::ofNote (nearest (pitch)));
}

/** Whether a single note's new pitch w has left the pitches it held 2..7 frames ago. */
bool hasMoved (const VorlanFrame::Note& q, float w, float u) noexcept
{
    const auto& history = q.pitchHistory;
    const float k = q.currentPitch();
    // A move is any of these pitches lying more than 1.67 semitones from w. A jump of over 0.8
    // also counts when that older pitch was steady and w stays near the current pitch with the
    // same offset from the nearest semitone. Such a jump counts when it is recent (i ≤ 4), or when
    // the scores since then dipped below 0.8 of the larger of u and the score then.
    for (int i = 2; i <= 7; ++i)
    {
        const float l = history.ago (i);
        const float m = std::abs (l - w);
        if (m > 1.67f)
            return true;
        if (m > 0.8f && std::abs (l - history.ago (i + 1)) < 0.2f && std::abs (w - k) < 0.2f
            && std::abs ((l - (float) nearest (l)) - (w - (float) nearest (w))) < 0.2f
            && (i <= 4 || minOfPrevious (q.scoreHistory, i) / std::max (u, q.scoreHistory.ago (i)) < 0.8f))
            return true;
    }
    return false;
}
} // namespace

float squaredDifference (const float* samples, int count, int lag) noexcept
{
    // Returns 0 when there are too few samples to compare 512 at this lag.
    if (samples == nullptr || lag < 0 || count - comparedSamples - lag < 0)
        return 0.0f;

    float sum = 0.0f;
    for (int j = 0; j < comparedSamples; ++j)
    {
        const float d = samples[count - 1 - j] - samples[count - 1 - j - lag];
        sum += d * d;
    }
    return sum;
}

float periodSearch (STFT& stft, float estimate) noexcept
{
    if (! (estimate > 0.0f) || ! std::isfinite (estimate))
        return estimate;

    const auto& history = stft.getHistory();
    const int n = std::min<int> (stft.getWindowLength(), (int) history.size);
    const float* s = history.data + ((int) history.size - n);

    // a is the number of whole periods that fit in half the window, with a 2% margin. Lags within
    // 2% of a periods are searched. For example, n = 2048 and estimate = 100 give a = 10, b =
    // 1000, c = 20 and lags 980..1020. The best lag divided by 10 is returned.
    const int a = (int) ((double) n * 0.5 / ((double) estimate * 1.02));
    if (a < 1)
        return estimate;

    const int b = nearest ((float) a * estimate);
    const int c = nearest ((float) a * estimate * 0.02f);

    float keptValue = 100000.0f;
    int keptLag = 0;
    for (int lag = b - c; lag <= b + c; ++lag)
    {
        if (lag < 1 || n - comparedSamples - lag < 0)
            continue;
        const float d = squaredDifference (s, n, lag);
        if (d < keptValue)
        {
            keptValue = d;
            keptLag = lag;
        }
    }
    return (float) keptLag / (float) a;
}

float minOfPrevious (const FloatRing<VorlanFrame::historySize>& ring, int n) noexcept
{
    // Minimum over ago(1)..ago(n−1). For n ≤ 1 the result is the largest float.
    float least = std::numeric_limits<float>::max();
    for (int i = 1; i < n; ++i)
        least = std::min (least, ring.ago (i));
    return least;
}

void buildFrameNotes (VorlanFrame& frame, PitchMask mask, const std::uint8_t noteBytes[92], double binWidthHz,
                      int pitchBendMode, int pitchBendRange, const SalienceAnalysis& analysis,
                      const float noteRecords[92][12], int pitchOffset, int sampleRate,
                      GuitarSpectrumProcessor& frontEnd) noexcept
{
    WorkSets sets;
    float u = noScore;
    // Rows outside the record table read as byte 0, which never counts as struck again.
    const auto byte = [noteBytes] (int note) { return note >= 0 && note < recordRows ? (int) noteBytes[note] : 0; };

    // Single-note path, taken only in pitch-bend mode with at most one decided note.
    if (pitchBendMode >= 1 && mask.size() <= 1)
    {
        if (mask.isEmpty())
        {
            // An empty set continues nothing, so every note in the frame ends below.
            u = 0.0f;
        }
        else
        {
            const int v = mask.lowest();
            auto* q = frame.findNearestNote ((float) v);
            if (q == nullptr)
            {
                const float g = finePitch (analysis, (float) v, pitchOffset, anyBandTolerance);
                sets.start (v);
                u = explainedOf (analysis, g > 0.0f ? g : (float) v);
            }
            else
            {
                const float k = q->currentPitch();
                const float h = finePitch (analysis, k, pitchOffset, nearTolerance);
                // The carried pitch is refined only while its fine pitch stays within 4 semitones
                // of v. Otherwise w is 0 and g is used for the score and the continued pitch.
                const float w = std::abs (h - (float) v) > 4.0f ? 0.0f : refinedPitch (frontEnd, sampleRate, h);
                const float g = finePitch (analysis, (float) v, pitchOffset, anyBandTolerance);
                u = explainedOf (analysis, w > 0.0f ? w : g);

                // A restart or a move marks v as started and leaves q not continued, so q ends and
                // a new note takes its place. Otherwise q goes on under its own key, which may
                // differ from v.
                if (isStruckAgain (byte (v), q->frames))
                    sets.start (v);
                else if (hasMoved (*q, w, u))
                    sets.start (v);
                else
                    sets.continueWith (q->pitch, w > 0.0f ? w : g);
            }
        }
    }
    else
    {
        const bool single = frame.notes.size() == 1;
        for (const auto& note : frame.notes)
        {
            if (! mask.contains (note.pitch))
                continue;
            const float fine = finePitch (analysis, (float) note.pitch, pitchOffset, nearTolerance);
            float pitch = fine != 0.0f ? fine : (float) note.pitch;
            // Only a lone note gets the period refinement, since with several notes the period of
            // the samples is not one note's.
            if (single)
            {
                const float refined = refinedPitch (frontEnd, sampleRate, pitch);
                if (refined > 0.0f)
                    pitch = refined;
            }
            sets.continueWith (note.pitch, pitch);
        }
        mask.forEachNote ([&] (int n) {
            if (! sets.continues (n))
                sets.start (n);
        });

        for (const auto& note : frame.notes)
        {
            // With a pitch-bend range, the note is matched to the set by its current rounded pitch
            // rather than its key.
            const int o = pitchBendRange < 1 ? note.pitch : nearest (note.currentPitch());
            if (mask.contains (o) && isStruckAgain (byte (o), note.frames) && isKey (note.pitch))
                sets.restarted[note.pitch] = true;
        }
    }

    // End the notes that do not go on, once per pitch.
    bool changed = false;
    int ending[VorlanFrame::maxNotes] {};
    int endingCount = 0;
    // Pitches are collected once each, so removeNote runs once per pitch even if the frame holds
    // duplicates.
    for (const auto& note : frame.notes)
        if (! sets.continues (note.pitch) && endingCount < VorlanFrame::maxNotes
            && std::find (ending, ending + endingCount, note.pitch) == ending + endingCount)
            ending[endingCount++] = note.pitch;
    for (int i = 0; i < endingCount; ++i)
        changed = frame.removeNote (0, ending[i], nullptr) || changed;

    for (auto& note : frame.notes)
    {
        // After the removals each remaining note continues, so its stored fine pitch is pushed.
        note.pushPitch (sets.continued[note.pitch]);
        note.scoreHistory.write (u);
        const double f0 = strongestBandFrequency (analysis, note.currentPitch() + (float) pitchOffset, (float) binWidthHz);
        for (int k = 1; k <= VorlanFrame::harmonicCount; ++k)
            note.harmonics[(size_t) k - 1].frequency = (double) k * f0;
    }

    for (int n = firstNote; n <= lastNote; ++n)
    {
        if (! sets.started[n] && ! sets.restarted[n])
            continue;
        // A struck-again note is removed first, so addNote creates it afresh with new history.
        if (sets.restarted[n])
            frame.removeNote (1, n, nullptr);
        if (frame.addNote (1, n, 100.0f, false))
        {
            // Offsets the increment below, so a new note ends this call with the frame count
            // addNote gave it.
            frame.notes.back().frames -= 1;
            changed = true;
        }
    }

    for (auto& note : frame.notes)
        note.frames += 1;

    if (changed)
    {
        int pitches[VorlanFrame::maxNotes] {};
        int count = 0;
        for (const auto& note : frame.notes)
            if (count < VorlanFrame::maxNotes)
                pitches[count++] = note.pitch;
        int strings[StringAssignment::stringCount] {};
        StringAssignment::assignStrings (std::span<const int> (pitches, (size_t) count), strings);
        for (auto& note : frame.notes)
            for (int s = 0; s < StringAssignment::stringCount; ++s)
                if (note.pitch == strings[s])
                    note.string = s;
    }

    for (auto& note : frame.notes)
    {
        // The record row uses the note's current rounded pitch in pitch-bend mode and its key
        // otherwise, shifted by pitchOffset.
        const int a = (pitchBendMode != 0 ? nearest (note.currentPitch()) : note.pitch) + pitchOffset;
        if (a < 0 || a >= recordRows)
            continue;
        float sum = 0.0f;
        for (int k = 1; k <= VorlanFrame::harmonicCount; ++k)
        {
            float& r = note.harmonics[(size_t) k - 1].amplitude;
            const float e = noteRecords[a][k];
            // For the first frame the record is taken as is. Frames 2..5 only rise. After that a
            // harmonic can fall by at most 10% a frame and never rise. For example, r = 1 gives
            // 0.9 when e = 0.5 and stays 1 when e = 1.2.
            if (note.frames == 1)
                r = e;
            else if (note.frames <= 5)
                r = std::max (r, e);
            else
                r = std::max (0.9f * r, std::min (r, e));
            sum += r;
        }
        note.amplitudeHistory.write (10.0f * sum);
        note.brightness = note.computeBrightness();
    }
}
} // namespace corvane
