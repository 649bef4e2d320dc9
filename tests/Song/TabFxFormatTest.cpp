/*
 * Tests for TabFxFormat, the tag-based binary song reader and writer, plus Song's cached length
 * and undo stack. Byte streams are assembled with TabBytes and read through readBytes or
 * readBlock, where a null result means the reader rejected the input. A full song is built with
 * every field set, written, read back and compared field by field. Other tests check how the
 * reader handles unlisted tags, version numbers, the header-only mode, trailer records carrying
 * audio and frame blocks, and the old tuning form. The writer tests check that it refuses counts
 * that do not fit, or a stream that will not take bytes.
 */
#include "Song/TabFxFormat.h"
#include "Song/TabFxTestStreams.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using test::readBlock;
using test::readBytes;
using test::TabBytes;
using test::writeSong;

// A version tag of 2 followed by one empty track, with no end tag, so callers append whatever
// should follow.
TabBytes bodyWithOneTrack()
{
    return TabBytes().bytes ({ 43 }).int32 (2).emptyTrack();
}

// Starts an event list for one track, followed by an int32 count; the event records have to be
// appended after it.
TabBytes eventList (int track, int count)
{
    return TabBytes().bytes ({ 16, track }).int32 (count);
}

// Sets every field compared by expectNotesEqual to a value other than its default, so a field
// dropped on write or read fails the round trip.
TabNote fullNote (int string, int fret)
{
    TabNote n { (std::uint8_t) string, (std::uint8_t) fret, 90 };
    n.style = 3;
    n.tieCount = 1;
    n.finger = 2;
    n.raw = 0x01020304;
    n.bends = std::map<int, int> { { 0, 0 }, { 6, 4 }, { 12, 2 } };
    return n;
}

Song::Ptr makeFullSong()
{
    // The two tracks differ in comment, flag, muted, tagValue and tuning, so both branches of each
    // are written. Only track 1 carries audio and frame blocks.
    Song::Ptr song (new Song());
    song->texts[2] = "Title";
    // Non-ASCII UTF-8 text, to check that it survives the round trip.
    song->texts[3] = juce::String::fromUTF8 ("Artist \xc3\xa9");
    song->texts[4] = "Album";
    song->headerValue = -7;

    for (int t = 0; t < 2; ++t)
    {
        Track::Ptr track (new Track());
        track->name = "Track " + juce::String (t);
        track->comment = t == 0 ? "comment" : "";
        track->settings = { 9, 1, 25, 100, 30, -2, 0, 4, 5 };
        track->flag = t == 0;
        track->muted = t == 1;
        track->tagValue = t == 0 ? 12 : 0;
        track->tuning = t == 0 ? Tuning::bassDefault() : Tuning::fromNoteList ({ 38, 45, 50, 55, 59, 64, 69 });
        track->tuning.setTranspose (2);

        TrackEvent marker;
        marker.tuning = track->tuning;
        marker.position = 0;
        marker.chordKind = 0x34;
        track->insertEvent (marker);

        TrackEvent beat;
        beat.tuning = track->tuning;
        beat.kind = 0;
        beat.position = 250;
        beat.mark = 7;
        beat.group = 3;
        beat.notes = { fullNote (0, 3), TabNote { 2, 0, 64 } };
        track->insertEvent (beat);

        // Copies the beat and then changes its kind and position and clears its notes, so the held
        // event keeps the beat's mark, group and tuning.
        TrackEvent held = beat;
        held.kind = 2;
        held.position = 500;
        held.notes.clear();
        track->insertEvent (held);

        // One setting-change map at position 250, holding three entries including a negative
        // value.
        track->settingChanges[250] = { { 0, 90 }, { 3, -4 }, { 5, 1 } };

        if (t == 1)
        {
            track->audioBlock = std::make_unique<juce::MemoryBlock> ("RIFFdata", 8);
            track->frameBlock = std::make_unique<juce::MemoryBlock> ("frames", 6);
            track->frameCount = 3;
        }
        song->tracks.push_back (track);
    }
    return song;
}

void expectNotesEqual (const TabNote& a, const TabNote& b)
{
    EXPECT_EQ (a.string, b.string);
    EXPECT_EQ (a.fret, b.fret);
    EXPECT_EQ (a.velocity, b.velocity);
    EXPECT_EQ (a.style, b.style);
    EXPECT_EQ (a.tieCount, b.tieCount);
    EXPECT_EQ (a.finger, b.finger);
    EXPECT_EQ (a.raw, b.raw);
    EXPECT_EQ (a.bends, b.bends);
}

// Compares field by field rather than with one equality check, so a failure names the field that
// differs.
void expectSongsEqual (const Song& a, const Song& b)
{
    EXPECT_EQ (a.texts, b.texts);
    EXPECT_EQ (a.headerValue, b.headerValue);
    ASSERT_EQ (a.tracks.size(), b.tracks.size());

    for (std::size_t t = 0; t < a.tracks.size(); ++t)
    {
        const auto& x = *a.tracks[t];
        const auto& y = *b.tracks[t];
        EXPECT_EQ (x.name, y.name);
        EXPECT_EQ (x.comment, y.comment);
        EXPECT_EQ (x.settings, y.settings);
        EXPECT_EQ (x.flag, y.flag);
        EXPECT_EQ (x.muted, y.muted);
        EXPECT_EQ (x.tagValue, y.tagValue);
        // Open-note slots beyond the string count are not in the file.
        EXPECT_EQ (x.tuning.getStringCount(), y.tuning.getStringCount());
        EXPECT_EQ (x.tuning, y.tuning);
        EXPECT_EQ (x.settingChanges, y.settingChanges);
        EXPECT_EQ (x.barIndex, y.barIndex);
        EXPECT_EQ (x.frameCount, y.frameCount);
        EXPECT_EQ (x.audioBlock == nullptr, y.audioBlock == nullptr);
        if (x.audioBlock != nullptr && y.audioBlock != nullptr)
        {
            EXPECT_EQ (*x.audioBlock, *y.audioBlock);
        }
        if (x.frameBlock != nullptr && y.frameBlock != nullptr)
        {
            EXPECT_EQ (*x.frameBlock, *y.frameBlock);
        }

        ASSERT_EQ (x.events.size(), y.events.size());
        for (std::size_t i = 0; i < x.events.size(); ++i)
        {
            const auto& e = x.events[i];
            const auto& f = y.events[i];
            EXPECT_EQ (e.kind, f.kind);
            EXPECT_EQ (e.position, f.position);
            EXPECT_EQ (e.mark, f.mark);
            EXPECT_EQ (e.group, f.group);
            EXPECT_EQ (e.chordKind, f.chordKind);
            EXPECT_EQ (e.tuning.getStringCount(), f.tuning.getStringCount());
            EXPECT_EQ (e.tuning, f.tuning);
            ASSERT_EQ (e.notes.size(), f.notes.size());
            for (std::size_t n = 0; n < e.notes.size(); ++n)
                expectNotesEqual (e.notes[n], f.notes[n]);
        }
    }
}

/** An output stream that refuses every write. */
struct FailingStream : juce::OutputStream
{
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return 0; }
    bool write (const void*, size_t) override { return false; }
};
} // namespace

TEST (TabFxFormat, FullSongSurvivesWriteAndRead)
{
    const auto song = makeFullSong();
    const auto first = writeSong (*song);
    ASSERT_FALSE (first.isEmpty());

    const auto read = readBlock (first);
    ASSERT_NE (read, nullptr);
    expectSongsEqual (*song, *read);

    // Writing the song that was read must give identical bytes, so any field read differently from
    // how it was written shows up here.
    EXPECT_EQ (writeSong (*read), first) << "writing what was read gives the same bytes";
}

TEST (TabFxFormat, FileEdgeCases)
{
    // A single end tag: a song without tracks, and nothing for the script host.
    auto single = readBytes ({ 1 });
    ASSERT_NE (single, nullptr);
    EXPECT_TRUE (single->tracks.empty());
    juce::MemoryInputStream singleIn ("\x01", 1, false);
    // No tracks means there is no first-track bank to return.
    EXPECT_EQ (TabFxFormat::readFirstTrackBank (singleIn), nullptr);

    // The end tag as the very last byte succeeds; a stray tag 10 without end fails.
    EXPECT_NE (readBytes (bodyWithOneTrack().bytes ({ 10, 1 }).data), nullptr);
    // Tag 10 needs a byte after it, and a second 10 is not an end tag.
    EXPECT_EQ (readBytes (bodyWithOneTrack().bytes ({ 10 }).data), nullptr);
    EXPECT_EQ (readBytes (bodyWithOneTrack().bytes ({ 10, 10 }).data), nullptr);

    // The body fails on a tag it does not list, and on a later version.
    for (int tag : { 0, 2, 7, 9, 11, 13, 17, 44, 200 })
        EXPECT_EQ (readBytes (TabBytes().bytes ({ tag, 1 }).data), nullptr) << tag;
    EXPECT_EQ (readBytes (TabBytes().bytes ({ 43 }).int32 (3).bytes ({ 1 }).data), nullptr);
}

TEST (TabFxFormat, RecordsSkipUnlistedTagsAByteAtATime)
{
    // Track: tag 99 then a name; event: tag 99 then a position; note: tag 99 then a fret.
    auto bytes = TabBytes().bytes ({ 12, 99 }).bytes ({ 3 }).text ("bass").bytes ({ 1 });
    // Tag 99 appears inside a track, an event and a note record. The expected name, position and
    // fret only come out if each 99 is skipped alone and the next byte is read as a tag.
    bytes.append (eventList (0, 1)).bytes ({ 99, 8 }).int32 (40).bytes ({ 18, 1, 99, 20, 7, 1, 1, 1 });
    const auto song = readBytes (bytes.data);
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->tracks[0]->name, "bass");
    ASSERT_EQ (song->tracks[0]->events.size(), 1u);
    EXPECT_EQ (song->tracks[0]->events[0].position, 40);
    EXPECT_EQ (song->tracks[0]->events[0].notes.at (0).fret, 7);
}

TEST (TabFxFormat, EventsTakeTheirTracksTuningAndComeBackSorted)
{
    auto bytes = TabBytes().emptyTrack().bytes ({ 12, 36, 1, 2, 33, 38, 1 });
    bytes.append (eventList (0, 1)).bytes ({ 15, 0 }).int32 (5).bytes ({ 1 });
    bytes.append (eventList (1, 3));
    // Positions are written out of order as 300, 100, 200 and must be read back sorted as 100,
    // 200, 300.
    for (int position : { 300, 100, 200 })
        bytes.bytes ({ 15, 0 }).int32 (position).bytes ({ 1 });
    bytes.bytes ({ 1 });

    const auto song = readBytes (bytes.data);
    ASSERT_NE (song, nullptr);
    // The first track has no tuning tag, so its event carries the default guitar tuning.
    EXPECT_EQ (song->tracks[0]->events[0].tuning, Tuning (ProductKinds::guitar));

    const auto& second = *song->tracks[1];
    EXPECT_EQ (second.tuning.getStringCount(), 2);
    EXPECT_EQ (second.tuning.getTranspose(), 1);
    EXPECT_EQ (second.tuning.getRawOpenNote (2), 43);
    ASSERT_EQ (second.events.size(), 3u);
    EXPECT_EQ (second.events[0].position, 100);
    EXPECT_EQ (second.events[2].position, 300);
    // Every event takes a copy of its track's tuning bytes.
    EXPECT_EQ (second.events[0].tuning.getBytes(), second.tuning.getBytes());
}

TEST (TabFxFormat, NoteTagsAndKinds)
{
    // Tag 28 sets kind 1, tag 18 then makes it a beat; tag 21 pitch 45 on the
    // default tuning is string 0 fret 5; tag 26 replaces the bend map.
    auto bytes = bodyWithOneTrack().append (eventList (0, 1));
    bytes.bytes ({ 28, 1 }).int32 (10).bytes ({ 0, 0 });
    bytes.bytes ({ 18, 2 });
    bytes.bytes ({ 21, 45, 26, 1, 3, 3, 26, 2, 4, 8, 4, 9, 1 });
    bytes.bytes ({ 17, 2, 3, 100, 6, 27, 2, 25, 1, 2, 3, 4, 1 });
    bytes.bytes ({ 1, 1 });

    const auto song = readBytes (bytes.data);
    ASSERT_NE (song, nullptr);
    const auto& e = song->tracks[0]->events.at (0);
    // The kind set by tag 28 is overridden by the later tag 18, leaving a beat.
    EXPECT_EQ (e.kind, 0);
    ASSERT_EQ (e.notes.size(), 2u);
    EXPECT_EQ (e.notes[0].string, 0);
    EXPECT_EQ (e.notes[0].fret, 5);
    // Only the last tag 26's map is kept.
    EXPECT_EQ (e.notes[0].bends, (std::map<int, int> { { 4, 9 } }));
    EXPECT_EQ (e.notes[1].velocity, 100);
    EXPECT_EQ (e.notes[1].style, 6);
    EXPECT_EQ (e.notes[1].tieCount, 2);
    EXPECT_EQ (e.notes[1].raw, 0x04030201u);
}

TEST (TabFxFormat, HeaderOnlyStopsAtTheFirstEventList)
{
    const auto full = writeSong (*makeFullSong());
    const auto* p = static_cast<const std::uint8_t*> (full.getData());
    // Header-only read of a complete written song: both tracks are present, but reading stops
    // before any events or trailer audio.
    const auto header = readBytes (std::vector<std::uint8_t> (p, p + full.getSize()), true);
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->tracks.size(), 2u);
    EXPECT_TRUE (header->tracks[0]->events.empty());
    EXPECT_EQ (header->tracks[1]->audioBlock, nullptr);

    // Without events the body is read to its end and the trailer skipped.
    auto bytes = bodyWithOneTrack().bytes ({ 6 }).int32 (42).bytes ({ 1, 46 }).int32 (2).bytes ({ 7, 7 });
    const auto noEvents = readBytes (bytes.data, true);
    ASSERT_NE (noEvents, nullptr);
    EXPECT_EQ (noEvents->headerValue, 42);
    EXPECT_EQ (noEvents->tracks[0]->audioBlock, nullptr);
    EXPECT_NE (readBytes (bytes.data)->tracks[0]->audioBlock, nullptr);
}

TEST (TabFxFormat, TrailerRecords)
{
    struct Case
    {
        const char* name;
        TabBytes trailer;
        bool firstHasAudio, firstHasFrames;
        int frameCount;
    };
    const Case cases[] = {
        { "old audio form names the first track", TabBytes().bytes ({ 46 }).int32 (2).bytes ({ 5, 6 }), true, false, 0 },
        { "old frame form names the first track", TabBytes().bytes ({ 45 }).int32 (4).int32 (1).bytes ({ 9 }), false, true, 4 },
        { "a missing track is not touched", TabBytes().bytes ({ 49, 200 }).int32 (1).bytes ({ 5, 48, 3 }).int32 (2).int32 (1).bytes ({ 5, 49, 0 }).int32 (1).bytes ({ 8 }), true, false, 0 },
        { "tag 11 swallows the rest", TabBytes().bytes ({ 11, 49, 0 }).int32 (1).bytes ({ 5 }), false, false, 0 },
        { "tag 32 is read and dropped", TabBytes().bytes ({ 32 }).int32 (3).bytes ({ 49, 49, 49, 49, 0 }).int32 (1).bytes ({ 5 }), true, false, 0 },
        { "a negative frame count reads as none", TabBytes().bytes ({ 48, 0 }).int32 (-1).int32 (1).bytes ({ 9 }), false, true, 0 },
    };

    // Each trailer follows a one-track body and its end tag.
    for (const auto& c : cases)
    {
        auto bytes = bodyWithOneTrack().bytes ({ 1 }).append (c.trailer);
        const auto song = readBytes (bytes.data);
        ASSERT_NE (song, nullptr) << c.name;
        EXPECT_EQ (song->tracks[0]->audioBlock != nullptr, c.firstHasAudio) << c.name;
        EXPECT_EQ (song->tracks[0]->frameBlock != nullptr, c.firstHasFrames) << c.name;
        EXPECT_EQ (song->tracks[0]->frameCount, c.frameCount) << c.name;
    }

    // Tags 45 and 46 on a song without tracks are consumed and dropped.
    auto noTracks = TabBytes().bytes ({ 1, 46 }).int32 (1).bytes ({ 5, 45 }).int32 (1).int32 (1).bytes ({ 5, 1 });
    EXPECT_NE (readBytes (noTracks.data), nullptr);
}

TEST (TabFxFormat, OldTuningFormClampsItsCount)
{
    struct Case
    {
        int count, strings, firstNote;
    };
    // The count is clamped to 0 to 7. Count 100 reads seven notes starting at 28, while 0 and -3
    // read none and leave open note 0 at its default of 40.
    const Case cases[] = { { 4, 4, 28 }, { 100, 7, 28 }, { 0, 0, 40 }, { -3, 0, 40 } };
    for (const auto& c : cases)
    {
        auto bytes = TabBytes().bytes ({ 12, 14, c.count });
        // Appends exactly as many note bytes as the clamped count says the reader should consume.
        for (int i = 0; i < std::clamp (c.count, 0, 7); ++i)
            bytes.bytes ({ 28 + 5 * i });
        bytes.bytes ({ 3 }).text ("after").bytes ({ 1, 1 });

        const auto song = readBytes (bytes.data);
        ASSERT_NE (song, nullptr) << c.count;
        EXPECT_EQ (song->tracks[0]->tuning.getStringCount(), c.strings) << c.count;
        EXPECT_EQ (song->tracks[0]->tuning.getRawOpenNote (0), c.firstNote) << c.count;
        EXPECT_EQ (song->tracks[0]->name, "after") << c.count << ": the tag consumed all its bytes";
    }
}

TEST (TabFxFormat, WriterRefusals)
{
    const auto song = makeFullSong();
    FailingStream failing;
    EXPECT_FALSE (TabFxFormat().write (failing, *song));

    auto crowded = makeFullSong();
    // 128 notes in a single event do not fit, so the write is refused.
    crowded->tracks[0]->events[1].notes.resize (128);
    juce::MemoryOutputStream out;
    EXPECT_FALSE (TabFxFormat().write (out, *crowded));
    // The refusal happens before any byte is emitted, so the stream stays empty.
    EXPECT_EQ (out.getDataSize(), 0u) << "nothing is written when a count does not fit";

    Song many;
    for (int i = 0; i < 128; ++i)
        many.tracks.push_back (new Track());
    // 128 tracks are refused and 127 are accepted, on the same stream left empty by the earlier
    // refusal.
    EXPECT_FALSE (TabFxFormat().write (out, many));
    many.tracks.pop_back();
    EXPECT_TRUE (TabFxFormat().write (out, many));
}

TEST (Song, LengthIsTheLastEventOfTheLongestTrack)
{
    Song song;
    song.tracks.push_back (new Track());
    // A length of 0 is computed again on every call, so the insert below is seen.
    EXPECT_EQ (song.getLength(), 0);
    EXPECT_EQ (song.getLength(), 0) << "an empty result is not cached";

    TrackEvent late;
    late.position = 900;
    song.tracks.front()->insertEvent (late);
    EXPECT_EQ (song.getLength(), 900);

    song.tracks.front()->events.back().position = 1200;
    // Once a positive length has been computed it is cached, and changing a position directly does
    // not update it.
    EXPECT_EQ (song.getLength(), 900) << "a positive length stays cached";
}

TEST (Song, UndoStackKeepsOnlyPerformedCommands)
{
    struct Counter : Command
    {
        int& value;
        bool succeed;
        Counter (int& v, bool s) : value (v), succeed (s) {}
        // When succeed is false the && short-circuits, so value is not incremented and the command
        // reports failure.
        bool perform() override { return succeed && ++value > 0; }
        bool undo() override { --value; return true; }
    };

    int value = 0;
    Song song;
    EXPECT_FALSE (song.undo());
    EXPECT_TRUE (song.perform (std::make_unique<Counter> (value, true)));
    // A failed perform is not added to the stack, so only one command is counted and value stays
    // 1.
    EXPECT_FALSE (song.perform (std::make_unique<Counter> (value, false)));
    EXPECT_EQ (song.getNumCommands(), 1);
    EXPECT_EQ (value, 1);
    EXPECT_TRUE (song.undo());
    EXPECT_EQ (value, 0);
    // After undoing the only command, the stack is empty.
    EXPECT_EQ (song.getLastCommand(), nullptr);
}
} // namespace corvane
