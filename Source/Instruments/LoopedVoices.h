#pragma once

#include <cstdint>

namespace corvane
{
/** What the piano and electric-piano models share of their voices: each
    voice reads a looped region of a 16-bit table with a 16.16 fixed-point
    step, voices 0 .. active - 1 sound, and a voice is taken from the slots
    or stolen from the quietest. Voice is any record with the fields step,
    fraction, position, end, loopLength and level.

    Threads: the audio thread; nothing allocates.
*/
namespace LoopedVoices
{
    /** Advances a voice by its step (wrapping back by the loop length once
        the position passes end) and returns the linearly interpolated
        sample there, in table units. */
    template <typename Voice>
    int next (Voice& voice, const std::int16_t* samples) noexcept
    {
        voice.fraction += voice.step;
        voice.position += voice.fraction >> 16;
        voice.fraction &= 0xffff;
        if (voice.position > voice.end)
            voice.position -= voice.loopLength;

        const int a = samples[voice.position], b = samples[voice.position + 1];
        // 64 bits: a full-scale difference times the fraction does not fit in an int.
        return a + (int) (((std::int64_t) (b - a) * voice.fraction) >> 16);
    }

    /** The slot for a new note: the next free one while fewer than polyphony
        voices sound, else the quietest of slots 0 .. polyphony - 1 (the
        lowest index on a tie). */
    template <typename Voices>
    int take (Voices& voices, int& active, int polyphony) noexcept
    {
        if (active < polyphony)
            return active++;

        int chosen = 0;
        float lowest = 99.0f;
        for (int i = 0; i < polyphony; ++i)
            if (voices[(size_t) i].level < lowest)
            {
                lowest = voices[(size_t) i].level;
                chosen = i;
            }
        return chosen;
    }

    /** Ends the voices that have faded out: the last sounding voice moves
        into the slot and is examined at the next block. */
    template <typename Voices>
    void cull (Voices& voices, int& active) noexcept
    {
        for (int v = 0; v < active; ++v)
            if (voices[(size_t) v].level < 0.0001f)
                voices[(size_t) v] = voices[(size_t) --active];
    }
} // namespace LoopedVoices
} // namespace corvane
