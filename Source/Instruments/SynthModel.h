#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** What the built-in synthesiser modules drive of their sound engine.

    Threads: everything on the audio thread, except that the owning module
    may call setRate while no block runs (its prepare).
*/
class SynthModel
{
public:
    virtual ~SynthModel() = default;

    /** Sample rate in Hz; then recalculate. A rate that is not positive and finite is ignored. */
    virtual void setRate (float rate) = 0;

    /** Re-derives every value from the current program. */
    virtual void recalculate() = 0;

    /** Applies the block's MIDI at its start, then writes (not adds) n samples to both arrays. */
    virtual void renderBlock (float* left, float* right, int n, const juce::MidiBuffer& midi) = 0;
};
} // namespace corvane
