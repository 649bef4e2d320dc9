/*
 * Turns each completed analysis hop of a guitar played one note at a time into the notes of a
 * frame. feed pushes a block into the front end and reports a frame only when a hop completes.
 * process then builds the log spectrum and salience, pushes three harmonic-sum histories, derives
 * rise ratios and held onset values, and lets the monophonic filter decide. Hold counters keep
 * doubtful new notes out and count down by one at the end of each frame. previousOutput,
 * previousRawMask, noteAges and the histories carry state between frames, so every frame must pass
 * through process in order.
 */
#include "Recognition/GuitarMonoRecognitionProcessor.h"

#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Player/VorlanFrame.h"
#include "Recognition/HarmonicAttribution.h"
#include "Recognition/NoteBuilder.h"
#include "Recognition/PitchSalience.h"

#include <algorithm>

namespace corvane
{
namespace
{
// Row k of a pitch history is note firstPitch + k, while the noteTableSize tables are indexed by
// the note itself.
constexpr int firstPitch = TemporalTracking::lowestNote;
constexpr int lastPitch = TemporalTracking::highestNote;
constexpr int pitchCount = TemporalTracking::pitchCount;
constexpr int risingLeaders = 3;
constexpr float steadyRiseValue = 0.5f;
constexpr float leadingRiseValue = 0.1f;
constexpr float steadyRiseOverall = 1.2f;
} // namespace

GuitarMonoRecognitionProcessor::GuitarMonoRecognitionProcessor (int rate)
{
    setUpSampleRate (rate);
}

void GuitarMonoRecognitionProcessor::setUpSampleRate (int rate)
{
    sampleRate = rate;
    // Only the three sum histories and the hold counters are cleared here; a rate with no setting
    // leaves frontEnd null, and feed then reports nothing.
    for (int h = spectrumSums; h <= sharpenedSums; ++h)
        monoHistories[h] = TemporalTracking::PitchHistory {};
    std::fill (std::begin (holdCounters), std::end (holdCounters), 0);
    samplesSinceFrame = 0;

    const auto setting = resolveSampleRate ((double) rate);
    baseRate = setting.baseRate;
    frontEnd = GuitarSpectrumProcessor::forRate (setting, window, fftSize, hopSize);
}

bool GuitarMonoRecognitionProcessor::feed (const float* samples, int count, float* out, double& binWidth) noexcept
{
    const auto end = frontEnd;
    if (end == nullptr || samples == nullptr || count < 0)
        return false;

    // binWidth is written even when no frame completes; at 44100 Hz on an 8192-point transform it
    // is about 5.38 Hz.
    binWidth = (double) sampleRate / (double) end->fftSize;
    samplesSinceFrame += count;
    // The gain is applied doubled, 0.66 with the default 0.33.
    end->stft.pushSamples (samples, count, 2.0f * inputGain);
    end->hopCounter += count;
    if (end->nextFrame (out) == 0)
        return false;

    const auto& history = end->stft.getHistory();
    inputRms = rootMeanSquare (history.data, (int) history.size);
    // samplesSinceFrame spans every block since the last frame, so one 256-sample hop at 44100 Hz
    // gives 256 / 44.1, about 5.8 ms.
    framePeriodMs = (float) samplesSinceFrame / ((float) sampleRate / 1000.0f);
    samplesSinceFrame = 0;
    return true;
}

void GuitarMonoRecognitionProcessor::onsetValuesOf (const TemporalTracking::PitchHistory& logs,
                                                    const TemporalTracking::PitchHistory& sharpened,
                                                    float out[noteTableSize]) noexcept
{
    std::fill (out, out + noteTableSize, 0.0f);

    // The three pitches whose log sums rose most over three rising steps
    // (equal products: the lower pitch first).
    int leaders[risingLeaders] { -1, -1, -1 };
    float leading[risingLeaders] {};
    // leaders stays sorted by falling product; a filled slot is displaced only by a strictly
    // larger product, so of equal products the pitch seen first ranks higher, and the last leader
    // falls off the end.
    for (int k = 0; k < pitchCount; ++k)
    {
        const float d0 = logs.ago (k, 0) - logs.ago (k, 1);
        const float d1 = logs.ago (k, 1) - logs.ago (k, 2);
        const float d2 = logs.ago (k, 2) - logs.ago (k, 3);
        if (! (d0 > 0.0f && d1 > 0.0f && d2 > 0.0f))
            continue;

        const float product = d0 * d1 * d2;
        for (int i = 0; i < risingLeaders; ++i)
        {
            if (leaders[i] >= 0 && ! (product > leading[i]))
                continue;
            for (int j = risingLeaders - 1; j > i; --j)
            {
                leaders[j] = leaders[j - 1];
                leading[j] = leading[j - 1];
            }
            leaders[i] = k;
            leading[i] = product;
            break;
        }
    }

    for (int k = 0; k < pitchCount; ++k)
    {
        const float s0 = sharpened.ago (k, 0), s1 = sharpened.ago (k, 1), s2 = sharpened.ago (k, 2), s3 = sharpened.ago (k, 3);
        // Each step ratio must exceed 1 and the overall one 1.2: sums 1.0, 1.1, 1.2, 1.3 from
        // oldest to newest give 1.3 overall and earn 0.5. A zero denominator gives infinity or
        // NaN, and NaN fails every test.
        if (s0 / s1 > 1.0f && s1 / s2 > 1.0f && s2 / s3 > 1.0f && s0 / s3 > steadyRiseOverall)
            out[firstPitch + k] += steadyRiseValue;
    }
    for (const int k : leaders)
        if (k >= 0)
            out[firstPitch + k] += leadingRiseValue;
}

void GuitarMonoRecognitionProcessor::heldOnsetValues (const TemporalTracking::PitchHistory& onsetHistory,
                                                      float out[noteTableSize]) noexcept
{
    // n = 0 is the frame just pushed, so each note keeps the largest of its current value and its
    // ten before.
    for (int p = firstPitch; p <= lastPitch; ++p)
        for (int n = 0; n < onsetSpan; ++n)
            out[p] = std::max (out[p], onsetHistory.ago (p - firstPitch, n));
}

bool GuitarMonoRecognitionProcessor::process (const float* samples, int count, int, VorlanFrame& frame)
{
    // Held for the whole frame: a replacement of the front end cannot free it under it.
    const auto end = frontEnd;
    double binWidth = 0.0;
    if (! feed (samples, count, spectrum, binWidth))
        return false;

    logCompressedSpectrum (spectrum, logSpectrum);
    // Bin 0 is zeroed in both spectra after the log is taken, so no DC reaches the salience or any
    // sum.
    spectrum[0] = logSpectrum[0] = 0.0f;

    // With the default sensitivity 0.15 the salience threshold is 1.5; confidence is the top
    // candidate's salience divided by 10.
    const float threshold = sensitivity.load (std::memory_order_relaxed) * 10.0f;
    analysis.reset();
    const float* sharpened = computeSalience (analysis, guitarKind, spectrum, baseRate, salienceExponent, threshold);
    confidence.store (analysis.candidates.empty() ? 0.0f : analysis.candidates.front().salience / 10.0f,
                      std::memory_order_relaxed);

    float sums[pitchCount];
    sumAtHarmonics (analysis, spectrum, sums);
    monoHistories[spectrumSums].push (sums);
    sumAtHarmonics (analysis, logSpectrum, sums);
    monoHistories[logSums].push (sums);
    sumAtHarmonics (analysis, sharpened, sums);
    monoHistories[sharpenedSums].push (sums);

    // Plain division: a pitch rising from digital silence has +infinity and one
    // that stays silent NaN, and neither counts as fading.
    std::fill (std::begin (riseRatio), std::end (riseRatio), 0.0f);
    const auto& levels = monoHistories[spectrumSums];
    for (int p = firstPitch; p <= lastPitch; ++p)
        riseRatio[p] = levels.ago (p - firstPitch, 0) / levels.ago (p - firstPitch, riseLag);

    // An onset keeps its value for the next ten frames.
    onsetValuesOf (monoHistories[logSums], monoHistories[sharpenedSums], onsets);
    // The history is indexed from firstPitch, matching the p - firstPitch rows heldOnsetValues
    // reads.
    monoHistories[onsetValues].push (onsets + firstPitch);
    heldOnsetValues (monoHistories[onsetValues], onsets);
    std::copy (std::begin (onsets), std::end (onsets), analysis.evidence);

    const bool weak = analysis.candidates.empty() || threshold > analysis.candidates.front().salience;

    // The age the fallback continues is the one the builder got last frame.
    const int heldNote = previousOutput.lowest();
    const int heldAge = heldNote >= 0 ? noteAges[heldNote] : 0;

    monoFilter.decide (analysis, analysis.candidates, onsets, riseRatio, weak);
    PitchMask decided;
    monoFilter.bestHypothesis (decided, noteAges, profiles);
    // updateHolds compares with last frame's raw decision, not its output, so a note hidden by its
    // hold still counts as decided.
    monoFilter.updateHolds (decided, previousRawMask, holdCounters);

    PitchMask output = decided;
    // A note with a positive hold counter stays out of this frame's output.
    decided.forEachNote ([&] (int n) {
        if (holdCounters[n] > 0)
            output.remove (n);
    });
    const bool changed = output != previousOutput;

    // A note that stops while the salience still points at it keeps sounding.
    if (output.isEmpty() && analysis.referencePitch >= firstPitch && previousOutput.contains (analysis.referencePitch))
    {
        output = previousOutput;
        // heldNote is valid here because previousOutput contains the reference pitch and is not
        // empty; the age is capped at 255 to fit its byte.
        noteAges[heldNote] = (std::uint8_t) std::min (heldAge + 1, 255);
    }

    attributeHarmonics (analysis, output, assigned, attributed);
    buildFrameNotes (frame, output, noteAges, binWidth, getPitchBendMode(), getPitchBendRange(), analysis,
                     attributed, 0, sampleRate, *end);

    frame.summary = VorlanFrame::RecognitionSummary {};
    frame.summary.pitchMask = output.getBits();
    frame.summary.rms = inputRms;
    frame.summary.durationMs = framePeriodMs;
    frame.summary.maskChanged = changed;

    // previousRawMask keeps the filter's decision before holds and the fallback.
    previousOutput = output;
    previousRawMask = decided;
    for (int n = firstPitch; n <= lastPitch; ++n)
        holdCounters[n] = std::max (0, holdCounters[n] - 1);
    return true;
}
} // namespace corvane
