/*
 * Recognises guitar notes frame by frame, one frame per completed hop: the spectrum feeds
 * salience, harmonic sums, rise ratios and onsets, and the look-ahead filter proposes a note set.
 * That set is then narrowed in turn by the tuning's lowest string note, by the notes of the last
 * six outputs when it explains little energy, by hold counters for new notes, and by a
 * spectral-change gate that keeps only already sounding notes when the spectrum has changed too
 * little. A ring of past outputs, the flux envelope, the change reference and the hold counters
 * carry state between frames, so every frame must pass through process in order.
 */
#include "Recognition/GuitarRecognitionProcessor7.h"

#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Player/VorlanFrame.h"
#include "Recognition/HarmonicAttribution.h"
#include "Recognition/NoteBuilder.h"
#include "Recognition/NoteList.h"
#include "Recognition/PitchSalience.h"
#include "Recognition/PitchSetScoring.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr int firstPitch = TemporalTracking::lowestNote;
constexpr int lastPitch = TemporalTracking::highestNote;
constexpr float weakSetRatio = 0.55f;
constexpr int weakSetFrames = 6;
constexpr int gateFrames = 10;
constexpr float fluxDecay = 0.92f;
constexpr float strongOnset = 0.5f;
constexpr int maxNewNotes = 6;
} // namespace

GuitarRecognitionProcessor7::GuitarRecognitionProcessor7 (const Tuning& tuningToUse, int rate)
    : lookAheadFilter (*this, tuningToUse, NonRealTimeFilter::guitarSettings),
      noteLimit (NonRealTimeFilter::guitarSettings.maxNotes),
      tuning (tuningToUse)
{
    tuning.setExtraOffset (0);
    setUpSampleRate (rate);
}

void GuitarRecognitionProcessor7::setUpSampleRate (int rate)
{
    sampleRate = rate;
    const auto setting = resolveSampleRate ((double) rate);
    baseRate = setting.baseRate;
    frontEnd = GuitarSpectrumProcessor::forRate (setting, window, fftSize, hopSize);
}

bool GuitarRecognitionProcessor7::continues (PitchMask mask, PitchMask reference) noexcept
{
    // True only for two single-note masks at most a semitone apart: {40} and {41} continue, {40}
    // and {42} or any two-note mask do not; holds and the change gate let such a continuation
    // through.
    return mask.size() == 1 && reference.size() == 1 && std::abs (mask.lowest() - reference.lowest()) <= 1;
}

int GuitarRecognitionProcessor7::lowestStringNote (const Tuning& tuning) noexcept
{
    // 255 remains when the tuning has no strings; the sum wraps modulo 256, so an open note 250
    // transposed by 10 gives 4.
    int lowest = 255;
    for (int s = 0; s < std::min (tuning.getStringCount(), Tuning::maxStrings); ++s)
        lowest = std::min (lowest, (tuning.getRawOpenNote (s) + tuning.getTranspose()) % 256);
    return lowest;
}

float GuitarRecognitionProcessor7::onsetThreshold (bool soundedRecently) noexcept
{
    // The lower bar applies when any of the last ten outputs held a note.
    return soundedRecently ? 0.0204f : 0.0272f;
}

int GuitarRecognitionProcessor7::onsetHold (float onset) noexcept
{
    // Only onsets of at least 0.5 earn extra frames: 0.5 and 0.6 give 1, 0.7 and above round down
    // to 0.
    return onset >= strongOnset ? (int) std::floor (1.0f / onset + 0.5f) - 1 : 0;
}

PitchMask GuitarRecognitionProcessor7::notesInEach (std::span<const PitchMask> outputs) noexcept
{
    // Starts with all bits set, so an empty span yields every note.
    std::uint64_t common = ~std::uint64_t { 0 };
    for (const auto mask : outputs)
        common &= mask.getBits();
    return PitchMask (common);
}

PitchMask GuitarRecognitionProcessor7::getOutputAgo (int framesAgo) const noexcept
{
    // The double modulo keeps the index non-negative when framesAgo exceeds the cursor; ago 0 is
    // the output written last frame.
    return outputHistory[((outputCursor - framesAgo) % outputHistorySize + outputHistorySize) % outputHistorySize];
}

bool GuitarRecognitionProcessor7::process (const float* samples, int count, int, VorlanFrame& frame)
{
    // Held for the whole frame: a replacement of the front end cannot free it under it.
    const auto end = frontEnd;
    if (sampleRate == 0 || end == nullptr || samples == nullptr || count < 0)
        return false;

    end->elapsedSamples += count;
    // Unlike the single-note recogniser, the gain is applied once, not doubled.
    end->stft.pushSamples (samples, count, inputGain);
    end->hopCounter += count;
    if (end->nextFrame (spectrum) == 0)
        return false;

    const int elapsed = end->elapsedSamples;
    end->elapsedSamples = 0;
    // A frame with no counted samples is dropped rather than given a zero period.
    if (elapsed == 0)
        return false;

    const double binWidth = (double) sampleRate / (double) end->fftSize;
    const auto& history = end->stft.getHistory();
    inputRms = rootMeanSquare (history.data, (int) history.size);
    framePeriodMs = (float) elapsed / ((float) sampleRate / 1000.0f);

    signedRootSpectrum (spectrum, rootSpectrum);
    logCompressedSpectrum (spectrum, logSpectrum);
    spectrum[0] = rootSpectrum[0] = logSpectrum[0] = 0.0f;

    const float threshold = sensitivity.load (std::memory_order_relaxed) * 10.0f;
    analysis.reset();
    const float* sharpened = computeSalience (analysis, guitarKind, spectrum, baseRate, salienceExponent, threshold);
    confidence.store (analysis.candidates.empty() ? 0.0f : analysis.candidates.front().salience / 10.0f,
                      std::memory_order_relaxed);
    // Only the first filteredCandidates accepted candidates reach the filter.
    const std::span<const SalienceCandidate> accepted (analysis.accepted.data(),
                                                       std::min (analysis.accepted.size(), filteredCandidates));

    pushHarmonicSums (analysis, spectrum, sharpened, logSpectrum, rootSpectrum);

    // Plain division: a pitch rising from digital silence has +infinity and one
    // that stays silent NaN, and neither counts as fading.
    std::fill (std::begin (riseRatio), std::end (riseRatio), 0.0f);
    const auto& levels = histories[spectrumHistory];
    for (int p = firstPitch; p <= lastPitch; ++p)
        riseRatio[p] = levels.ago (p - firstPitch, 0) / levels.ago (p - firstPitch, riseLag);

    detectOnsets (analysis, onsets);
    pushHistory (onsetHistory, onsets + firstPitch);
    std::copy (std::begin (onsets), std::end (onsets), analysis.evidence);

    // The flux envelope is written further down, so the filter sees spectral change only up to the
    // previous frame.
    lookAheadFilter.decide (analysis, accepted, riseRatio, noteLimit, recentMax (fluxEnvelope));
    PitchMask decided;
    lookAheadFilter.output (decided, noteAges, profiles);

    decided = notesFrom (decided, lowestStringNote (tuning));

    // A set that explains little of the frame keeps only what has sounded a while.
    if (explainedEnergyRatio (analysis, decided) <= weakSetRatio)
    {
        // This frame's output is not stored yet, so these are the six previous outputs; the
        // filter's hypotheses are narrowed to the same lasting notes.
        PitchMask recent[weakSetFrames];
        for (int i = 0; i < weakSetFrames; ++i)
            recent[i] = getOutputAgo (i);
        const PitchMask lasting = notesInEach (recent);
        decided &= lasting;
        lookAheadFilter.restrictHypotheses (lasting);
    }

    lookAheadFilter.updateHolds (decided, previousRawMask, holdCounters, continues (decided, previousRawMask));

    // New notes are those absent from last frame's raw decision; among the lowest six, an onset of
    // 0.5 or 0.6 adds one frame of hold.
    for (const int n : NoteList::lowestOf (PitchMask (decided.getBits() & ~previousRawMask.getBits()), maxNewNotes))
        if (onsets[n] >= strongOnset)
            holdCounters[n] += onsetHold (onsets[n]);

    const PitchMask newest = getOutputAgo (0);
    PitchMask output = decided;
    // Holds are ignored when the decision continues the last output's single note.
    if (! continues (decided, newest))
        decided.forEachNote ([&] (int n) {
            if (holdCounters[n] > 0)
                output.remove (n);
        });

    const float change = spreadChange (analysis, changeReference, changeSpread);
    std::copy (std::begin (changeSpread), std::end (changeSpread), changeReference);
    // The envelope loses 8 % a frame unless new change exceeds it: a peak of 1.0 reads 0.92, then
    // about 0.85.
    fluxEnvelope.write (std::max (fluxDecay * fluxEnvelope.newest(), change));

    // A new note needs the spectrum to have changed a few frames ago.
    if (! continues (output, newest))
    {
        const float explained = explainedEnergyRatio (analysis, output);
        // Lagged flux 0.01 and explained 0.5 give x = 0.1 × 0.25 = 0.025, which passes 0.0204
        // after recent sound but fails 0.0272 after ten empty outputs; failing keeps only notes
        // the last output held.
        const float x = std::sqrt (laggedMax (fluxEnvelope)) * explained * explained;
        bool soundedRecently = false;
        for (int i = 0; i < gateFrames; ++i)
            soundedRecently = soundedRecently || ! getOutputAgo (i).isEmpty();
        if (! (x > onsetThreshold (soundedRecently)))
            output &= newest;
    }

    const bool changed = output != newest;
    // Harmonics are attributed from decided, while the summary and the builder use output.
    attributeHarmonics (analysis, decided, assigned, attributed);
    frame.summary = VorlanFrame::RecognitionSummary {};
    frame.summary.pitchMask = output.getBits();
    frame.summary.rms = inputRms;
    frame.summary.durationMs = framePeriodMs;
    frame.summary.maskChanged = changed;
    frame.summary.extra1 = fluxEnvelope.newest();
    frame.summary.extra2 = explainedEnergyRatio (analysis, output);

    buildFrameNotes (frame, output, noteAges, binWidth, getPitchBendMode(), getPitchBendRange(), analysis,
                     attributed, 0, sampleRate, *end);

    // Advancing before writing makes this output the one getOutputAgo (0) returns next frame.
    outputCursor = (outputCursor + 1) % outputHistorySize;
    outputHistory[outputCursor] = output;
    previousRawMask = decided;
    // A counter is tested before this decrement, so a counter of 1 set this frame hides its note
    // only in this frame.
    for (int n = firstPitch; n <= lastPitch; ++n)
        holdCounters[n] = std::max (0, holdCounters[n] - 1);
    return true;
}
} // namespace corvane
