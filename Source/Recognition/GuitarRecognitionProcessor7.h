#pragma once

#include "Engine/Dsp/FloatRing.h"
#include "Engine/Music/PitchMask.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Recognition/GuitarSpectrumProcessor.h"
#include "Recognition/NonRealTimeFilter.h"
#include "Recognition/SalienceAnalysis.h"
#include "Recognition/TemporalTracking.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace corvane
{
/** The guitar edition's polyphonic recogniser: hears a guitar on the mono
    input and reports, every analysis hop (256 samples at 44.1 and 48 kHz),
    the notes of MIDI 28..91 that sound, as the notes of the player's frame.

    One front end (a 2048-sample window, 2229 at 48 kHz, on an 8192-point
    transform) feeds the salience of each frame; the look-ahead filter decides
    the sounding set from its paths of hypotheses, with at most six notes. The
    recogniser then removes notes below the lowest string, cuts a set that
    explains little of the frame down to notes that have sounded for six
    frames, holds back new notes that look doubtful (hold counters raised by
    the filter's hold tests and by strong onsets) and lets a new note start
    only when the spectrum changed enough a few frames earlier (the onset
    gate). The note builder turns the result into note records.

    Built on the message thread (or the device-start thread) for a tuning and
    a sample rate; every per-frame record is a member made here. process runs
    on the audio thread under the player's lock and allocates nothing in
    steady state. setSensitivity and the pitch-bend options are plain stores
    from the message thread. A rate outside the 44.1 and 48 kHz families (and
    their doubles and quadruples) gets no front end and recognises nothing.
*/
class GuitarRecognitionProcessor7 : public TemporalTracking,
                                    public RecognitionProcessor
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GuitarRecognitionProcessor7>;

    static constexpr int noteTableSize = 92;
    static constexpr int bins = GuitarSpectrumProcessor::frameBins;
    static constexpr int window = 2048;
    static constexpr int fftSize = 8192;
    static constexpr int hopSize = 256;
    static constexpr int riseLag = 11;
    static constexpr int salienceExponent = 8;
    static constexpr int guitarKind = 10;
    static constexpr float inputGain = 0.33f;
    static constexpr int outputHistorySize = 20;
    static constexpr std::size_t filteredCandidates = 8;

    GuitarRecognitionProcessor7 (const Tuning& tuning, int sampleRate);
    ~GuitarRecognitionProcessor7() override = default;

    bool process (const float* samples, int count, int reserved, VorlanFrame& out) override;
    float getPitchLevel (int) override { return 0.5f; }
    float getLevel() override { return 0.5f; }
    void setSensitivity (float value) override { sensitivity.store (value, std::memory_order_relaxed); }
    float getConfidence() override { return confidence.load (std::memory_order_relaxed); }

    /** Whether mask continues reference: both hold one note, equal or a
        semitone apart (a held or sliding single note). */
    static bool continues (PitchMask mask, PitchMask reference) noexcept;

    /** The lowest sounding open string: min over the strings of (open note +
        transpose) modulo 256; 255 for a tuning without strings. */
    static int lowestStringNote (const Tuning& tuning) noexcept;

    // What tests and tools read.
    float getSensitivity() const noexcept { return sensitivity.load (std::memory_order_relaxed); }
    int getSampleRate() const noexcept { return sampleRate; }
    int getBaseRate() const noexcept { return baseRate; }
    int getNoteLimit() const noexcept { return noteLimit; }
    float getFramePeriodMs() const noexcept { return framePeriodMs; }
    float getInputRms() const noexcept { return inputRms; }
    const Tuning& getTuning() const noexcept { return tuning; }
    GuitarSpectrumProcessor* getFrontEnd() const noexcept { return frontEnd.get(); }
    const NonRealTimeFilter& getLookAheadFilter() const noexcept { return lookAheadFilter; }
    const SalienceAnalysis& getAnalysis() const noexcept { return analysis; }
    const FloatRing<50>& getFluxEnvelope() const noexcept { return fluxEnvelope; }
    PitchMask getOutputAgo (int framesAgo) const noexcept;
    PitchMask getPreviousRawMask() const noexcept { return previousRawMask; }
    const std::int32_t* getHoldCounters() const noexcept { return holdCounters; }
    const float* getRiseRatios() const noexcept { return riseRatio; }
    const float* getOnsets() const noexcept { return onsets; }

    /** The onset gate's threshold on sqrt(change) x explained^2: 0.0204 while
        anything sounded in the ten newest outputs, 0.0272 after silence. */
    static float onsetThreshold (bool soundedRecently) noexcept;

    /** Frames a new note with onset value e stays out for its strong onset:
        floor(1 / e + 0.5) - 1 for e of 0.5 or more (may be -1), else 0. */
    static int onsetHold (float onset) noexcept;

    /** The notes present in each of the outputs. */
    static PitchMask notesInEach (std::span<const PitchMask> outputs) noexcept;

private:
    void setUpSampleRate (int rate);

    NonRealTimeFilter lookAheadFilter;
    FloatRing<50> fluxEnvelope;
    PitchMask previousRawMask;
    PitchMask outputHistory[outputHistorySize] {};
    int outputCursor = 0;
    std::int32_t holdCounters[noteTableSize] {};
    float changeReference[bins] {};
    int sampleRate = 0;
    int baseRate = 0;
    GuitarSpectrumProcessor::Ptr frontEnd;
    std::atomic<float> sensitivity { 0.15f };
    std::atomic<float> confidence { 0.0f };
    int noteLimit = 6;
    float inputRms = 0.0f;
    float framePeriodMs = 5.8f;
    Tuning tuning;

    // Per-frame records, made with the recogniser so that a frame allocates nothing.
    SalienceAnalysis analysis;
    float spectrum[bins] {};
    float rootSpectrum[bins] {};
    float logSpectrum[bins] {};
    float changeSpread[bins] {};
    float riseRatio[noteTableSize] {};
    float onsets[noteTableSize] {};
    std::uint8_t noteAges[noteTableSize] {};
    float profiles[noteTableSize][NonRealTimeFilter::harmonicSlots] {};
    std::int32_t assigned[noteTableSize][NonRealTimeFilter::harmonicSlots] {};
    float attributed[noteTableSize][NonRealTimeFilter::harmonicSlots] {};
};
} // namespace corvane
