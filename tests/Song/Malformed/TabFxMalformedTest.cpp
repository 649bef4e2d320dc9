/*
 * Reads hand-built and mutated tab files through readBytes, which gives a song or null, and checks
 * that hostile counts, sizes and indices neither crash the reader nor produce impossible songs.
 * TabBytes assembles streams piece by piece. seedFiles writes three valid songs with writeSong as
 * material for cutting and mutating. The tests check which inputs read, what the read songs hold,
 * that trailer records for a track not in the song are skipped, and that oversized sample claims
 * are capped.
 */
#include "Song/TabFxTestStreams.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane
{
namespace
{
using test::makeEncodedBank;
using test::readBytes;
using test::TabBytes;
using test::writeSong;

// Largest 32-bit signed value, used as a hostile count or length.
constexpr std::int64_t int32Max = 0x7fffffff;

TabBytes oneTrackBody()
{
    // Each hand-made case starts from a body with one empty track and appends its record bytes.
    return TabBytes().emptyTrack();
}

std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    // Copies the block's bytes into a vector so seeds can be cut and mutated.
    return { p, p + block.getSize() };
}

/** Three seed files: plain tablature, one with a bank, one with frames and audio. */
std::vector<std::vector<std::uint8_t>> seedFiles()
{
    Song::Ptr song (new Song());
    song->texts[2] = "seed";
    // Two tracks of twelve events: every fourth event (i % 4 == 0) is kind 1 without notes, and
    // the rest carry two notes with varied string, fret, tie count and a two-point bend map.
    for (int t = 0; t < 2; ++t)
    {
        Track::Ptr track (new Track());
        track->name = "t";
        for (int i = 0; i < 12; ++i)
        {
            TrackEvent e;
            e.position = i * 100;
            e.kind = i % 4 == 0 ? 1 : 0;
            if (e.kind == 0)
            {
                TabNote n { (std::uint8_t) (i % 6), (std::uint8_t) i, 80 };
                n.tieCount = (std::uint8_t) (i % 3);
                n.bends = std::map<int, int> { { 0, 1 }, { 12, 3 } };
                e.notes = { n, TabNote { 5, 0, 60 } };
            }
            track->insertEvent (e);
        }
        // A setting change at position 100 adds one more record kind to the seeds.
        track->settingChanges[100] = { { 1, 30 } };
        song->tracks.push_back (track);
    }
    const auto plain = bytesOf (writeSong (*song));

    // The second seed adds a sample bank to track 0.
    song->tracks[0]->sampleBank = makeEncodedBank (2205);
    const auto withBank = bytesOf (writeSong (*song));

    // The third seed drops the bank and instead gives track 1 a zeroed 300-byte frame block with
    // frame count 5 and track 0 a zeroed 200-byte audio block.
    song->tracks[0]->sampleBank = nullptr;
    song->tracks[1]->frameBlock = std::make_unique<juce::MemoryBlock> (300, true);
    song->tracks[1]->frameCount = 5;
    song->tracks[0]->audioBlock = std::make_unique<juce::MemoryBlock> (200, true);
    const auto withFrames = bytesOf (writeSong (*song));

    return { plain, withBank, withFrames };
}
} // namespace

TEST (TabFxMalformed, HandMadeInputs)
{
    struct Case
    {
        const char* name;
        TabBytes bytes;
        bool readable;
    };
    // readable is the expected outcome: per the case names, event and note records with a track
    // index outside the song or a count beyond the bytes left give null, while bank, sound, block
    // and frame records with such values still leave a song.
    const Case cases[] = {
        { "tag 36 with 20 notes", TabBytes().bytes ({ 12, 36, 0, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 1, 1 }), true },
        { "tag 14 with 100", TabBytes().bytes ({ 12, 14, 100, 1, 2, 3, 4, 5, 6, 7, 1, 1 }), true },
        { "note on string 200 at fret 255", oneTrackBody().bytes ({ 16, 0 }).int32 (1).bytes ({ 18, 1, 29, 200, 255, 1, 0, 0, 1, 1, 1 }), true },
        { "event list for track 5 of one", oneTrackBody().bytes ({ 16, 5 }).int32 (1).bytes ({ 1, 1 }), false },
        { "event list for track -1", oneTrackBody().bytes ({ 16, 255 }).int32 (1).bytes ({ 1, 1 }), false },
        { "event count 2^31-1 with 3 bytes left", oneTrackBody().bytes ({ 16, 0 }).int32 (int32Max).bytes ({ 1, 1, 1 }), false }, // three events, then no end tag
        { "note count 127 with 2 bytes left", oneTrackBody().bytes ({ 16, 0 }).int32 (1).bytes ({ 18, 127, 1 }), false },
        { "bank counts 2^31-1 with 3 bytes left", oneTrackBody().bytes ({ 1, 31, 0 }).int32 (0).int32 (int32Max).int32 (int32Max).bytes ({ 1, 1, 1 }), true },
        { "sound length 2^31-1", oneTrackBody().bytes ({ 1, 31, 0 }).int32 (0).int32 (1).int32 (0).int32 (int32Max).bytes ({ 1, 1 }), true },
        { "sound length -7", oneTrackBody().bytes ({ 1, 31, 0 }).int32 (0).int32 (1).int32 (0).int32 (-7).bytes ({ 1, 1 }), true },
        { "block of 2^31-1", oneTrackBody().bytes ({ 1, 49, 0 }).int32 (int32Max).bytes ({ 1, 2, 3 }), true },
        { "block of -1", oneTrackBody().bytes ({ 1, 46 }).int32 (-1).bytes ({ 1, 2, 3 }), true },
        { "data block of 2^31-1", oneTrackBody().bytes ({ 1, 31, 0 }).int32 (0).int32 (0).int32 (0).bytes ({ 32 }).int32 (int32Max).bytes ({ 1 }), true },
        { "discarded block of -1", oneTrackBody().bytes ({ 1, 32 }).int32 (-1).bytes ({ 49, 0 }), true },
        { "frame count -1", oneTrackBody().bytes ({ 1, 48, 0 }).int32 (-1).int32 (2).bytes ({ 1, 2 }), true },
        { "bend count 127 with 1 byte left", oneTrackBody().bytes ({ 16, 0 }).int32 (1).bytes ({ 18, 1, 26, 127, 5 }), false },
    };

    for (const auto& c : cases)
    {
        // Only whether a song came back is checked here, not its contents.
        const auto song = readBytes (c.bytes.data);
        EXPECT_EQ (song != nullptr, c.readable) << c.name;
    }

    // Repeats the string 200, fret 255 case to check that the note's bytes are stored as read.
    const auto bad = readBytes (oneTrackBody().bytes ({ 16, 0 }).int32 (1).bytes ({ 18, 1, 29, 200, 255, 1, 0, 0, 1, 1, 1 }).data);
    ASSERT_NE (bad, nullptr);
    EXPECT_EQ (bad->tracks[0]->events.at (0).notes.at (0).string, 200) << "note bytes are kept as read";
    EXPECT_EQ (bad->tracks[0]->events.at (0).notes.at (0).fret, 255);

    // From the twenty values after tag 36, the reader keeps seven strings, and string 6 gets the
    // seventh value, 7.
    const auto many = readBytes (cases[0].bytes.data);
    EXPECT_EQ (many->tracks[0]->tuning.getStringCount(), 7);
    EXPECT_EQ (many->tracks[0]->tuning.getRawOpenNote (6), 7);
}

TEST (TabFxMalformed, TrailerRecordsForAMissingTrackAreConsumed)
{
    // A 441-frame encoded bank whose written record is reused as a trailer below.
    const auto bank = makeEncodedBank (441);
    Song::Ptr song (new Song());
    song->tracks.push_back (new Track());
    song->tracks[0]->sampleBank = bank;
    const auto bankBytes = bytesOf (writeSong (*song));

    // The bank record (tag 31 onwards) follows the body of the song without it.
    song->tracks[0]->sampleBank = nullptr;
    // The length of the song written without a bank is where the bank record begins in bankBytes,
    // which the assert confirms by finding tag 31 there.
    const auto at = bytesOf (writeSong (*song)).size();
    ASSERT_EQ (bankBytes[at], 31);

    // For each trailer tag, a record for track 200 of a one-track song is appended, then an audio
    // block record; the foreign record must be consumed so the next one still parses.
    for (int tag : { 31, 48, 49 })
    {
        auto bytes = TabBytes().emptyTrack().bytes ({ 1 });
        if (tag == 31)
        {
            bytes.data.insert (bytes.data.end(), bankBytes.begin() + (long) at, bankBytes.end());
            bytes.data[4] = 200;
        }
        else if (tag == 48)
            bytes.bytes ({ 48, 200 }).int32 (2).int32 (2).bytes ({ 9, 9 });
        else
            bytes.bytes ({ 49, 200 }).int32 (2).bytes ({ 9, 9 });
        // Tag 46 with a one-byte block 7, the record that must still reach track 0.
        bytes.bytes ({ 46 }).int32 (1).bytes ({ 7 });

        const auto read = readBytes (bytes.data);
        ASSERT_NE (read, nullptr) << tag;
        // The foreign record's bank is not given to the only track.
        EXPECT_EQ (read->tracks[0]->sampleBank, nullptr) << tag;
        ASSERT_NE (read->tracks[0]->audioBlock, nullptr) << tag << ": the next record is still read";
        EXPECT_EQ (read->tracks[0]->audioBlock->getSize(), 1u) << tag;
    }
}

TEST (TabFxMalformed, DecodedSamplesAreCapped)
{
    // One valid stream under a sound claiming 2^31-1 frames: it keeps nothing,
    // while a sound of sane length after it still decodes.
    const auto bank = makeEncodedBank (441);
    // A bank record of two sounds, each a length followed by one byte, then tag 32 and the encoded
    // stream.
    auto record = TabBytes().int32 (0).int32 (2).int32 (0);
    record.int32 (int32Max).bytes ({ 1 });
    record.int32 (441).bytes ({ 1 });
    record.bytes ({ 32 }).block (bank->encodedAudio).bytes ({ 1 });

    const auto song = readBytes (oneTrackBody().bytes ({ 1, 31, 0 }).append (record).data);
    ASSERT_NE (song, nullptr);
    const auto& sounds = song->tracks[0]->sampleBank->sounds;
    ASSERT_EQ (sounds.size(), 2u);
    // Both sounds keep nothing: the first claims 2^31-1 frames, and the second's frames would
    // begin after it.
    EXPECT_EQ (sounds[0]->getNumChannels(), 0);
    EXPECT_EQ (sounds[1]->getNumChannels(), 0) << "its frames lie past the capped one's, beyond any int offset";

    auto small = TabBytes().int32 (0).int32 (2).int32 (0);
    // Sounds of 1000 and 300000 frames, the second far longer than the 441-frame stream.
    small.int32 (1000).bytes ({ 1 }).int32 (300000).bytes ({ 1 });
    small.bytes ({ 32 }).block (bank->encodedAudio).bytes ({ 1 });
    const auto padded = readBytes (oneTrackBody().bytes ({ 1, 31, 0 }).append (small).data);
    ASSERT_NE (padded, nullptr);
    // Sound 1 keeps its full claimed length even though the stream holds only 441 frames.
    EXPECT_EQ (padded->tracks[0]->sampleBank->sounds[1]->getNumSamples(), 300000) << "frames past the stream are silence";
}

TEST (TabFxMalformed, ValidFileCutAtEveryOffset)
{
    // Every prefix up to 400 bytes is tried, then every seventh length; any song read from a
    // prefix may not hold more tracks than the seed's two.
    for (const auto& seed : seedFiles())
        for (std::size_t length = 0; length < seed.size(); length += (length < 400 ? 1 : 7))
        {
            const auto song = readBytes (std::vector<std::uint8_t> (seed.begin(), seed.begin() + (long) length));
            if (song != nullptr)
            {
                EXPECT_LE (song->tracks.size(), 2u);
            }
        }
}

TEST (TabFxMalformed, SeededMutationsGiveASongOrNull)
{
    // A fixed seed makes the 1800 mutated files the same on every run.
    std::mt19937 random (20261214);
    const auto seeds = seedFiles();
    const std::int64_t specials[] = { 0, -1, int32Max };
    int songs = 0;

    for (const auto& seed : seeds)
        for (int iteration = 0; iteration < 600; ++iteration)
        {
            auto data = seed;
            // One to four mutations per copy, stopping once the data is empty because the modulo
            // by its size needs a non-empty vector.
            const int mutations = 1 + (int) (random() % 4);
            for (int m = 0; m < mutations && ! data.empty(); ++m)
            {
                const auto at = random() % data.size();
                switch (random() % 5)
                {
                    // Flips one bit of the byte at at.
                    case 0: data[at] ^= (std::uint8_t) (1u << (random() % 8)); break;
                    // Truncates the file at at.
                    case 1: data.resize (at); break;
                    // Inserts one random byte before at.
                    case 2: data.insert (data.begin() + (long) at, (std::uint8_t) random()); break;
                    case 3:
                    {
                        // Duplicates a span of 1 to 32 bytes, clipped at the end, and inserts the
                        // copy at at.
                        const auto from = random() % data.size();
                        const auto length = std::min<std::size_t> (1 + random() % 32, data.size() - from);
                        // The span is copied first because inserting a range from data into itself
                        // would use iterators the insert invalidates.
                        const std::vector<std::uint8_t> span (data.begin() + (long) from, data.begin() + (long) (from + length));
                        data.insert (data.begin() + (long) at, span.begin(), span.end());
                        break;
                    }
                    default:
                    {
                        // Writes 0, -1 or 2^31-1 little-endian over up to four bytes, clipped at
                        // the end; 2^31-1 gives FF FF FF 7F.
                        const auto value = (std::uint32_t) specials[random() % 3];
                        for (std::size_t i = 0; i < 4 && at + i < data.size(); ++i)
                            data[at + i] = (std::uint8_t) (value >> (8 * i));
                        break;
                    }
                }
            }

            // Null is an accepted result; the reader only has to return.
            if (readBytes (data) != nullptr)
                ++songs;
        }

    // At least one mutated file must still read, so the mutations do not all reject.
    EXPECT_GT (songs, 0) << "some mutations still read as songs";
}
} // namespace corvane
