#pragma once

#include "Engine/Voices/Envelope.h"

#include <juce_core/juce_core.h>

#include "Engine/Realtime/RealtimeHandover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace juce
{
class AudioFormatReader;
class AudioFormatWriter;
} // namespace juce

namespace corvane
{
/** Plays sounds of a sample bank on a fixed set of voices: the note-on picks
    the last-added sound for the note, velocity and channel and gives it to a
    free voice, else to the voice that started longest ago.

    A voice (Sampler::Voice, SamplerVoice.h) is one sampler node over a
    context of its own; the pitch wheel bends each channel by up to 6
    semitones either way.

    Threads: the sound list comes from the message thread (setSounds,
    clearSounds, addSound) and reaches the audio side through a hand-over.
    Every list ever installed is kept until the sampler is destroyed, so a
    voice never drops a sound's last reference on the audio side. Voices are
    added on the message thread before playing; noteOn, noteOff,
    handlePitchWheel, allNotesOff and renderNextBlock run on the audio thread
    and never allocate, lock or wait.
*/
class Sampler
{
public:
    class Sound;
    class Voice;
    using SoundList = std::vector<juce::ReferenceCountedObjectPtr<Sound>>;

    static constexpr int numChannels = 16;
    static constexpr float bendRangeSemitones = 6.0f;

    Sampler();
    ~Sampler();

    Sampler (const Sampler&) = delete;
    Sampler& operator= (const Sampler&) = delete;

    //==========================================================================
    // Message thread

    /** Makes list the sounds that later note-ons choose from. */
    void setSounds (SoundList list);
    void clearSounds();
    void addSound (juce::ReferenceCountedObjectPtr<Sound> sound);

    /** Takes a voice in; before the first block. */
    void addVoice (std::unique_ptr<Voice> voice);
    int getNumVoices() const noexcept { return (int) voices.size(); }
    Voice* getVoice (int index) const noexcept;

    /** The sounds as last installed. */
    SoundList getSounds() const { return sounds.latest(); }

    //==========================================================================
    // Audio thread

    /** Stops every voice at once, clears the sustain and stores the rate (Hz). */
    void setCurrentPlaybackSampleRate (double rate) noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

    /** channel 1..16, note 0..127, velocity 0..1 (a linear gain). */
    void noteOn (int channel, int note, float velocity) noexcept;

    /** Stops the key's voices, with their envelope's release or at once. A
        held sustain pedal defers the stop until the pedal is lifted. */
    void noteOff (int channel, int note, bool release) noexcept;

    /** value 0..16383, 8192 centred. */
    void handlePitchWheel (int channel, int value) noexcept;

    /** Sustain pedal of a channel. */
    void handleSustainPedal (int channel, bool down) noexcept;

    /** Stops every voice (with release or at once) and lifts every pedal. */
    void allNotesOff (bool release) noexcept;

    /** Adds numSamples of every sounding voice into buffer from sample 0,
        channel 0 scaled by leftGain and channel 1 by rightGain. The MIDI
        (note on/off, pitch wheel, sustain) acts at its sample positions. */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numSamples, float leftGain, float rightGain) noexcept;

    /** The bend of a channel in semitones. */
    float getBend (int channel) const noexcept;
    bool isSustained (int channel) const noexcept;
    int getNumActiveVoices() const noexcept;

private:
    void handleMidi (const juce::MidiMessage& message) noexcept;
    void renderVoices (juce::AudioBuffer<float>& buffer, int start, int length, float leftGain, float rightGain) noexcept;
    static bool validChannel (int channel) noexcept { return channel >= 1 && channel <= numChannels; }

    RealtimeHandover<SoundList> sounds;
    std::mutex keptListsLock;
    std::vector<SoundList> keptLists;
    std::vector<std::unique_ptr<Voice>> voices;
    std::array<float, numChannels + 1> bends {};
    std::array<bool, numChannels + 1> sustain {};
    std::uint64_t noteCounter = 0;
    double sampleRate = 44100.0;
};

/** One block of recorded or generated samples with the key, velocity and
    channel ranges that decide when it plays, and the root key, tuning and
    loop points that decide at what speed and how long.

    The engine's sampler node plays sounds through this interface: the sample
    count, 16-bit or float sample access and the fields. The concrete sounds
    (16-bit mono, float multi-channel) are made above the engine.

    Threads: filled by its builder on one thread, then shared read-only once
    it is in a bank that has been installed (the audio thread reads the
    samples). The reference count is atomic.
*/
class Sampler::Sound : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Sound>;

    /** Full scale of 16-bit samples: a stored value v stands for v / 32700. */
    static constexpr float shortFullScale = 32700.0f;

    Sound();
    ~Sound() override;

    /** The float samples of a channel, or null for a sound without float data. */
    virtual float* getChannelData (int channel);

    /** The 16-bit samples (one channel), or null for a sound without them. */
    virtual const std::int16_t* getShortSamples() const;

    virtual int getNumChannels() const = 0;
    virtual int getNumSamples() const = 0;

    /** Replaces the samples by length samples of reader from sample start;
        false (sound unchanged) when the range is bad or reading fails. */
    virtual bool readFrom (juce::AudioFormatReader& reader, int start, int length) = 0;

    /** Writes the samples to writer; false when the writer fails. */
    virtual bool writeTo (juce::AudioFormatWriter& writer) const = 0;

    /** Largest absolute stored value (in the sound's own units). */
    virtual float getPeak() const = 0;

    virtual void applyGain (float gain) = 0;

    /** Whether the sound covers a MIDI note and velocity: lowKey <= note <=
        highKey, and either any velocity (highVelocity 0) or velocity in
        lowVelocity..highVelocity, with the top open from 127 on. */
    virtual bool appliesTo (int note, int velocity) const;

    /** True when the sound answers every channel (0) or exactly this one. */
    virtual bool appliesToChannel (int channelToTest) const;

    double sampleRate = 44100.0; // Hz at which the samples were recorded
    int rootKey = 0;             // MIDI note that plays at recorded speed
    int tuneCents = 0;           // the recorded pitch is rootKey - tuneCents / 100 semitones
    int highKey = 0;
    int lowKey = 0;
    int channel = 0;             // 0 = any channel
    int lowVelocity = 0;
    int highVelocity = 0;        // 0 = any velocity; 127 or more leaves the top open
    int loopStart = 0;           // samples
    int loopEnd = 0;             // samples; 0 = no loop
    int numSamples = 0;
    int storedValue = 0;         // a tab file's integer, kept and written back, not interpreted
    Envelope envelope;           // the default envelope unless its builder gives another
};
} // namespace corvane
