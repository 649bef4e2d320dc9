/*
 * Runs the bass recogniser for one block: feed() pushes samples into a short- and a long-window
 * front end and, once a frame is ready, process() analyses it twice. The first analysis, on the
 * short spectrum cross-faded with the long one, drives the path beam with one proposed pitch; the
 * second, on the long spectrum, drives the look-ahead decision. Their pitches, minus unplayable
 * low ones, go to the note tracker, which reduces them to one note written into the frame.
 * setUpSampleRate builds the front ends and zeroes the histories; process returns false while no
 * front end exists.
 */
#include "Recognition/BassRecognitionProcessor7.h"

#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Player/VorlanFrame.h"
#include "Recognition/HarmonicAttribution.h"
#include "Recognition/NoteBuilder.h"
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
constexpr int lowestOutputPitch = 40;     // analysis pitch of E1
// Pitches from here up to the lowest open string's raw note are removed from the decided set.
constexpr int firstBlockedPitch = 35;
// The path note is kept only when it explains at least half of the frame's energy, as
// explainedEnergyRatio measures.
constexpr float acceptedEnergyRatio = 0.5f;
constexpr int proposalCandidates = 3;
constexpr int evidenceCandidates = 4;
constexpr int lookAheadMaxNotes = 2;
// Per-frame fall of the level envelope when the spectral change is lower.
constexpr float envelopeDecay = 0.92f;

// Same line as the tracker's weight: 0.7 at pitch 40, 1.0 at 87.
float pathWeight (int p) noexcept { return (float) (p - 40) / 47.0f * 0.3f + 0.7f; }

float initialPitchWeight (int index) noexcept
{
    // Below index 40 a flat 0.7; above, the same line capped at 1.0, so index 100 gets 1.0.
    return index < 40 ? 0.7f : std::min (1.0f, (float) (index - 40) / 47.0f * 0.3f + 0.7f);
}
} // namespace

BassRecognitionProcessor7::BassRecognitionProcessor7 (const Tuning& tuningToUse, int rate)
    : lookAhead (*this, NonRealTimeFilter::octaveRaisedTuning (tuningToUse), NonRealTimeFilter::bassSettings),
      tuning (tuningToUse)
{
    TemporalTracking::init();
    beam.init();
    tracker.init();
    tuning.setExtraOffset (0);
    for (int i = 0; i < 128; ++i)
        pitchWeights[i] = initialPitchWeight (i);
    // Runs after the pitch weights are set; it builds the front ends and zeroes the histories.
    setUpSampleRate (rate);
}

void BassRecognitionProcessor7::reset()
{
    // Clears counters and histories again; front ends whose sizes still match are kept with their
    // state.
    setUpSampleRate (sampleRate);
}

void BassRecognitionProcessor7::setPitchWeight (int index, float value) noexcept
{
    if (index >= 0 && index < 128)
        pitchWeights[index] = value;
}

float BassRecognitionProcessor7::getPitchWeight (int index) const noexcept
{
    return index >= 0 && index < 128 ? pitchWeights[index] : 0.0f;
}

void BassRecognitionProcessor7::setUpSampleRate (int rate)
{
    // Stored even when the rate is refused, so reset tries the same rate again.
    sampleRate = rate;
    std::fill (std::begin (steadyRiseCounter), std::end (steadyRiseCounter), 0);
    std::fill (std::begin (onsetPeakCounter), std::end (onsetPeakCounter), 0);
    const float zeros[TemporalTracking::pitchCount] {};
    // Pushing frameCount zero frames into each history overwrites every earlier frame.
    for (int h = logHistory; h <= minimumHistory; ++h)
        for (int i = 0; i < TemporalTracking::frameCount; ++i)
            pushHistory (h, zeros);
    samplesSinceFrame = 0;

    const auto setting = resolveSampleRate ((double) rate);
    if (! setting.accepted())
    {
        // Without front ends feed returns false, so process produces no frame until an accepted
        // rate is set.
        shortFrontEnd = nullptr;
        longFrontEnd = nullptr;
        return;
    }

    baseRate = setting.baseRate;
    const int k = setting.multiplier;
    // k scales FFT size and hop; a 48 kHz base additionally scales the window lengths.
    const double scale = baseRate == 48000 ? (double) k * rate48kWindowScale : (double) k;
    const int shortLength = (int) (scale * shortWindow);
    const int longLength = (int) (scale * longWindow);

    const auto matches = [&] (const GuitarSpectrumProcessor::Ptr& held, int window) {
        return held != nullptr && held->stft.getWindowLength() == window && held->fftSize == k * fftSize && held->hopSize == k * hopSize;
    };
    // A front end is rebuilt only when window, FFT size or hop differ; a match keeps its buffered
    // samples.
    if (! matches (shortFrontEnd, shortLength))
        shortFrontEnd = new GuitarSpectrumProcessor (shortLength, k * fftSize, k * hopSize);
    if (! matches (longFrontEnd, longLength))
        longFrontEnd = new GuitarSpectrumProcessor (longLength, k * fftSize, k * hopSize);
}

void BassRecognitionProcessor7::crossFade (float* x, const float* xb) noexcept
{
    for (int i = 0; i < crossFadeBins; ++i)
    {
        const float t = (float) i / (float) crossFadeBins;
        // Bin 0 takes half the long-window value, the weight moving linearly toward the short
        // window; bins from crossFadeBins on stay short only. At i = crossFadeBins / 2 the bin is
        // 0.25 long + 0.5 short.
        x[i] = 0.5f * xb[i] * (1.0f - t) + t * x[i];
    }
}

bool BassRecognitionProcessor7::feed (const float* samples, int count, float* x, float* xb, double& w, double& wb) noexcept
{
    const auto shortEnd = shortFrontEnd;
    const auto longEnd = longFrontEnd;
    if (shortEnd == nullptr || samples == nullptr || count < 0)
        return false;

    const float gain = 2.0f * inputGain.load (std::memory_order_relaxed);
    // Bin spacing in Hz: a rate of 48000 with an FFT of 4096 gives about 11.7 Hz.
    w = (double) sampleRate / (double) shortEnd->fftSize;
    samplesSinceFrame += count;
    if (longEnd != nullptr)
    {
        wb = (double) sampleRate / (double) longEnd->fftSize;
        longEnd->stft.pushSamples (samples, count, gain);
        longEnd->hopCounter += count;
    }
    shortEnd->stft.pushSamples (samples, count, gain);
    shortEnd->hopCounter += count;

    // No new short frame: the samples stay counted in samplesSinceFrame for the next frame's
    // period.
    if (shortEnd->nextFrame (x) == 0)
        return false;

    if (longEnd != nullptr)
    {
        longEnd->nextFrame (xb);
        crossFade (x, xb);
    }
    else
    {
        // Without a long end the long spectrum and its spacing equal the short ones.
        wb = w;
        std::copy (x, x + bins, xb);
    }

    const auto& history = shortEnd->stft.getHistory();
    inputLevel = rootMeanSquare (history.data, (int) history.size);
    // Time since the previous frame: 1024 samples at 48000 Hz give about 21.3 ms.
    framePeriodMs = (float) samplesSinceFrame / ((float) sampleRate / 1000.0f);
    samplesSinceFrame = 0;
    return true;
}

void BassRecognitionProcessor7::computeDerivedSpectra() noexcept
{
    signedRootSpectrum (spectrum, rootSpectrum);
    logCompressedSpectrum (spectrum, logSpectrum);
    // The DC bin is zeroed after the derived spectra are made, in all four arrays.
    spectrum[0] = longSpectrum[0] = rootSpectrum[0] = logSpectrum[0] = 0.0f;
}

int BassRecognitionProcessor7::proposePitch() noexcept
{
    const int listed = std::min<int> (proposalCandidates, (int) first.candidates.size());
    int proposed = -1;
    float bestSum = 0.0f;
    for (int i = 0; i < listed; ++i)
    {
        const int pitch = first.candidates[(size_t) i].pitch;
        float cleared[attribution::harmonicSlots], profile[attribution::harmonicSlots];
        neighbourCappedProfile (first, pitch, cleared, profile);
        float sum = 0.0f;
        for (int m = 1; m <= 11; ++m)
            sum += profile[m];
        // The first candidate is taken outright, later ones only with a strictly larger sum: sums
        // 0.4, 0.7, 0.7 choose the second. Returns -1 with no candidates.
        if (i == 0 || sum > bestSum)
        {
            proposed = pitch;
            bestSum = sum;
        }
    }
    return proposed;
}

float BassRecognitionProcessor7::envelopePeak (const FloatRing<50>& envelope) noexcept
{
    float peak = 0.0f;
    bool found = false;
    for (int i = 5; i <= 9; ++i)
    {
        const float v = envelope.ago (i);
        // Only strict local maxima 5 to 9 frames back count, reading entries up to 10 back; 0 when
        // there is none.
        if (v > envelope.ago (i - 1) && v > envelope.ago (i + 1) && (! found || v > peak))
        {
            peak = v;
            found = true;
        }
    }
    return peak;
}

PitchMask BassRecognitionProcessor7::unplayableLowPitches (const Tuning& tuning) noexcept
{
    PitchMask blocked;
    // Empty when the lowest open string's raw note is 35 or below.
    for (int p = firstBlockedPitch; p < (int) tuning.getRawOpenNote (0); ++p)
        blocked.add (p);
    return blocked;
}

bool BassRecognitionProcessor7::process (const float* samples, int count, int, VorlanFrame& frame)
{
    // Held for the whole frame: a replacement of the front ends cannot free them under it.
    const auto shortEnd = shortFrontEnd;
    const auto longEnd = longFrontEnd;

    double w = 0.0, wb = 0.0;
    if (! feed (samples, count, spectrum, longSpectrum, w, wb))
        return false;

    const float threshold = sensitivity.load (std::memory_order_relaxed) * 10.0f;
    computeDerivedSpectra();

    const float change = shortEnd->spectralChange();
    const float previousLevel = levelEnvelope.newest();
    // Peak hold with decay: a previous 1.0 and a change of 0.5 give 0.92.
    levelEnvelope.write (std::max (envelopeDecay * previousLevel, change));

    // Each frame's analyses start from a fresh record, as if newly built, so that
    // nothing of the previous frame can leak into this one's measures.
    first.reset();
    computeSalience (first, bassKind, spectrum, baseRate, salienceExponent, threshold);
    // Top candidate's salience over ten, 0 with no candidate.
    confidence.store (first.candidates.empty() ? 0.0f : first.candidates.front().salience / 10.0f, std::memory_order_relaxed);

    pushHarmonicSums (first, spectrum, first.sharpened, logSpectrum, rootSpectrum);

    // Plain division: a pitch rising from digital silence has +infinity and one
    // that stays silent NaN, and neither counts as fading.
    std::fill (std::begin (riseRatio), std::end (riseRatio), 0.0f);
    const auto& levels = histories[spectrumHistory];
    for (int p = firstPitch; p <= lastPitch; ++p)
        riseRatio[p] = levels.ago (p - firstPitch, 0) / levels.ago (p - firstPitch, riseLag);

    // The first analysis judges proposals on their own: every pitch counts as evidenced.
    std::fill (std::begin (first.evidence), std::end (first.evidence), 1.0f);

    std::fill (std::begin (proposal), std::end (proposal), 0.0f);
    // One pitch, or none, is proposed to the beam per frame.
    const int proposed = proposePitch();
    if (proposed >= 0 && proposed < noteTableSize)
        proposal[proposed] = 1.0f;

    beam.advance (first, proposal, riseRatio);
    const auto path = beam.output();
    int y = path.isEmpty() ? -1 : path.lowest();
    // The tests run in this order so salience is never read at -1: an empty path gives y = -1,
    // which fails the first test. Any failure keeps the previous frame's path note.
    if (y < lowestOutputPitch || explainedEnergyRatio (first, path) < acceptedEnergyRatio
        || ! (pathWeight (y) * first.salience[y] > threshold))
        y = previousPathNote;

    second.reset();
    computeSalience (second, bassKind, longSpectrum, baseRate, salienceExponent, threshold);
    const float onset = envelopePeak (levelEnvelope);

    float evidence[noteTableSize] {};
    const int evidenced = std::min<int> (evidenceCandidates, (int) second.candidates.size());
    for (int i = 0; i < evidenced; ++i)
    {
        const int pitch = second.candidates[(size_t) i].pitch;
        if (pitch >= 0 && pitch < noteTableSize)
            evidence[pitch] = 1.0f;
    }
    // Only the long analysis's top four candidates count as evidence for the look-ahead.
    std::copy (std::begin (evidence), std::end (evidence), second.evidence);

    lookAhead.decide (second, second.accepted, riseRatio, lookAheadMaxNotes, onset);
    PitchMask decided;
    lookAhead.output (decided, filterAges, filterProfiles);

    // The path note is added after this removal, so the low-pitch blocking never applies to it.
    decided = PitchMask (decided.getBits() & ~unplayableLowPitches (tuning).getBits());
    // y > 0 also skips a held-over -1.
    if (y > 0)
        decided.add (y);

    tracker.update (levelEnvelope.newest(), first, decided, riseRatio, threshold);

    PitchMask sounding = tracker.activePitches();
    // The tracker's own ages serve as the young-pitch test.
    const int pick = tracker.pickSingleNote (first, sounding, tracker.ages, riseRatio);
    // At most one pitch leaves the tracker for output.
    sounding = pick >= 1 ? PitchMask::ofNote (pick) : PitchMask();

    std::fill (std::begin (noteBytes), std::end (noteBytes), std::uint8_t { 0 });
    // Note bytes carry the tracker ages of notes 16 to 79, read analysisOffset higher in the
    // analysis table.
    for (int n = 16; n <= 79; ++n)
        noteBytes[n] = tracker.ages[n + analysisOffset];
    // Shifting by analysisOffset maps analysis pitches back to played notes.
    const PitchMask output (sounding.getBits() >> analysisOffset);

    // Frequencies use the long spectrum's spacing wb, and the long front end when it exists.
    buildFrameNotes (frame, output, noteBytes, wb, getPitchBendMode(), getPitchBendRange(), second,
                     tracker.records, analysisOffset, sampleRate, longEnd != nullptr ? *longEnd : *shortEnd);

    // One note at a time: the newer one stays.
    if (frame.notes.size() >= 2)
        frame.notes.erase (frame.notes.begin());

    frame.summary = VorlanFrame::RecognitionSummary {};
    frame.summary.pitchMask = output.getBits();
    frame.summary.rms = inputLevel;
    frame.summary.durationMs = framePeriodMs;
    frame.summary.maskChanged = false;

    // Stored last, as the fallback for the next frame's path tests.
    previousPathNote = y;
    return true;
}
} // namespace corvane
