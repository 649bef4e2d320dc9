#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace corvane
{
/** A gain or mix value that glides to its target with a one-pole 10 Hz curve.

    The glide coefficient is computed once for 44100 Hz and used at every device
    rate, so the glide is a little faster or slower at other rates. Once the value
    comes within 0.001 of the target it snaps to it and stops gliding.

    The glide advances once per sample frame and every channel of that frame gets
    the same value, so left and right stay equal during a glide.

    Threads: setTarget on the message thread (a new target is picked up at the
    start of the next apply or mix); apply and mix on the audio thread.
*/
class SmoothedGain
{
public:
    /** Starts at `current` and glides to `target` from the first sample. */
    explicit SmoothedGain (float target = 1.0f, float current = 0.0f) noexcept;

    /** Refuses (false, nothing changed) a value that is not finite. Message thread. */
    bool setTarget (float value) noexcept;
    float getTarget() const noexcept { return target.load (std::memory_order_relaxed); }

    /** Multiplies every channel of buffer by the gliding value. Audio thread. */
    void apply (juce::AudioBuffer<float>& buffer) noexcept;

    /** out = v * a + (1 - v) * b with the gliding value v. Output channel i reads
        channel i mod (channels) of each source; a source without channels counts
        as silence. Does nothing (false) unless out, a and b have the same sample
        count. out must be a buffer of its own. Audio thread. */
    bool mix (juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept;

    /** The value the last processed sample used. Audio thread. */
    float getCurrentValue() const noexcept { return current; }

    /** The glide coefficient: exp(-2 pi 10 / 44100). */
    static float glideCoefficient() noexcept;

private:
    void pickUpTarget() noexcept;
    float step() noexcept;

    std::atomic<float> target;
    std::atomic<bool> changed { true };

    // Audio thread only.
    float activeTarget;
    bool gliding = true;
    const float a;
    const float b;
    float current;
};
} // namespace corvane
