#pragma once

#include "Engine/Voices/EnvelopedVorlanFilter.h"

namespace corvane
{
/** Source node that shapes what the block already holds (the player's input,
    as a script hands it) with a gain ramp and the node's envelope. It pulls
    no upstream node.

    Threads: the thread that renders the voice; nothing allocates.
*/
class GuitarSourceVorlanFilter : public EnvelopedVorlanFilter
{
public:
    explicit GuitarSourceVorlanFilter (VorlanFilterContext* context);

    /** The upstream argument is ignored; q is the envelope key (rounded),
        gain the linear target gain. */
    void setup (int type, VorlanFilter* ignored, float cutoff, float q, float gain) override;

    bool processWave (int position, int releasePosition, float pitch, float amplitude, juce::AudioBuffer<float>& block) override;
};
} // namespace corvane
