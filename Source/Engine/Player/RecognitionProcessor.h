#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>
#include <vector>

namespace corvane
{
class VorlanFrame;

/** The common interface of the note recognisers.

    A player lane holds one recogniser by counted reference and feeds it its
    mono input once per audio block, under the player's lock, on the audio
    thread. setSensitivity and setPitchBendOptions are called from the
    message thread without that lock; they are single-value stores that the
    next analysed frame reads.
*/
class RecognitionProcessor : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RecognitionProcessor>;

    /** Harmonic data of a capture: (frequency, amplitude) pairs. */
    using CaptureData = std::vector<std::pair<float, float>>;

    /** How a recogniser works at a device rate: its base rate (44100 or
        48000) and the multiplier (1, 2 or 4) of its window lengths, FFT
        sizes and hops. A refused rate has base rate 0 and multiplier 0. */
    struct RateSetting
    {
        int baseRate = 0;
        int multiplier = 0;
        bool accepted() const { return baseRate != 0; }
    };

    /** Accepts a rate within 200 Hz (inclusive) of 44100, 88200 or 176400
        (base 44100, tested first) or of 48000, 96000 or 192000 (base 48000). */
    static RateSetting resolveSampleRate (double sampleRate);

    /** Window lengths of the 48 kHz family are scaled by 48000/44100. */
    static constexpr double rate48kWindowScale = 1.08843537414966;

    ~RecognitionProcessor() override = default;

    /** Audio thread. Feeds one block of mono input; when an analysis hop has
        accumulated, analyses one frame, rewrites `out`'s notes and summary
        and returns true; otherwise returns false and leaves `out` alone.
        `reserved` is passed as 0. A recogniser for a refused rate always
        returns false. */
    virtual bool process (const float* samples, int count, int reserved, VorlanFrame& out) = 0;

    /** A decaying level of one MIDI note. */
    virtual float getPitchLevel (int note) = 0;

    /** A decaying overall level. */
    virtual float getLevel() = 0;

    /** Ten times this value is the salience threshold; 0.15 by default.
        Message thread. */
    virtual void setSensitivity (float sensitivity) = 0;

    /** Salience of the strongest candidate of the last frame / 10; 0 when
        there was none. */
    virtual float getConfidence() = 0;

    /** Message thread. Stores the pitch-bend mode (1 or more follows the fine
        pitch of a single note) and range in semitones. */
    void setPitchBendOptions (int mode, int range);

    int getPitchBendMode() const { return pitchBendMode.load (std::memory_order_relaxed); }
    int getPitchBendRange() const { return pitchBendRange.load (std::memory_order_relaxed); }

    virtual bool startCapture (int note) { return false; }
    virtual bool isCaptureDone() { return false; }

    /** The default is one program-wide empty list, the same every call. */
    virtual const CaptureData& getCapture();

private:
    std::atomic<int> pitchBendMode { 0 };
    std::atomic<int> pitchBendRange { 0 };
};
} // namespace corvane
