#pragma once

#include "Engine/Music/Sampler.h"
#include "Engine/Voices/EnvelopedVorlanFilter.h"

namespace corvane
{
/** Source node that plays a sound of a sample bank at the frequency given as
    its cutoff, with two read heads (left and right channel) and its envelope.

    At a note's first block (position 0) it looks the note nearest to the
    frequency up in its bank at velocity 127. A sound that loops whole starts
    its two heads at random places, so that voices of one sound do not phase.
    The heads advance by the ratio of the note's frequency to the sound's
    recorded pitch, corrected for the sound's and the context's rates; they
    wrap at the loop end (the loop start takes no part) and read nothing
    outside the sound, so a sound without a loop falls silent past its end.

    Threads: the thread that renders the voice (audio thread); the sound is
    taken from the context's lock-free lookup, nothing allocates.
*/
class SamplerVorlanFilter : public EnvelopedVorlanFilter
{
public:
    explicit SamplerVorlanFilter (VorlanFilterContext* context);

    /** type (the node does not read it), bank key, frequency in Hz, q (its
        envelope key, rounded) and target gain (linear). */
    void setup (int type, int bankKey, float frequency, float q, float gain);

    /** Source nodes have no upstream: the pointer is ignored and bank 0 is used. */
    void setup (int type, VorlanFilter* ignored, float frequency, float q, float gain) override;

    /** Renders the sound into block, replacing its content; true also when
        the node has no sound (the block is then left as it was). */
    bool processWave (int position, int releasePosition, float pitch, float amplitude, juce::AudioBuffer<float>& block) override;

    /** Renders the sound at frequency f (Hz) with a gain ramp from g0 to g1
        over the block; false without a sound. */
    bool renderSound (juce::AudioBuffer<float>& block, float frequency, float g0, float g1) noexcept;

    /** Starts playing chosen (null: nothing) from its beginning, as a note's
        first block does after the bank lookup: a whole-sample loop starts its
        heads at random places. For owners that choose the sound themselves. */
    void startSound (Sampler::Sound::Ptr chosen) noexcept;

    /** Also drops the sound and puts the heads back to 0. */
    void reset() noexcept override;

    /** Samples of the sound per output sample at frequency (Hz) and the
        context's rate; not finite when either rate is 0. */
    double stepFor (const Sampler::Sound& sound, float frequency) const noexcept;

    const Sampler::Sound* getSound() const noexcept { return sound.get(); }
    int getBankKey() const noexcept { return bankKey; }
    double getReadPositionA() const noexcept { return readA; }
    double getReadPositionB() const noexcept { return readB; }

private:
    void startNote();

    double step = 0.0;
    double readA = 0.0;
    double readB = 0.0;
    Sampler::Sound::Ptr sound;
    std::int32_t bankKey = 0;
};
} // namespace corvane
