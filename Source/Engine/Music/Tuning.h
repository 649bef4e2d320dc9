#pragma once

#include "Engine/Music/PitchMask.h"
#include "Engine/Music/TabNote.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace corvane
{
/** The product kinds (editions) whose default tunings Tuning knows. */
namespace ProductKinds
{
    constexpr int guitar = 10;
    constexpr int bass = 20;
    constexpr int violin = 30;
    constexpr int bellwyn = 100;
} // namespace ProductKinds

/** An instrument's open strings in exactly 10 bytes.

    Byte 0 is the string count (0..7), bytes 1..7 the raw open MIDI notes of
    strings 1..7 (string 1 sounds lowest; bytes beyond the count are carried
    but unused), byte 8 a transpose added to every open note wherever a
    sounding note is computed, byte 9 an extra offset for one tablature
    computation. All note arithmetic is in unsigned bytes (modulo 256).

    Byte 9 does not travel: every constructor and every copy clears it.
    Comparison is deliberately one-sided: only the left operand's strings (and
    bytes 8 and 9) are compared, so a 4-string tuning equals a 6-string one that
    starts the same way, but not the other way round.

    Patches store a tuning as a PitchMask of its raw open notes. That form
    holds only notes 28..91, once each; fitsNoteMask says whether a tuning can
    be stored, and toNoteMask refuses (empty mask) one that cannot.

    A plain value; safe on any thread. toText allocates (message thread).
*/
class Tuning
{
public:
    static constexpr int maxStrings = 7;

    /** No strings, every byte 0. */
    Tuning() noexcept = default;

    /** The default tuning of a product kind (see makeDefault), on zeroed bytes. */
    explicit Tuning (int productKind) noexcept;

    Tuning (const Tuning& other) noexcept;
    Tuning& operator= (const Tuning& other) noexcept;

    /** Guitar (10): 6 strings 40 45 50 55 59 64 (seventh byte 69); bass (20): 4
        strings 28 33 38 43 (47 52 57 beyond); violin (30): 4 strings 40 45 50 55
        (59 64 69 beyond). Transpose and extra offset 0. Any other kind clears
        only bytes 8 and 9. */
    void makeDefault (int productKind) noexcept;

    /** Six strings, lowest first; the seventh byte is the sixth note + 5. */
    static Tuning fromSixNotes (const std::array<std::uint8_t, 6>& notes) noexcept;

    /** A copy with every counted open note raised by semitones (modulo 256). */
    Tuning transposedCopy (int semitones) const noexcept;

    int getStringCount() const noexcept { return bytes[0]; }
    void setStringCount (int count) noexcept;

    /** Raw open note of string i (0-based), transpose not applied; 0 for an index outside 0..6. */
    std::uint8_t getRawOpenNote (int stringIndex) const noexcept;
    void setRawOpenNote (int stringIndex, std::uint8_t note) noexcept;

    std::uint8_t getTranspose() const noexcept { return bytes[8]; }
    void setTranspose (std::uint8_t transpose) noexcept { bytes[8] = transpose; }

    std::uint8_t getExtraOffset() const noexcept { return bytes[9]; }
    void setExtraOffset (std::uint8_t offset) noexcept { bytes[9] = offset; }

    /** Sounding note of string i open: raw open note + transpose. */
    std::uint8_t openNote (int stringIndex) const noexcept;

    /** Sounding note of string i at a fret: raw open note + transpose + fret. */
    std::uint8_t noteAt (int stringIndex, int fret) const noexcept;

    /** Sounding note of a tablature note on this tuning. */
    std::uint8_t noteOfTabNote (const TabNote& note) const noexcept;

    /** The lowest sounding open note; 255 without strings. */
    std::uint8_t lowestNote() const noexcept;

    /** Highest minus lowest sounding open note (modulo 256); 1 without strings. */
    static std::uint8_t openStringSpan (const Tuning& tuning) noexcept;
    std::uint8_t noteSpan() const noexcept { return openStringSpan (*this); }

    /** The highest sounding open note; 0 without strings. */
    std::uint8_t highestOpenNote() const noexcept;

    /** The highest-numbered string whose sounding open note is at or below
        pitch; 0 without strings or for a pitch below the lowest open note. */
    std::uint8_t stringForPitch (int pitch) const noexcept;

    /** pitch minus the open note of stringForPitch; 0 in the same two cases. */
    std::uint8_t fretForPitch (int pitch) const noexcept;

    /** Strings from a list of open notes (at most 7 counted): a slot the list
        does not reach, up to the seventh, is the previous slot + 5; an empty
        list gives the six-string guitar tuning. */
    static Tuning fromNoteList (const std::vector<std::uint8_t>& notes) noexcept;
    static Tuning fromNotes (int count, const std::uint8_t* notes) noexcept;

    Tuning octaveUp() const noexcept { return transposedCopy (12); }
    static Tuning bassDefault() noexcept { return Tuning (ProductKinds::bass); }

    /** Bytes 8 and 9 equal and the first (left operand's count) open notes equal. */
    bool operator== (const Tuning& other) const noexcept;
    bool operator!= (const Tuning& other) const noexcept { return ! operator== (other); }

    /** Whether the tuning survives storage as a PitchMask: at most 7 strings,
        every counted raw open note within 28..91 and none twice. */
    bool fitsNoteMask() const noexcept;

    /** The raw open notes as a mask (transpose not applied); the empty mask
        when the tuning does not fit (see fitsNoteMask). */
    PitchMask toNoteMask() const noexcept;

    /** Strings from the notes of a mask in ascending order, at most the 7
        lowest; transpose and extra offset 0; open-note bytes beyond the count
        are taken from base. */
    static Tuning fromNoteMask (PitchMask mask, const Tuning& base) noexcept;
    static Tuning fromNoteMask (PitchMask mask) noexcept;

    /** Replaces this tuning by candidate when candidate fits a note mask;
        otherwise keeps this one and returns false. For setters that store the
        tuning in a patch. */
    bool assignIfFitsNoteMask (const Tuning& candidate) noexcept;

    /** Pitch-class names of the counted raw open notes, joined by blanks ("E A D G"). */
    juce::String toText() const;

    /** The 10 bytes as they are stored. */
    const std::array<std::uint8_t, 10>& getBytes() const noexcept { return bytes; }

private:
    int countedStrings() const noexcept;

    std::array<std::uint8_t, 10> bytes {};
};

static_assert (sizeof (Tuning) == 10);

/** Name of a MIDI note, a static string. Without octave: the pitch class
    ("C", "C#", ... "B", sharps only). With octave: notes 28..87 as letter,
    '#' or a blank, and the octave digit ("E 1", "F#1", "C 4", "D#6"). Every
    other note, and a negative note in either form, gives "?". */
const char* getNoteName (int note, bool withOctave) noexcept;
} // namespace corvane
