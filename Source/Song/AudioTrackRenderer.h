#pragma once

#include "Song/TrackRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

namespace corvane
{
/** Plays a track's recorded audio (`Track::audioBlock`, a WAV or any format
    the framework reads) from the song position, at the track's volume and
    pan; a one-channel recording feeds both sides.

    The reader reads the track's block in place (no copy) and is made once,
    on the thread that makes the renderer. A seek only moves the read
    position, so it needs neither a new reader nor a lock.

    Threads: render on the audio thread; seek and stop from any thread
    (requests that the next render carries out). The track must outlive the
    renderer (its owner keeps it).
*/
class AudioTrackRenderer : public TrackRenderer
{
public:
    explicit AudioTrackRenderer (Track::Ptr track);
    ~AudioTrackRenderer() override;

    bool render (juce::AudioBuffer<float>& buffer, int positionMs, bool playing, bool strum, float gain) noexcept override;

    /** True when the track's audio could be opened. */
    bool hasAudio() const noexcept { return reader != nullptr; }

    /** Audio thread: the next sample the renderer reads (44100 per second). */
    std::int64_t getReadPosition() const noexcept { return readPosition; }

    /** Samples at 44100 per second for a position in ms. */
    static std::int64_t samplesForMs (int positionMs) noexcept;

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::int64_t readPosition = 0;
};
} // namespace corvane
