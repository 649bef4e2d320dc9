#pragma once

#include "Song/SampleBankAudio.h"
#include "Song/ScoreFormat.h"

#include <cstdint>

namespace corvane
{
/** The ".tabfx" tag stream: a song with its tracks, events and notes, and per
    track recorded audio, image frames and a sample bank whose audio is one
    Ogg Vorbis stream.

    The reader reads forward only, never crashes on bad bytes and holds no
    more than a small multiple of the bytes it was given, apart from decoded
    samples, which are capped at maxDecodedSampleValues per read. Runs on the
    caller's thread (the script host's), never the audio thread.
*/
class TabFxFormat : public ScoreFormat
{
public:
    /** stereoSounds: bank records become float sounds of every channel
        rather than 16-bit mono ones. */
    explicit TabFxFormat (bool stereoSounds = true);

    Song::Ptr read (juce::InputStream& input, const juce::String& name = {}, bool flag = true, bool headerOnly = false) override;

    /** Writes the song; false (with nothing written) when a count does not
        fit the format (more than 127 tracks, notes in an event or bend points
        in a note), or when the stream fails. */
    bool write (juce::OutputStream& output, const Song& song);

    /** A bank record (after tag 31 and its track byte), with its audio
        decoded when the record ends. Never fails. */
    SampleBank::Ptr readSampleBank (juce::InputStream& input);

    /** One sound or groove record added to the bank. */
    void readSound (SampleBank& bank, juce::InputStream& input);

    /** Tag 31, the track byte and the bank record; nothing when the bank
        has no encoded audio. */
    static void writeSampleBank (int trackIndex, const SampleBank& bank, juce::OutputStream& output);

    /** The bank's tag 32 and its encoded audio as a block. */
    static void writeSampleData (const SampleBank& bank, juce::OutputStream& output);

    void setStereoSounds (bool shouldBeStereo) noexcept { stereoSounds = shouldBeStereo; }
    bool getStereoSounds() const noexcept { return stereoSounds; }

    /** What the script host loads: the sample bank of the first track of the
        tab file, or null (no file, not a song, no tracks, no bank). */
    static SampleBank::Ptr readFirstTrackBank (juce::InputStream& input);

    /** The tab file called name (plus ".tabfx") in folder. A name that would
        lead outside the folder gives null. */
    static SampleBank::Ptr readFirstTrackBank (const juce::File& folder, const juce::String& name);

private:
    bool readSongBody (juce::InputStream& input, Song& song, bool headerOnly);
    void readTrack (juce::InputStream& input, Track& track);
    void readEvent (juce::InputStream& input, Track& track, TrackEvent& event);
    void readNote (juce::InputStream& input, const TrackEvent& event, TabNote& note);
    void readTrailer (juce::InputStream& input, Song& song);

    bool stereoSounds;
    std::int64_t sampleBudget = maxDecodedSampleValues; // renewed by every read
};
} // namespace corvane
