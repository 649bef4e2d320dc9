#pragma once

#include "Engine/Music/SampleBank.h"

#include <cstdint>

namespace corvane
{
/** Decoded sample values (frames x channels) that one read of a file may
    hold, over all its banks: 128 MiB of floats. */
constexpr std::int64_t maxDecodedSampleValues = std::int64_t { 1 } << 25;

/** Fills the bank's sounds, then its grooves, each with its length of frames
    from the bank's one Ogg Vorbis stream, in list order. Data that does not
    open as Ogg Vorbis leaves every sound and groove without samples. A sound
    or groove whose samples would take more than the remaining budget keeps
    none; what the others take is subtracted from it. Frames past the end of
    the stream are silence. Off the audio thread. */
void decodeOggVorbis (SampleBank& bank, std::int64_t& sampleBudget);
void decodeOggVorbis (SampleBank& bank);

/** Encodes every sound, then every groove, as one Ogg Vorbis stream into the
    bank's empty encodedAudio, all at the channel count of the first one
    written (a source with fewer channels repeats its last one, extra ones
    are dropped). Does nothing and returns false when the bank already has
    data, or holds a sound that cannot be written back (16-bit sounds), or no
    encoder opens. */
bool encodeOggVorbis (SampleBank& bank);
} // namespace corvane
