#pragma once

#include "Engine/Dsp/FloatRing.h"
#include "Recognition/BassHypothesisBeam.h"
#include "Recognition/BassNoteTracker.h"
#include "Recognition/GuitarSpectrumProcessor.h"
#include "Recognition/NonRealTimeFilter.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Recognition/SalienceAnalysis.h"
#include "Recognition/TemporalTracking.h"
#include "Engine/Music/Tuning.h"

#include <atomic>
#include <cstdint>

namespace corvane
{
/** The bass edition's recogniser: hears a bass guitar on the mono input and
    reports, every analysis hop (256 samples at 44.1 and 48 kHz), the one note
    that sounds, as the notes of the player's frame.

    It analyses one octave up: its spectra come from a 16384-point transform
    read on the 8192-point salience grid, so a played note n appears at
    analysis pitch n + 12, and the low strings' fundamentals get twice the
    resolution. Two front ends with windows of 2304 and 4096 samples (2507 and
    4458 at 48 kHz) are cross-faded below bin 150, where only the long window
    separates the low notes. Per frame: salience of the short-window spectrum,
    a single-note path search proposing the note with the strongest
    neighbour-capped harmonics, the look-ahead filter on the long-window
    spectrum, a note tracker that detects fading and re-attacks, a pick of one
    note, and the note builder. Output notes are analysis pitch - 12; nothing
    below E1 (28) is reported.

    The path note is sticky: a note ends when the tracker sees its level fall
    below 0.4 of its value 11 frames earlier, and then after a 20-frame hold.

    Built on the message thread (or the device-start thread) for a tuning and
    a sample rate; all per-frame memory is allocated here. process runs on the
    audio thread under the player's lock and allocates nothing in steady
    state. setSensitivity and the pitch-bend options are plain stores from the
    message thread. A rate outside the 44.1 and 48 kHz families (and their
    doubles and quadruples) gets no front ends and recognises nothing.
*/
class BassRecognitionProcessor7 : public TemporalTracking,
                                  public RecognitionProcessor
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BassRecognitionProcessor7>;

    static constexpr int noteTableSize = 92;
    static constexpr int bins = GuitarSpectrumProcessor::frameBins;
    static constexpr int analysisOffset = 12;
    static constexpr int shortWindow = 2304;
    static constexpr int longWindow = 4096;
    static constexpr int fftSize = 16384;
    static constexpr int hopSize = 256;
    static constexpr int crossFadeBins = 150;
    static constexpr int riseLag = 11;
    static constexpr int salienceExponent = 10;
    static constexpr int bassKind = 20;

    BassRecognitionProcessor7 (const Tuning& tuning, int sampleRate);
    ~BassRecognitionProcessor7() override = default;

    bool process (const float* samples, int count, int reserved, VorlanFrame& out) override;
    float getPitchLevel (int) override { return 0.0f; }
    float getLevel() override { return 0.0f; }
    void setSensitivity (float value) override { sensitivity.store (value, std::memory_order_relaxed); }
    float getConfidence() override { return confidence.load (std::memory_order_relaxed); }

    /** Takes one block into both front ends (times twice the input gain); when a
        hop has completed, writes the cross-faded spectrum into spectrum, the
        long-window one into longSpectrum (1024 bins each), their Hz per bin,
        and returns true. Audio thread. */
    bool feed (const float* samples, int count, float* spectrum, float* longSpectrum, double& binWidth, double& longBinWidth) noexcept;

    /** A per-pitch weight table (128 entries) kept for callers that tune it;
        recognition does not read it. */
    void setPitchWeight (int index, float value) noexcept;
    float getPitchWeight (int index) const noexcept;

    /** Gain applied (twice) to the input before analysis; 0.33 by default. */
    void setInputGain (float gain) noexcept { inputGain.store (gain, std::memory_order_relaxed); }

    /** Runs the sample-rate set-up again (histories of the per-pitch sums
        cleared, front ends kept when their sizes stay). Not on the audio thread. */
    void reset();

    void setOptionByte (int value) noexcept { optionByte = (std::uint8_t) (value & 0xff); }

    // What tests and tools read.
    float getSensitivity() const noexcept { return sensitivity.load (std::memory_order_relaxed); }
    float getInputGain() const noexcept { return inputGain.load (std::memory_order_relaxed); }
    int getSampleRate() const noexcept { return sampleRate; }
    int getBaseRate() const noexcept { return baseRate; }
    float getFramePeriodMs() const noexcept { return framePeriodMs; }
    float getInputLevel() const noexcept { return inputLevel; }
    int getPreviousPathNote() const noexcept { return previousPathNote; }
    const Tuning& getTuning() const noexcept { return tuning; }
    const BassHypothesisBeam& getBeam() const noexcept { return beam; }
    const BassNoteTracker& getTracker() const noexcept { return tracker; }
    const NonRealTimeFilter& getLookAheadFilter() const noexcept { return lookAhead; }
    GuitarSpectrumProcessor* getShortFrontEnd() const noexcept { return shortFrontEnd.get(); }
    GuitarSpectrumProcessor* getLongFrontEnd() const noexcept { return longFrontEnd.get(); }
    const FloatRing<50>& getLevelEnvelope() const noexcept { return levelEnvelope; }
    const SalienceAnalysis& getFirstAnalysis() const noexcept { return first; }
    const SalienceAnalysis& getSecondAnalysis() const noexcept { return second; }
    const float* getRiseRatios() const noexcept { return riseRatio; }

    /** The analysis pitches 35 up to one below the tuning's first raw open
        note, which cannot be played on it. */
    static PitchMask unplayableLowPitches (const Tuning& tuning) noexcept;

    /** The largest of the envelope entries 5..9 frames back that stands above
        both neighbours; 0 when none does. */
    static float envelopePeak (const FloatRing<50>& envelope) noexcept;

    /** Cross-fade of the lowest bins: below bin 150 the long-window spectrum
        (at half weight) gives way linearly to the short one. */
    static void crossFade (float* spectrum, const float* longSpectrum) noexcept;

private:
    void setUpSampleRate (int rate);
    void computeDerivedSpectra() noexcept;
    int proposePitch() noexcept;

    BassHypothesisBeam beam;
    NonRealTimeFilter lookAhead;
    BassNoteTracker tracker;
    int previousPathNote = 0;
    FloatRing<50> levelEnvelope;
    int sampleRate = 0;
    int baseRate = 44100;
    GuitarSpectrumProcessor::Ptr shortFrontEnd;
    GuitarSpectrumProcessor::Ptr longFrontEnd;
    std::atomic<float> inputGain { 0.33f };
    std::atomic<float> sensitivity { 0.15f };
    std::atomic<float> confidence { 0.0f };
    float inputLevel = 0.0f;
    int samplesSinceFrame = 0;
    float framePeriodMs = 5.8f;
    Tuning tuning;
    float pitchWeights[128] {};
    std::uint8_t optionByte = 1;

    // Per-frame work, allocated with the recogniser.
    float spectrum[bins] {};
    float longSpectrum[bins] {};
    float rootSpectrum[bins] {};
    float logSpectrum[bins] {};
    float riseRatio[noteTableSize] {};
    float proposal[noteTableSize] {};
    std::uint8_t filterAges[noteTableSize] {};
    float filterProfiles[noteTableSize][NonRealTimeFilter::harmonicSlots] {};
    std::uint8_t noteBytes[noteTableSize] {};
    SalienceAnalysis first;
    SalienceAnalysis second;
};
} // namespace corvane
