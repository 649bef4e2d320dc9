#pragma once

#include "Instruments/Sfz/Region.h"

namespace corvane::sfzero
{
/** The amplitude envelope of a voice: delay, attack, hold, decay, sustain
    and release segments. The voice steps level and slope itself per sample
    and calls enterNextSegment when a segment's samples run out; the begin
    operations set level, slope and length for a segment. Audio thread. */
class EG
{
public:
    enum Segment : int { delay = 0, attack, hold, decay, sustain, release, done };

    virtual ~EG() = default;

    /** Velocity 0..1 scales the velocity amounts into the parameters; rate in Hz. */
    void startEnvelope (const EGParameters& parameters, float velocity, double rate, const EGParameters& velocityAmounts);
    void enterNextSegment();
    void beginRelease();
    void beginFastRelease();

    void beginDelay();
    void beginAttack();
    void beginHold();
    void beginDecay();
    void beginSustain();

    int segment = done;
    EGParameters parameters;
    double sampleRate = 44100.0;
    bool exponentialDecay = false;
    float level = 0.0f;
    float slope = 0.0f;
    int samplesUntilNextSegment = 0;
    bool segmentIsExponential = false;

private:
    void enter (int newSegment, float newLevel, float newSlope, int length, bool exponential) noexcept;
    void finish() noexcept;
};
} // namespace corvane::sfzero
