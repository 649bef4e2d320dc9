/*
 * Checks Tuning, a ten-byte value holding a string count, seven open-note bytes and two more
 * bytes. Defaults come per product kind. Copies, transposed copies and note-mask round trips are
 * compared byte for byte through getBytes. A sounding note adds transpose and fret to the raw open
 * note in byte arithmetic, so it wraps modulo 256. The PitchMask form holds only distinct notes
 * from 28 to 91; tunings outside that are refused rather than wrapped, and assignIfFitsNoteMask
 * keeps the old tuning when it refuses.
 */
#include "Engine/Music/Tuning.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane
{
namespace
{
    using Bytes = std::array<std::uint8_t, 10>;

    // Builds a tuning with one counted string per note, casting each note to a byte. The bytes
    // beyond the count and the extra offset stay as Tuning() leaves them.
    Tuning withOpenNotes (std::vector<int> notes, int transpose = 0)
    {
        Tuning tuning;
        tuning.setStringCount ((int) notes.size());
        for (size_t i = 0; i < notes.size(); ++i)
            tuning.setRawOpenNote ((int) i, (std::uint8_t) notes[i]);
        tuning.setTranspose ((std::uint8_t) transpose);
        return tuning;
    }
} // namespace

TEST (Tuning, IsTenBytesWithDefaultsPerProductKind)
{
    // Pins the size that the ten-element Bytes alias mirrors, so getBytes can be compared whole.
    static_assert (sizeof (Tuning) == 10);

    // In each default the first byte is the string count and the next seven are open notes. Bass
    // and violin count four strings, so their last three note bytes lie beyond the count.
    const struct { int kind; Bytes bytes; } cases[] = {
        { ProductKinds::guitar, { 6, 40, 45, 50, 55, 59, 64, 69, 0, 0 } },
        { ProductKinds::bass, { 4, 28, 33, 38, 43, 47, 52, 57, 0, 0 } },
        { ProductKinds::violin, { 4, 40, 45, 50, 55, 59, 64, 69, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Tuning (c.kind).getBytes(), c.bytes) << c.kind;

    // Another kind clears transpose and extra offset only.
    auto tuning = withOpenNotes ({ 30, 35 }, 7);
    tuning.setExtraOffset (3);
    tuning.makeDefault (100);
    // Count 2 and notes 30, 35 survive, while the transpose of 7 and the offset of 3 no longer
    // appear anywhere in the bytes.
    EXPECT_EQ (tuning.getBytes(), (Bytes { 2, 30, 35, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST (Tuning, CopiesClearTheExtraOffset)
{
    auto original = withOpenNotes ({ 28, 33, 38, 43 }, 2);
    original.setExtraOffset (5);

    // Copy construction and copy assignment keep the count, notes and transpose but reset the
    // extra offset to 0; the source keeps its 5.
    const Tuning constructed (original);
    // Starts as a guitar, so the assignment has to overwrite a different count and different
    // notes.
    Tuning assigned (ProductKinds::guitar);
    assigned = original;
    const auto transposed = original.transposedCopy (1);

    for (const Tuning* copy : { &constructed, static_cast<const Tuning*> (&assigned) })
    {
        EXPECT_EQ (copy->getExtraOffset(), 0);
        EXPECT_EQ (copy->getTranspose(), 2);
        EXPECT_EQ (copy->getStringCount(), 4);
        EXPECT_EQ (copy->getRawOpenNote (3), 43);
    }
    EXPECT_EQ (transposed.getExtraOffset(), 0);
    EXPECT_EQ (original.getExtraOffset(), 5);
}

TEST (Tuning, TransposedCopyRaisesOnlyCountedStringsModulo256)
{
    const auto bass = Tuning (ProductKinds::bass);
    // Bass notes 28, 33, 38, 43 drop by 2 on the four counted strings; 47, 52, 57 lie beyond the
    // count and stay as they are.
    EXPECT_EQ (bass.transposedCopy (-2).getBytes(), (Bytes { 4, 26, 31, 36, 41, 47, 52, 57, 0, 0 }));
    // 250 + 10 = 260 wraps to 4 in a byte; 40 + 10 = 50.
    EXPECT_EQ (withOpenNotes ({ 250, 40 }).transposedCopy (10).getBytes(), (Bytes { 2, 4, 50, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST (Tuning, FromSixNotesAddsAFourthAboveAsSeventhByte)
{
    const auto tuning = Tuning::fromSixNotes ({ 38, 45, 50, 55, 59, 64 });
    // The seventh note is the sixth plus 5: 64 + 5 = 69.
    EXPECT_EQ (tuning.getBytes(), (Bytes { 6, 38, 45, 50, 55, 59, 64, 69, 0, 0 }));
}

TEST (Tuning, SoundingNotesAddTransposeAndFretInBytes)
{
    auto bass = Tuning (ProductKinds::bass);
    bass.setTranspose (2);

    // With transpose 2: 28 + 2 + 0 = 30, 33 + 2 + 3 = 38, 43 + 2 + 12 = 57, and 43 + 2 + 255 = 300
    // wraps to 44.
    const struct { int string, fret, note; } cases[] = {
        { 0, 0, 30 }, { 1, 3, 38 }, { 3, 12, 57 }, { 3, 255, (43 + 2 + 255) % 256 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (bass.noteAt (c.string, c.fret), c.note) << c.string << "/" << c.fret;
        EXPECT_EQ (bass.noteOfTabNote ({ (std::uint8_t) c.string, (std::uint8_t) c.fret }), c.note);
    }
    // openNote adds the transpose (38 + 2 = 40), while getRawOpenNote returns the stored byte.
    EXPECT_EQ (bass.openNote (2), 40);
    EXPECT_EQ (bass.getRawOpenNote (2), 38);
    EXPECT_EQ (bass.getRawOpenNote (7), 0); // outside the seven strings
    // A negative index also yields 0 instead of reading outside the note bytes.
    EXPECT_EQ (bass.getRawOpenNote (-1), 0);
}

TEST (Tuning, LowestNoteAndOpenStringSpan)
{
    struct Case { const char* name; Tuning tuning; int lowest; int span; };
    auto bassUp2 = Tuning (ProductKinds::bass);
    bassUp2.setTranspose (2);

    // Lowest is the smallest sounding open note of the counted strings, and span is the highest
    // minus the lowest: bass 43 - 28 = 15, guitar 64 - 40 = 24. With transpose 10, {250, 40}
    // sounds 4 and 50, so the span is 46.
    const Case cases[] = {
        { "no strings", Tuning(), 255, 1 },
        { "bass", Tuning (ProductKinds::bass), 28, 15 },
        { "bass up 2", bassUp2, 30, 15 },
        { "guitar", Tuning (ProductKinds::guitar), 40, 24 },
        { "strings out of order", withOpenNotes ({ 43, 28, 38 }), 28, 15 },
        { "transpose wraps past 255", withOpenNotes ({ 250, 40 }, 10), 4, 46 },
        { "one string", withOpenNotes ({ 33 }), 33, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.tuning.lowestNote(), c.lowest) << c.name;
        EXPECT_EQ (Tuning::openStringSpan (c.tuning), c.span) << c.name;
    }
}

TEST (Tuning, ComparisonLooksOnlyAtTheLeftOperandsStrings)
{
    const auto four = withOpenNotes ({ 40, 45, 50, 55 });
    const auto six = withOpenNotes ({ 40, 45, 50, 55, 59, 64 });

    // Only the left tuning's four counted strings are compared, so four equals six but six does
    // not equal four. The cases after this show that transpose and extra offset are compared as
    // well.
    EXPECT_TRUE (four == six);
    EXPECT_FALSE (six == four);
    EXPECT_TRUE (six != four);

    auto otherTranspose = six;
    otherTranspose.setTranspose (1);
    EXPECT_FALSE (four == otherTranspose);

    auto otherOffset = six;
    otherOffset.setExtraOffset (1);
    EXPECT_FALSE (four == otherOffset);

    const auto otherString = withOpenNotes ({ 40, 45, 50, 54, 59, 64 });
    EXPECT_FALSE (four == otherString);

    EXPECT_TRUE (Tuning() == four); // no strings on the left: nothing to differ
}

TEST (Tuning, BassDefaultAsNoteMaskAndBack)
{
    const auto bass = Tuning (ProductKinds::bass);
    const auto mask = bass.toNoteMask();
    // Each bit is a note's distance from 28: the bass notes 28, 33, 38, 43 set bits 0, 5, 10 and
    // 15.
    EXPECT_EQ (mask.getBits(), (1u << 0) | (1u << 5) | (1u << 10) | (1u << 15));

    auto withTranspose = bass;
    withTranspose.setTranspose (3); // raw notes are stored; transpose is not applied
    EXPECT_EQ (withTranspose.toNoteMask(), mask);

    // The round trip gives count 4 and transpose 0. Both sides count four strings, so equality
    // holds in both directions.
    const auto back = Tuning::fromNoteMask (mask);
    EXPECT_EQ (back.getStringCount(), 4);
    EXPECT_EQ (back.getTranspose(), 0);
    EXPECT_TRUE (back == bass);
    EXPECT_TRUE (bass == back);
}

TEST (Tuning, FromNoteMaskKeepsTheSevenLowestInAscendingOrder)
{
    PitchMask nine;
    // Nine notes, more than the seven note bytes can hold.
    for (int note : { 91, 30, 45, 28, 60, 70, 33, 80, 50 })
        nine.add (note);

    const auto tuning = Tuning::fromNoteMask (nine);
    // The notes come back sorted and cut to seven, so 80 and 91, the two highest, are dropped.
    EXPECT_EQ (tuning.getBytes(), (Bytes { 7, 28, 30, 33, 45, 50, 60, 70, 0, 0 }));

    // Open notes given out of order come back sorted.
    const auto shuffled = withOpenNotes ({ 43, 28, 38, 33 });
    EXPECT_EQ (Tuning::fromNoteMask (shuffled.toNoteMask()).getBytes(), (Bytes { 4, 28, 33, 38, 43, 0, 0, 0, 0, 0 }));

    // Bytes beyond the count come from the base; transpose and offset are cleared.
    auto base = Tuning (ProductKinds::guitar);
    base.setTranspose (5);
    // Count 2 and notes 31, 35 come from the mask. The guitar's bytes 50 to 69 follow unchanged,
    // and its transpose of 5 is gone.
    EXPECT_EQ (Tuning::fromNoteMask (PitchMask::ofNote (35) | PitchMask::ofNote (31), base).getBytes(),
               (Bytes { 2, 31, 35, 50, 55, 59, 64, 69, 0, 0 }));

    // An empty mask gives a tuning with no strings.
    EXPECT_EQ (Tuning::fromNoteMask (PitchMask()).getStringCount(), 0);
}

TEST (Tuning, OnlyTuningsTheMaskCanHoldFitIt)
{
    struct Case { const char* name; Tuning tuning; bool fits; };
    // Count 7 makes the bass's unused notes 47, 52 and 57 count as strings. All seven are distinct
    // and lie within 28 to 91, so the tuning still fits.
    auto corruptCount = Tuning (ProductKinds::bass);
    corruptCount.setStringCount (7);
    auto withNoteInUnusedByte = Tuning (ProductKinds::bass); // bytes beyond the count do not matter
    withNoteInUnusedByte.setRawOpenNote (6, 3);

    // These cases bound the mask to 28 to 91: 26, 23 and 92 fall outside it, and a repeated 45
    // cannot be held twice.
    const Case cases[] = {
        { "bass", Tuning (ProductKinds::bass), true },
        { "guitar", Tuning (ProductKinds::guitar), true },
        { "lowest and highest notes", withOpenNotes ({ 28, 91 }), true },
        { "no strings", Tuning(), true },
        { "unused bytes", withNoteInUnusedByte, true },
        { "seven strings from the defaults", corruptCount, true },
        { "drop D", withOpenNotes ({ 26, 33, 38, 43 }), false },
        { "five-string low B", withOpenNotes ({ 23, 28, 33, 38, 43 }), false },
        { "above 91", withOpenNotes ({ 40, 92 }), false },
        { "a note twice", withOpenNotes ({ 40, 45, 45, 50 }), false },
    };

    // A fitting tuning maps to one bit per counted string, capped at seven.
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.tuning.fitsNoteMask(), c.fits) << c.name;
        if (! c.fits)
            EXPECT_TRUE (c.tuning.toNoteMask().isEmpty()) << c.name; // refused, never wrapped onto other bits
        else
            EXPECT_EQ (c.tuning.toNoteMask().size(), std::min (c.tuning.getStringCount(), 7)) << c.name;
    }
}

TEST (Tuning, AnUnstorableTuningIsRefusedAndTheOldOneKept)
{
    auto current = Tuning (ProductKinds::bass);

    for (const auto& refused : { withOpenNotes ({ 26, 33, 38, 43 }), withOpenNotes ({ 23, 28, 33, 38, 43 }) })
    {
        // Both refusals leave every byte of the bass unchanged.
        EXPECT_FALSE (current.assignIfFitsNoteMask (refused));
        EXPECT_EQ (current.getBytes(), Tuning (ProductKinds::bass).getBytes());
    }

    const auto fiveString = withOpenNotes ({ 28, 33, 38, 43, 48 });
    // Five distinct notes from 28 to 48 fit, so the count of 5 and the fifth note are taken over.
    EXPECT_TRUE (current.assignIfFitsNoteMask (fiveString));
    EXPECT_EQ (current.getStringCount(), 5);
    EXPECT_EQ (current.getRawOpenNote (4), 48);
}

TEST (Tuning, NoteNames)
{
    // With the octave, only notes 28 to 87 are named, as the note letter padded to two characters
    // followed by the octave. Without the octave, any non-negative note is named by its remainder
    // after dividing by 12: 1000 and 28 both leave 4 and read E, and 127 leaves 7 and reads G.
    const struct { int note; bool withOctave; const char* name; } cases[] = {
        { 28, true, "E 1" }, { 29, true, "F 1" }, { 30, true, "F#1" }, { 60, true, "C 4" },
        { 87, true, "D#6" }, { 88, true, "?" }, { 27, true, "?" }, { -1, true, "?" },
        { -1, false, "?" }, { 61, false, "C#" }, { 0, false, "C" }, { 28, false, "E" },
        { 127, false, "G" }, { 1000, false, "E" },
    };

    for (const auto& c : cases)
        EXPECT_STREQ (getNoteName (c.note, c.withOctave), c.name) << c.note << " " << c.withOctave;
}

TEST (Tuning, TextNamesTheOpenStrings)
{
    // Names the raw open notes of the counted strings without octaves, separated by single spaces.
    EXPECT_EQ (Tuning (ProductKinds::bass).toText(), "E A D G");
    EXPECT_EQ (Tuning (ProductKinds::guitar).toText(), "E A D G B E");
    EXPECT_EQ (withOpenNotes ({ 26, 33, 37 }, 4).toText(), "D A C#"); // raw notes, transpose not applied
    EXPECT_EQ (Tuning().toText(), "");
}
} // namespace corvane
