#pragma once

#include "Engine/Music/Sampler.h"

#include <cstdint>
#include <vector>

namespace corvane
{
/** A one-channel sound stored as signed 16-bit values at full scale 32700
    (a stored value v stands for v / 32700): what the pad bank generator makes.

    Values that do not fit 16 bits (input beyond about +-1.002, gains above 1)
    saturate at the type's limits instead of wrapping.

    Threads: built on one thread, read-only once shared.
*/
class MonoSound : public Sampler::Sound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MonoSound>;

    MonoSound();
    ~MonoSound() override;

    const std::int16_t* getShortSamples() const override;
    int getNumChannels() const override { return 1; }

    /** numSamples, but never more than the samples held. */
    int getNumSamples() const override;

    /** Reads length samples of the reader's first channel from start. */
    bool readFrom (juce::AudioFormatReader& reader, int start, int length) override;

    /** A 16-bit sound is never written back: writes nothing. */
    bool writeTo (juce::AudioFormatWriter& writer) const override;

    /** Largest absolute stored value, in 16-bit units. */
    float getPeak() const override;

    /** Every value becomes floor(v * gain + 0.5), saturated. */
    void applyGain (float gain) override;

    /** Stores count values scaled so that the loudest becomes +-32700; an
        all-zero input stays zero, a non-finite value is stored as 0. */
    void setFromFloats (const float* values, int count);

    /** A float in the -1..1 scale as a stored value: floor(x * 32700 + 0.5), saturated. */
    static std::int16_t toShort (double scaled) noexcept;

    std::vector<std::int16_t> samples;
};
} // namespace corvane
