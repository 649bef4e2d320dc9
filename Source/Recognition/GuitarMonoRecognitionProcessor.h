#pragma once

#include "Engine/Music/PitchMask.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Recognition/GuitarSpectrumProcessor.h"
#include "Recognition/MonophonicFilter.h"
#include "Recognition/SalienceAnalysis.h"
#include "Recognition/TemporalTracking.h"

#include <atomic>
#include <cstdint>

namespace corvane
{
/** The guitar edition's single-note recogniser: hears a guitar played one note
    at a time and reports, every analysis hop (256 samples at 44.1 and 48 kHz),
    at most one sounding note as the notes of the player's frame.

    It shares the polyphonic recogniser's front end, salience and harmonic sums
    but answers sooner: a 1152-sample window (1253 at 48 kHz) on an 8192-point
    transform, and a steeper sharpening. Its own onset values mark pitches whose
    sharpened sums rose steadily and whose log sums rose most; the monophonic
    filter decides the note, new notes the filter's hold tests doubt stay out,
    and a note that stops while the salience still points at it keeps sounding.

    Its own four histories are numbered 0 spectrum, 1 log, 2 sharpened and 3
    onset values; the histories of its TemporalTracking base stay zero.

    Built on the message thread for a sample rate; every per-frame record is a
    member made here. process runs on the audio thread under the player's lock
    and allocates nothing in steady state. setSensitivity and the pitch-bend
    options are plain stores from the message thread. A rate outside the 44.1
    and 48 kHz families gets no front end and recognises nothing.
*/
class GuitarMonoRecognitionProcessor : public TemporalTracking,
                                       public RecognitionProcessor
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GuitarMonoRecognitionProcessor>;

    static constexpr int noteTableSize = 92;
    static constexpr int bins = GuitarSpectrumProcessor::frameBins;
    static constexpr int window = 1152;
    static constexpr int fftSize = 8192;
    static constexpr int hopSize = 256;
    static constexpr int riseLag = 11;
    static constexpr int salienceExponent = 18;
    static constexpr int guitarKind = 10;
    static constexpr int onsetSpan = 11;

    enum MonoHistory
    {
        spectrumSums = 0,
        logSums = 1,
        sharpenedSums = 2,
        onsetValues = 3
    };

    explicit GuitarMonoRecognitionProcessor (int sampleRate);
    ~GuitarMonoRecognitionProcessor() override = default;

    bool process (const float* samples, int count, int reserved, VorlanFrame& out) override;
    float getPitchLevel (int) override { return 0.0f; }
    float getLevel() override { return 0.0f; }
    void setSensitivity (float value) override { sensitivity.store (value, std::memory_order_relaxed); }
    float getConfidence() override { return confidence.load (std::memory_order_relaxed); }

    /** Takes one block into the front end (times twice the input gain); when a
        hop has completed writes the frame's 1024 bins into spectrum, its Hz per
        bin into binWidth and returns true. Audio thread. */
    bool feed (const float* samples, int count, float* spectrum, double& binWidth) noexcept;

    /** Per-note onset values from the four histories: 0.5 for a steady rise of
        the sharpened sums (three rising steps, over 20 % in all), 0.1 more for
        the three largest products of three rising log-sum steps. */
    static void onsetValuesOf (const TemporalTracking::PitchHistory& logs, const TemporalTracking::PitchHistory& sharpened,
                               float out[noteTableSize]) noexcept;

    /** The onset value a note keeps: the largest of its values over the newest
        11 frames of the onset history, for notes 28..91 of out. */
    static void heldOnsetValues (const TemporalTracking::PitchHistory& onsetHistory, float out[noteTableSize]) noexcept;

    // What tests and tools read.
    float getSensitivity() const noexcept { return sensitivity.load (std::memory_order_relaxed); }
    float getInputGain() const noexcept { return inputGain; }
    int getSampleRate() const noexcept { return sampleRate; }
    int getBaseRate() const noexcept { return baseRate; }
    float getFramePeriodMs() const noexcept { return framePeriodMs; }
    float getInputRms() const noexcept { return inputRms; }
    GuitarSpectrumProcessor* getFrontEnd() const noexcept { return frontEnd.get(); }
    const MonophonicFilter& getFilter() const noexcept { return monoFilter; }
    const SalienceAnalysis& getAnalysis() const noexcept { return analysis; }
    const TemporalTracking::PitchHistory& getMonoHistory (int index) const noexcept { return monoHistories[index]; }
    const std::int32_t* getHoldCounters() const noexcept { return holdCounters; }
    const std::uint8_t* getNoteAges() const noexcept { return noteAges; }
    const float* getOnsets() const noexcept { return onsets; }
    const float* getRiseRatios() const noexcept { return riseRatio; }
    PitchMask getPreviousOutput() const noexcept { return previousOutput; }

private:
    void setUpSampleRate (int rate);

    TemporalTracking::PitchHistory monoHistories[4];
    MonophonicFilter monoFilter;
    PitchMask previousRawMask;
    PitchMask previousOutput;
    std::int32_t holdCounters[noteTableSize] {};
    GuitarSpectrumProcessor::Ptr frontEnd;
    float inputGain = 0.33f;
    std::atomic<float> sensitivity { 0.15f };
    std::atomic<float> confidence { 0.0f };
    float inputRms = 0.0f;
    int sampleRate = 0;
    int baseRate = 0;
    int samplesSinceFrame = 0;
    float framePeriodMs = 5.8f;

    // Per-frame records, made with the recogniser so that a frame allocates nothing.
    SalienceAnalysis analysis;
    float spectrum[bins] {};
    float logSpectrum[bins] {};
    float riseRatio[noteTableSize] {};
    float onsets[noteTableSize] {};
    std::uint8_t noteAges[noteTableSize] {};
    float profiles[noteTableSize][MonophonicFilter::harmonicSlots] {};
    std::int32_t assigned[noteTableSize][MonophonicFilter::harmonicSlots] {};
    float attributed[noteTableSize][MonophonicFilter::harmonicSlots] {};
};
} // namespace corvane
