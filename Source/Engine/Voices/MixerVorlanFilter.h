#pragma once

#include "Engine/Voices/VorlanFilter.h"

#include <array>

namespace corvane
{
/** Node that runs up to eight input nodes, one after another, each on a copy
    of the block it receives, and puts the sum of their results in the block.

    The inputs are nodes of the same renderer (not owned), taken in order up to
    the first null. The two working blocks (the kept input and one input's
    copy) are members sized for two channels of the largest block the engine
    hands out, so processing allocates nothing; a larger block is refused.

    Threads: the thread that renders the voice.
*/
class MixerVorlanFilter : public VorlanFilter
{
public:
    static constexpr int maxInputs = 8;

    explicit MixerVorlanFilter (VorlanFilterContext* context);

    /** Sets the input at index (0..7); null ends the list there. */
    void setInput (int index, VorlanFilter* input) noexcept;
    VorlanFilter* getInput (int index) const noexcept;

    /** Sum of the inputs' renderings of the incoming block; false as soon as
        an input fails (the block then holds the sum of the inputs before it),
        or for a block larger than the working blocks. */
    bool processWave (int position, int releasePosition, float pitch, float amplitude, juce::AudioBuffer<float>& block) override;

    /** The first two inputs each work on one block of the spectrum (active index 0, then 1). */
    bool processSpectrum (int position, int releasePosition, float pitch, float amplitude, VorlanSpectrum& spectrum) override;

    /** Type 11 again, inputs kept. */
    void reset() noexcept override;

private:
    std::array<VorlanFilter*, maxInputs> inputs {};
    juce::AudioBuffer<float> kept;
    juce::AudioBuffer<float> work;
};
} // namespace corvane
