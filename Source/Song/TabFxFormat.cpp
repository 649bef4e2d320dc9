/*
 * Reads and writes a tag stream holding a song: a body of version, texts, header value, track
 * records and per-track event lists, closed by tag 1, then a trailer of per-track audio, image
 * frames and sample banks. Reading runs read, then readSongBody (which hands tracks, events and
 * notes to readTrack, readEvent and readNote through readRecord), then readTrailer, which calls
 * readSampleBank and readSound. Each bank's collected Ogg Vorbis data is decoded against
 * sampleBudget, which every read resets. Writing checks countsFit, builds the whole file in memory
 * with Writer and hands it to the output in one call. The readFirstTrackBank overloads wrap a full
 * stereo read for the script host.
 */
#include "Song/TabFxFormat.h"

#include "Instruments/MonoSound.h"
#include "Instruments/StereoSound.h"
#include "Song/Groove.h"
#include "Song/SampleBankAudio.h"

#include <algorithm>
#include <limits>
#include <set>

namespace corvane
{
namespace
{
    // readS8 turns a byte of 128 or more negative (200 reads as -56), and the read loops treat a
    // negative count as zero, so countsFit rejects anything larger before writing.
    constexpr int maxCount = 127; // counts and track indexes are signed bytes in the file

    // Each value is the byte that starts a field in the file, and each tag's payload layout is
    // fixed by its reader and writer below.
    enum Tag
    {
        tagEnd = 1,
        tagKind = 2,
        tagText2 = 3,
        tagText3 = 4,
        tagText4 = 5,
        tagHeaderValue = 6,
        tagPosition = 8,
        tagComment = 9,
        tagNothing = 10,
        tagDiscardRest = 11,
        tagTrack = 12,
        tagSettings = 13,
        tagOldTuning = 14,
        tagKindPosition = 15,
        tagEventList = 16,
        tagNote4 = 17,
        tagNotes = 18,
        tagString = 19,
        tagFret = 20,
        tagPitch = 21,
        tagStyle = 22,
        tagVelocity = 23,
        tagFinger = 24,
        tagRaw = 25,
        tagBends = 26,
        tagTies = 27,
        tagEvent = 28,
        tagNote5 = 29,
        tagTimeSignature = 30,
        tagSampleBank = 31,
        tagSampleData = 32,
        tagLoop = 33,
        tagTune = 34,
        tagTuning = 36,
        // Tags 37 to 42 each carry one setting change whose type is the tag minus 37, so types run
        // from 0 to 5 (tag 40 is type 3).
        tagFirstChange = 37,
        tagLastChange = 42,
        tagVersion = 43,
        tagKeys = 44,
        tagOldFrames = 45,
        tagOldAudio = 46,
        tagTrackValue = 47,
        tagFrames = 48,
        tagAudio = 49,
        tagSoundValue = 50,
        // Sound records reuse some numbers with their own meaning.
        tagChannel = 19,
        tagOldKey = 21,
        tagMark = 8,
    };

    // The writer stores this value, and readSongBody rejects a file that declares a higher one.
    constexpr int formatVersion = 2;

    std::uint8_t readU8 (juce::InputStream& in) { return (std::uint8_t) in.readByte(); }
    // readU8 maps the byte 0xFF to 255, while this function sign-extends it to -1.
    int readS8 (juce::InputStream& in) { return (int) (std::int8_t) in.readByte(); }

    /** A block's bytes, read as they arrive: a length the file does not back
        costs nothing. A negative length takes the rest of the stream. */
    void readBlockInto (juce::InputStream& in, juce::MemoryBlock& target, bool append)
    {
        const int length = in.readInt();
        // Only appending calls keep the earlier contents, so several sample-data blocks join into
        // one buffer.
        if (! append)
            target.reset();
        juce::MemoryOutputStream out (target, append);
        out.writeFromInputStream (in, length < 0 ? -1 : (juce::int64) length);
    }

    std::unique_ptr<juce::MemoryBlock> readBlock (juce::InputStream& in)
    {
        auto block = std::make_unique<juce::MemoryBlock>();
        readBlockInto (in, *block, false);
        return block;
    }

    void skipBlock (juce::InputStream& in)
    {
        const int length = in.readInt();
        // A negative length skips to the end of the stream, as readBlockInto reads to the end.
        in.skipNextBytes (length < 0 ? std::numeric_limits<juce::int64>::max() : (juce::int64) length);
    }

    /** Reads tags until tag 1; a tag byte that ends the stream is not handled. */
    template <typename Handler>
    void readRecord (juce::InputStream& in, Handler&& handle)
    {
        for (;;)
        {
            const int tag = readU8 (in);
            // The check comes after the read because the byte fetched at the end of the stream is
            // not a real tag. A handler that ignores a tag consumes none of its payload, so the
            // next payload byte is taken as the next tag.
            if (in.isExhausted() || tag == tagEnd)
                return;
            handle (tag);
        }
    }

    /** Fields of a sound or groove record; which one it becomes is known
        only at its end (a record with marks is a groove). */
    struct SoundRecord
    {
        // The record's first int, clamped to zero or more by readSound. A sound gets it as its
        // sample count and a groove as its length.
        int length = 0;
        int rootKey = 0, lowKey = 0, highKey = 0;
        int lowVelocity = 0, highVelocity = 0;
        int loopStart = 0, loopEnd = 0;
        int tune = 0, channel = 0, storedValue = 0;
        std::set<int> marks;

        // The first call sets both bounds and later calls only widen the range. For example, calls
        // with 40 and then 100 give a range of 40 to 100, and a value of 0 counts as 1. The writer
        // emits low then high, so a round trip restores both.
        void setVelocity (int v)
        {
            v = std::max (v, 1);
            if (lowVelocity == 0)
                lowVelocity = v;
            if (highVelocity == 0)
                highVelocity = v;
            lowVelocity = std::min (lowVelocity, v);
            highVelocity = std::max (highVelocity, v);
        }

        // Each key widens the range, and the root becomes the bound it displaced. Tracing 60, 48
        // and 72: 60 sets all three, 48 gives low 48 and root 60, and 72 gives high 72 and root
        // 60.
        void setOldKey (int k)
        {
            k = std::max (k, 1);
            if (lowKey == 0)
                lowKey = k;
            if (highKey == 0)
                highKey = k;
            if (rootKey == 0)
                rootKey = k;

            if (k < lowKey)
            {
                rootKey = lowKey;
                lowKey = k;
            }
            else if (k > highKey)
            {
                rootKey = highKey;
                highKey = k;
            }
            else
            {
                rootKey = k;
            }
        }

        // The marks are not copied because a record with marks becomes a groove, never a sound.
        void applyTo (Sampler::Sound& sound) const
        {
            sound.numSamples = length;
            sound.rootKey = rootKey;
            sound.lowKey = lowKey;
            sound.highKey = highKey;
            sound.lowVelocity = lowVelocity;
            sound.highVelocity = highVelocity;
            sound.loopStart = loopStart;
            sound.loopEnd = loopEnd;
            sound.tuneCents = tune;
            sound.channel = channel;
            sound.storedValue = storedValue;
        }
    };

    /** The file's little-endian primitives on an output stream. */
    struct Writer
    {
        juce::OutputStream& out;

        // Only the low 8 bits are kept, so 300 is written as 44.
        void byte (int v) { out.writeByte ((char) (std::uint8_t) v); }
        void int16 (int v) { out.writeShort ((short) v); }
        void int32 (int v) { out.writeInt (v); }
        void float32 (float v) { out.writeFloat (v); }
        void flag (bool v) { byte (v ? 1 : 0); }
        void text (const juce::String& s) { out.writeString (s); }

        // An int32 length followed by the bytes, the layout that readBlockInto and skipBlock
        // expect.
        void block (const void* data, std::size_t size)
        {
            int32 ((int) size);
            out.write (data, size);
        }
    };

    // Walks every track, event and note and returns false at the first count above maxCount. Notes
    // with no bends are not checked.
    bool countsFit (const Song& song)
    {
        if (song.tracks.size() > (std::size_t) maxCount)
            return false;

        for (const auto& track : song.tracks)
            for (const auto& event : track->events)
            {
                if (event.notes.size() > (std::size_t) maxCount)
                    return false;
                for (const auto& note : event.notes)
                    if (note.bends.has_value() && note.bends->size() > (std::size_t) maxCount)
                        return false;
            }

        return true;
    }

    // The tagNote5 header already holds finger, and tagFinger repeats it when it is nonzero. Ties,
    // raw and bends are written only when set, so a reader leaves them at their defaults
    // otherwise.
    void writeNote (Writer& w, const TabNote& note)
    {
        w.byte (tagNote5);
        w.byte (note.string);
        w.byte (note.fret);
        w.byte (note.velocity);
        w.byte (note.style);
        w.byte (note.finger);

        if (note.tieCount != 0)
        {
            w.byte (tagTies);
            w.byte (note.tieCount);
        }
        if (note.finger != 0)
        {
            w.byte (tagFinger);
            w.byte (note.finger);
        }
        if (note.raw != 0)
        {
            // Least significant byte first, so 0x01020304 is written as 04 03 02 01, and readNote
            // rebuilds it in the same order.
            w.byte (tagRaw);
            for (int i = 0; i < 4; ++i)
                w.byte ((int) ((note.raw >> (8 * i)) & 0xff));
        }
        // Each bend point is a key byte and a value byte, and the count byte fits because
        // countsFit ran earlier.
        if (note.bends.has_value() && ! note.bends->empty())
        {
            w.byte (tagBends);
            w.byte ((int) note.bends->size());
            for (const auto& [key, value] : *note.bends)
            {
                w.byte (key);
                w.byte (value);
            }
        }
        w.byte (tagEnd);
    }

    void writeEvent (Writer& w, const Track& track, const TrackEvent& event)
    {
        w.byte (tagEvent);
        w.byte (event.kind);
        w.int32 (event.position);
        w.byte (event.mark);
        w.byte (event.group);

        // This condition holds exactly when chordKind is nonzero. The value is split into nibbles,
        // so 0x34 is written as 4 then 3.
        if (event.kind == 1 && ((event.chordKind & 15) != 0 || event.chordKind > 15))
        {
            w.byte (tagTimeSignature);
            w.byte (event.chordKind & 15);
            w.byte (event.chordKind >> 4);
        }

        if (! event.notes.empty())
        {
            w.byte (tagNotes);
            w.byte ((int) event.notes.size());
            for (const auto& note : event.notes)
                writeNote (w, note);
        }

        // Changes are stored per position on the track and are written with the event at that
        // position. Types outside 0 to 5 have no tag and are dropped.
        if (auto changes = track.settingChanges.find (event.position); changes != track.settingChanges.end())
            for (const auto& [type, value] : changes->second)
                if (type >= 0 && type <= tagLastChange - tagFirstChange)
                {
                    // The reader turns this tag back into type = tag - 37 and files it under the
                    // position of the event being read.
                    w.byte (tagFirstChange + type);
                    w.byte (value);
                }

        w.byte (tagEnd);
    }

    void writeTrack (Writer& w, const Track& track)
    {
        w.byte (tagText2);
        w.text (track.name);

        if (track.comment.isNotEmpty())
        {
            w.byte (tagComment);
            w.text (track.comment);
        }

        // One int16 for each entry of settings, then the two flags, in the order readTrack reads
        // them.
        w.byte (tagSettings);
        for (auto value : track.settings)
            w.int16 (value);
        w.flag (track.flag);
        w.flag (track.muted);

        // Transpose, string count and each raw open note, matching the tagTuning case in
        // readTrack.
        w.byte (tagTuning);
        w.byte (track.tuning.getTranspose());
        w.byte (track.tuning.getStringCount());
        for (int i = 0; i < track.tuning.getStringCount(); ++i)
            w.byte (track.tuning.getRawOpenNote (i));

        // The value is written only when positive, so zero or negative values read back as the
        // track default.
        if (track.tagValue > 0)
        {
            w.byte (tagTrackValue);
            w.int32 (track.tagValue);
        }

        w.byte (tagEnd);
    }
} // namespace

TabFxFormat::TabFxFormat (bool stereo) : stereoSounds (stereo) {}

//==============================================================================
Song::Ptr TabFxFormat::read (juce::InputStream& input, const juce::String&, bool, bool headerOnly)
{
    // The budget resets here, so the samples one read decodes never reduce what the next read may
    // decode.
    sampleBudget = maxDecodedSampleValues;
    Song::Ptr song (new Song());

    // Any body failure discards the whole song and gives null.
    if (! readSongBody (input, *song, headerOnly))
        return nullptr;

    // A header-only read stops at the first event list, so it never reaches the trailer.
    if (! headerOnly)
        readTrailer (input, *song);

    return song;
}

bool TabFxFormat::readSongBody (juce::InputStream& in, Song& song, bool headerOnly)
{
    // Body tags are read signed, so a tag byte of 128 or more becomes negative and falls to the
    // default case.
    int tag = readS8 (in);

    // Returns true only when tag 1 is seen, or early for headerOnly. Running out of bytes first
    // gives false.
    while (! in.isExhausted() && tag != tagEnd)
    {
        switch (tag)
        {
            case tagVersion:
                if (in.readInt() > formatVersion)
                    return false;
                break;

            case tagText2:
            case tagText3:
            case tagText4:
                // Tags 3, 4 and 5 fill texts 2, 3 and 4, which is where write takes them from.
                song.texts[(std::size_t) (tag - 1)] = in.readString();
                break;

            case tagHeaderValue:
                song.headerValue = in.readInt();
                break;

            case tagNothing:
                break;

            case tagTrack:
            {
                // Tracks are appended in file order, and that position is the index that event
                // lists and trailer records use.
                Track::Ptr track (new Track());
                readTrack (in, *track);
                song.tracks.push_back (track);
                break;
            }

            case tagEventList:
            {
                // The writer puts every track record before the first event list, so a header-only
                // read still has all tracks.
                if (headerOnly)
                    return true;

                // The index must name a track already read, or the whole file is rejected.
                const int index = readS8 (in);
                if (index < 0 || index >= (int) song.tracks.size())
                    return false;

                auto& track = *song.tracks[(std::size_t) index];
                const int count = in.readInt();

                // Every event costs at least a byte, so a count the file
                // does not back ends with the file.
                for (int i = 0; i < count && ! in.isExhausted(); ++i)
                {
                    TrackEvent event;
                    // The event carries the track's tuning before its fields are read, because
                    // tagPitch in readNote converts a pitch using it.
                    event.tuning = track.tuning;
                    readEvent (in, track, event);
                    track.insertEvent (std::move (event));
                }
                break;
            }

            // An unknown body tag has no known payload length, so the reader cannot skip it and
            // fails.
            default:
                return false;
        }

        tag = readS8 (in);
    }

    return tag == tagEnd;
}

void TabFxFormat::readTrack (juce::InputStream& in, Track& track)
{
    readRecord (in, [&] (int tag) {
        switch (tag)
        {
            case tagText2: track.name = in.readString(); break;
            case tagComment: track.comment = in.readString(); break;

            case tagSettings:
                for (auto& value : track.settings)
                    value = in.readShort();
                track.flag = readU8 (in) != 0;
                track.muted = readU8 (in) != 0;
                break;

            case tagTuning:
            {
                // The transpose is stored as an unsigned byte, so -2 becomes 254, the same byte
                // that writeTrack emits.
                const int transpose = readS8 (in);
                const int count = readS8 (in);
                std::vector<std::uint8_t> notes;
                // Notes beyond maxStrings are still read to keep the stream aligned but are
                // dropped. A negative count reads no notes.
                for (int i = 0; i < count; ++i)
                {
                    const auto note = readU8 (in);
                    if (i < Tuning::maxStrings)
                        notes.push_back (note);
                }
                track.tuning = Tuning::fromNoteList (notes);
                track.tuning.setTranspose ((std::uint8_t) transpose);
                break;
            }

            case tagOldTuning:
            {
                // A negative count gives no strings. The old form has no transpose or extra
                // offset, so both reset to zero.
                const int count = std::clamp (readS8 (in), 0, Tuning::maxStrings);
                track.tuning.setStringCount (count);
                for (int i = 0; i < count; ++i)
                    track.tuning.setRawOpenNote (i, readU8 (in));
                track.tuning.setTranspose (0);
                track.tuning.setExtraOffset (0);
                break;
            }

            case tagTrackValue: track.tagValue = in.readInt(); break;
            default: break;
        }
    });
}

void TabFxFormat::readEvent (juce::InputStream& in, Track& track, TrackEvent& event)
{
    readRecord (in, [&] (int tag) {
        switch (tag)
        {
            // A full event header: kind, position, mark and group, in the order writeEvent emits
            // them.
            case tagEvent:
                event.kind = readS8 (in);
                event.position = in.readInt();
                event.mark = readU8 (in);
                event.group = readU8 (in);
                break;

            case tagKind: event.kind = readS8 (in); break;
            case tagPosition: event.position = in.readInt(); break;

            case tagKindPosition:
                event.kind = readS8 (in);
                event.position = in.readInt();
                break;

            case tagTimeSignature:
            {
                const int low = readU8 (in);
                const int high = readU8 (in);
                // The low nibble comes from the first byte and the high bits from the second, so 4
                // and 3 give back 0x34.
                event.chordKind = (std::uint8_t) ((low & 15) | (high << 4));
                break;
            }

            case tagNotes:
            {
                // An event that carries notes is forced to kind 0.
                event.kind = 0;
                const int count = readS8 (in);
                for (int i = 0; i < count && ! in.isExhausted(); ++i)
                {
                    TabNote note;
                    readNote (in, event, note);
                    event.notes.push_back (std::move (note));
                }
                break;
            }

            default:
                // The change is filed under event.position as it stands when the tag arrives, so
                // the position field must come before any change tags. writeEvent puts tagEvent
                // first.
                if (tag >= tagFirstChange && tag <= tagLastChange)
                    track.settingChanges[event.position][tag - tagFirstChange] = readS8 (in);
                break;
        }
    });
}

void TabFxFormat::readNote (juce::InputStream& in, const TrackEvent& event, TabNote& note)
{
    readRecord (in, [&] (int tag) {
        switch (tag)
        {
            case tagNote5:
            // tagNote4 is the same header without the finger byte.
            case tagNote4:
                note.string = readU8 (in);
                note.fret = readU8 (in);
                note.velocity = readU8 (in);
                note.style = readU8 (in);
                if (tag == tagNote5)
                    note.finger = readU8 (in);
                break;

            case tagString: note.string = readU8 (in); break;
            case tagFret: note.fret = readU8 (in); break;

            case tagPitch:
                note.string = 0;
                // Converts an absolute pitch into a fret on string 0. With pitch 64, transpose 0
                // and open note 40, the fret is 24. A pitch below the open note wraps through the
                // unsigned byte, so 38 gives 254.
                note.fret = (std::uint8_t) (readU8 (in) - event.tuning.getTranspose() - event.tuning.getRawOpenNote (0));
                break;

            case tagStyle: note.style = readU8 (in); break;
            case tagVelocity: note.velocity = readU8 (in); break;
            case tagFinger: note.finger = readU8 (in); break;
            case tagTies: note.tieCount = readU8 (in); break;

            case tagRaw:
                note.raw = 0;
                for (int i = 0; i < 4; ++i)
                    note.raw |= (std::uint32_t) readU8 (in) << (8 * i);
                break;

            case tagBends:
            {
                // Any earlier bends on the note are cleared. A repeated key keeps its last value.
                note.bends.emplace();
                const int count = readS8 (in);
                for (int i = 0; i < count && ! in.isExhausted(); ++i)
                {
                    const int key = readU8 (in);
                    (*note.bends)[key] = readU8 (in);
                }
                break;
            }

            default: break;
        }
    });
}

void TabFxFormat::readTrailer (juce::InputStream& in, Song& song)
{
    // Returns null for an index the song lacks, so such records are still read past but their data
    // is dropped.
    const auto trackAt = [&song] (int index) -> Track* {
        return index >= 0 && index < (int) song.tracks.size() ? song.tracks[(std::size_t) index].get() : nullptr;
    };

    // Records for a track the song does not have are read and dropped.
    for (;;)
    {
        const int tag = readU8 (in);
        // Tag 11 ends the trailer, just as tag 1 does.
        if (in.isExhausted() || tag == tagEnd || tag == tagDiscardRest)
            return;

        switch (tag)
        {
            case tagSampleBank:
            {
                auto* track = trackAt (readU8 (in));
                auto bank = readSampleBank (in);
                if (track != nullptr)
                    track->sampleBank = bank;
                break;
            }

            case tagAudio:
            case tagOldAudio:
            {
                // The old forms carry no track byte and always belong to track 0.
                auto* track = trackAt (tag == tagAudio ? readU8 (in) : 0);
                auto block = readBlock (in);
                if (track != nullptr)
                    track->audioBlock = std::move (block);
                break;
            }

            case tagFrames:
            case tagOldFrames:
            {
                auto* track = trackAt (tag == tagFrames ? readU8 (in) : 0);
                const int count = in.readInt();
                auto block = readBlock (in);
                if (track != nullptr)
                {
                    // A negative frame count is stored as 0.
                    track->frameCount = std::max (count, 0);
                    track->frameBlock = std::move (block);
                }
                break;
            }

            case tagSampleData:
                // A data block outside a bank is read past and ignored.
                skipBlock (in);
                break;

            default:
                break;
        }
    }
}

//==============================================================================
SampleBank::Ptr TabFxFormat::readSampleBank (juce::InputStream& in)
{
    SampleBank::Ptr bank (new SampleBank());
    // Layout: level, sound count, groove count, the sound records, the groove records, then a
    // record of data blocks.
    bank->level = in.readFloat();
    const int soundCount = in.readInt();
    const int grooveCount = in.readInt();

    // Whether a record becomes a sound or a groove depends only on its marks, not on which count
    // it is read under.
    for (int i = 0; i < soundCount && ! in.isExhausted(); ++i)
        readSound (*bank, in);

    // The lowest sound of each channel also answers every key below it.
    for (int channel = 1; channel <= 7; ++channel)
    {
        Sampler::Sound* lowest = nullptr;
        for (auto& sound : bank->sounds)
            if (sound->channel == channel && (lowest == nullptr || sound->lowKey < lowest->lowKey))
                lowest = sound.get();
        if (lowest != nullptr)
            lowest->lowKey = 0;
    }

    for (int i = 0; i < grooveCount && ! in.isExhausted(); ++i)
        readSound (*bank, in);

    readRecord (in, [&] (int tag) {
        // Blocks are appended, so all of them form one encoded stream.
        if (tag == tagSampleData)
            readBlockInto (in, bank->encodedAudio, true);
    });

    // Each block would replace every sample from the whole data anyway, so
    // decoding once at the end gives the same bank.
    decodeOggVorbis (*bank, sampleBudget);
    return bank;
}

void TabFxFormat::readSound (SampleBank& bank, juce::InputStream& in)
{
    SoundRecord record;
    // A negative length is stored as 0.
    record.length = std::max (in.readInt(), 0);

    readRecord (in, [&] (int tag) {
        switch (tag)
        {
            case tagKeys:
            {
                record.rootKey = readS8 (in);
                const int low = readS8 (in);
                record.highKey = readS8 (in);
                // The low key never exceeds the high key: root 60, low 70 and high 64 give a low
                // key of 64.
                record.lowKey = std::min (low, record.highKey);
                break;
            }

            // writeSampleBank writes this tag twice, low velocity then high, and setVelocity
            // rebuilds the range from the two values.
            case tagVelocity: record.setVelocity (readS8 (in)); break;

            case tagLoop:
                record.loopStart = in.readInt();
                record.loopEnd = in.readInt();
                break;

            case tagTune: record.tune = readS8 (in); break;
            case tagChannel: record.channel = readS8 (in); break;
            case tagSoundValue: record.storedValue = in.readInt(); break;
            case tagOldKey: record.setOldKey (readS8 (in)); break;
            case tagMark: record.marks.insert (in.readInt()); break;
            default: break;
        }
    });

    // A record with at least one mark becomes a groove, and its key, velocity and loop fields are
    // dropped.
    if (! record.marks.empty())
    {
        Groove::Ptr groove (new Groove());
        groove->marks = std::move (record.marks);
        groove->length = record.length;
        bank.grooves.push_back (SampleBank::GroovePtr (groove.get()));
        return;
    }

    Sampler::Sound::Ptr sound;
    // The stereoSounds flag chosen at construction decides the type of every sound this reader
    // creates.
    if (stereoSounds)
        sound = new StereoSound();
    else
        sound = new MonoSound();

    record.applyTo (*sound);
    bank.addSound (sound);
}

//==============================================================================
bool TabFxFormat::write (juce::OutputStream& output, const Song& song)
{
    // Failing here returns before anything is written to output.
    if (! countsFit (song))
        return false;

    // The whole file is built in memory, so output gets a single write at the end.
    juce::MemoryOutputStream memory;
    Writer w { memory };

    w.byte (tagVersion);
    w.int32 (formatVersion);
    for (int text = 2; text <= 4; ++text)
    {
        // Tags 3 to 5 carry texts 2 to 4, as readSongBody expects.
        w.byte (text + 1);
        w.text (song.texts[(std::size_t) text]);
    }
    w.byte (tagHeaderValue);
    w.int32 (song.headerValue);

    for (const auto& track : song.tracks)
    {
        w.byte (tagTrack);
        writeTrack (w, *track);
    }

    // Event lists follow all track records so that each index byte names a track the reader
    // already holds. Tracks with no events get no list.
    for (std::size_t i = 0; i < song.tracks.size(); ++i)
    {
        const auto& track = *song.tracks[i];
        if (track.events.empty())
            continue;

        w.byte (tagEventList);
        w.byte ((int) i);
        w.int32 (track.getNumEvents());
        for (const auto& event : track.events)
            writeEvent (w, track, event);
    }
    // This tag closes the body, and trailer records follow it.
    w.byte (tagEnd);

    for (std::size_t i = 0; i < song.tracks.size(); ++i)
        if (const auto& block = song.tracks[i]->audioBlock)
        {
            w.byte (tagAudio);
            w.byte ((int) i);
            w.block (block->getData(), block->getSize());
        }

    for (std::size_t i = 0; i < song.tracks.size(); ++i)
    {
        const auto& track = *song.tracks[i];
        // Frames are written only with a positive count and a block.
        if (track.frameBlock != nullptr && track.frameCount > 0)
        {
            w.byte (tagFrames);
            w.byte ((int) i);
            w.int32 (track.frameCount);
            w.block (track.frameBlock->getData(), track.frameBlock->getSize());
        }
    }

    for (std::size_t i = 0; i < song.tracks.size(); ++i)
        if (const auto& bank = song.tracks[i]->sampleBank)
            writeSampleBank ((int) i, *bank, memory);

    bool written = output.write (memory.getData(), memory.getDataSize());
    // The flush comes before the status check so that buffered errors are reported.
    output.flush();

    // A file stream buffers, so its errors show only in its status after the flush.
    if (auto* file = dynamic_cast<juce::FileOutputStream*> (&output))
        written = written && file->getStatus().wasOk();

    return written;
}

void TabFxFormat::writeSampleBank (int trackIndex, const SampleBank& bank, juce::OutputStream& output)
{
    // A bank with no encoded audio writes nothing, so it is not saved at all.
    if (bank.encodedAudio.isEmpty())
        return;

    Writer w { output };
    w.byte (tagSampleBank);
    w.byte (trackIndex);
    w.float32 (bank.level);
    w.int32 ((int) bank.sounds.size());

    std::vector<const Groove*> grooves;
    // Only items that are Groove objects are written, and the count written below is the count of
    // that filtered list.
    for (const auto& item : bank.grooves)
        if (auto* groove = dynamic_cast<const Groove*> (item.get()))
            grooves.push_back (groove);
    w.int32 ((int) grooves.size());

    for (const auto& sound : bank.sounds)
    {
        // Each sound record is its length followed by tags. Keys go in root, low, high order, the
        // order tagKeys reads them.
        w.int32 (sound->getNumSamples());
        w.byte (tagKeys);
        w.byte (sound->rootKey);
        w.byte (sound->lowKey);
        w.byte (sound->highKey);
        if (sound->storedValue != 0)
        {
            w.byte (tagSoundValue);
            w.int32 (sound->storedValue);
        }
        w.byte (tagVelocity);
        w.byte (sound->lowVelocity);
        w.byte (tagVelocity);
        w.byte (sound->highVelocity);
        w.byte (tagLoop);
        w.int32 (sound->loopStart);
        w.int32 (sound->loopEnd);
        w.byte (tagTune);
        w.byte (sound->tuneCents);
        // Channel 0 is omitted, and the reader's default is 0.
        if (sound->channel > 0)
        {
            w.byte (tagChannel);
            w.byte (sound->channel);
        }
        w.byte (tagEnd);
    }

    for (const auto* groove : grooves)
    {
        // A groove record is its length and its marks. A groove with no marks reads back as a
        // sound.
        w.int32 (groove->length);
        for (int mark : groove->marks)
        {
            w.byte (tagMark);
            w.int32 (mark);
        }
        w.byte (tagEnd);
    }

    writeSampleData (bank, output);
    // Closes the data-block record that readSampleBank reads with readRecord.
    w.byte (tagEnd);
}

void TabFxFormat::writeSampleData (const SampleBank& bank, juce::OutputStream& output)
{
    Writer w { output };
    w.byte (tagSampleData);
    // The whole encoded stream goes out as one block, which readSampleBank appends to an empty
    // buffer.
    w.block (bank.encodedAudio.getData(), bank.encodedAudio.getSize());
}

//==============================================================================
SampleBank::Ptr TabFxFormat::readFirstTrackBank (juce::InputStream& input)
{
    // Stereo sounds and a full read, because the bank lives in the trailer, which a header-only
    // read skips.
    TabFxFormat format (true);
    auto song = format.read (input, {}, true, false);

    if (song == nullptr || song->tracks.empty())
        return nullptr;

    return song->tracks.front()->sampleBank;
}

SampleBank::Ptr TabFxFormat::readFirstTrackBank (const juce::File& folder, const juce::String& name)
{
    // A name such as "../x" resolves outside the folder, which the isAChildOf check below catches.
    const auto file = folder.getChildFile (name + ".tabfx");

    // The name comes from a script: it may pick a file in the folder, not elsewhere.
    if (! file.isAChildOf (folder) || ! file.existsAsFile())
        return nullptr;

    // A file that cannot be opened gives null, the same result as a missing one.
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return nullptr;

    return readFirstTrackBank (stream);
}
} // namespace corvane
