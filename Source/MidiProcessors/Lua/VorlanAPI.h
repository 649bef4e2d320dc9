#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The values of one block that a script host hands to its frame callback.
    Times are in milliseconds; each array, when given, holds at least 88 values
    indexed by MIDI pitch. */
struct ScriptFrameValues
{
    float frameDuration = 0.0f;
    float amount = 0.0f, confidence = 0.0f;
    float onset1 = 0.0f, onset2 = 0.0f;
    float decay1 = 0.0f, decay2 = 0.0f;
    float envelopeSlow = 0.0f, envelopeFast = 0.0f, envelopeLow = 0.0f, envelopeHigh = 0.0f;
    float amplitude = 0.0f;
    const float* bands = nullptr;
    const float* bands2 = nullptr;
    const float* velocities = nullptr;
};

/** A script host as the machine that owns it drives it: start and stop, one
    call per block, and one per incoming event. Every hook answers whether the
    script took part (for the events: handled it, so the owner does not pass the
    event on); the defaults take no part.

    Threads: start and stop on the message thread, the rest on the audio thread.
*/
class VorlanAPI
{
public:
    virtual ~VorlanAPI() = default;

    /** Once, before the owner is installed; description and link may be replaced. */
    virtual bool start (double timeMs, juce::String& description, juce::String& link) { return false; }
    /** Once, before the host is destroyed. */
    virtual bool stop (double timeMs) { return false; }
    virtual bool processFrame (double timeMs, const ScriptFrameValues& values) { return false; }
    virtual bool noteReceived (double timeMs, int channel, int pitch, int velocity) { return false; }
    virtual bool afterTouchReceived (double timeMs, int channel, int pitch, int value) { return false; }
    virtual bool bendReceived (double timeMs, int channel, int pitch, double bendSemitones) { return false; }
    virtual bool controlReceived (double timeMs, int channel, int controller, int value) { return false; }
};
} // namespace corvane
