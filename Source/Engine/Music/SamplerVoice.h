#pragma once

#include "Engine/Music/Sampler.h"
#include "Engine/Voices/SamplerVorlanFilter.h"
#include "Engine/Voices/VorlanFilterContext.h"

#include <cstdint>

namespace corvane
{
/** One voice of a Sampler: a sampler node over a filter context of its own,
    rendering into a scratch block that is then added to the output with the
    sampler's two gains.

    A note-on resets the node (its rendered count and release start afresh),
    starts it on the chosen sound and copies the sound's envelope into the
    node's reserved points. Each block plays at 6.875 x 2^((note + bend + 3) / 12)
    Hz, the velocity a linear gain. The voice is free again when its release
    has run out, at once when stopped without release, or when a sound that
    does not loop has played past its end.

    Threads: built on the message thread; everything else on the audio thread
    of its sampler, without allocating.
*/
class Sampler::Voice
{
public:
    /** Samples rendered per pass into the scratch block. */
    static constexpr int scratchSize = 512;

    /** rate in Hz: the node's context rate. */
    explicit Voice (double rate);
    ~Voice();

    Voice (const Voice&) = delete;
    Voice& operator= (const Voice&) = delete;

    void setCurrentPlaybackSampleRate (double rate) noexcept;

    /** Starts sound on a channel and note at velocity 0..1; order ranks the
        voice's age among its sampler's voices. */
    void startNote (Sound::Ptr sound, int channel, int note, float velocity, std::uint64_t order) noexcept;

    /** With release: the envelope's release from the current level; without:
        the voice is free at once. */
    void stopNote (bool release) noexcept;

    /** Adds length samples from start into buffer at frequency for bend
        (semitones), channel 0 x leftGain and channel 1 x rightGain. */
    void renderInto (juce::AudioBuffer<float>& buffer, int start, int length, float bend, float leftGain, float rightGain) noexcept;

    /** Frequency in Hz of a note with a bend in semitones. */
    static double frequencyOf (int note, float bend) noexcept;

    bool isActive() const noexcept { return active; }
    bool isKeyDown() const noexcept { return keyDown; }
    bool isReleased() const noexcept { return node.getReleasePosition() > 0; }
    int getChannel() const noexcept { return channel; }
    int getNote() const noexcept { return note; }
    std::uint64_t getOrder() const noexcept { return order; }
    const Sound* getSound() const noexcept { return node.getSound(); }

    /** The key went up while the pedal held the note. */
    void setKeyDown (bool down) noexcept { keyDown = down; }

private:
    bool hasRunOut() const noexcept;

    VorlanFilterContext context;
    SamplerVorlanFilter node;
    juce::AudioBuffer<float> scratch;
    int channel = 0;
    int note = 0;
    float velocity = 0.0f;
    std::uint64_t order = 0;
    bool active = false;
    bool keyDown = false;
};
} // namespace corvane
