/*
 * Implements the ten-byte Tuning value and note naming. Constructors and makeDefault fill the
 * count and open-note bytes. The sounding-note queries add the transpose byte and a fret through
 * wrapping byte sums. The mask conversions pass raw open notes through PitchMask. Copies carry
 * bytes 0..8 and zero byte 9, so transposedCopy, fromNoteMask and assignIfFitsNoteMask all drop
 * the extra offset.
 */
#include "Engine/Music/Tuning.h"

#include <algorithm>

namespace corvane
{
namespace
{
    constexpr const char* pitchClassNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    constexpr int firstNamedNote = 28;
    constexpr int lastNamedNote = 87;
    constexpr int namedNoteCount = lastNamedNote - firstNamedNote + 1;

    struct OctaveNames
    {
        char names[namedNoteCount][4] {};
    };

    // Builds the name table at compile time, four chars per note 28..87: letter, '#' or a blank,
    // the octave digit note / 12 - 1, and a terminator; note 28 gives "E 1", 60 gives "C 4", 87
    // gives "D#6".
    constexpr OctaveNames makeOctaveNames()
    {
        OctaveNames table;
        for (int note = firstNamedNote; note <= lastNamedNote; ++note)
        {
            auto* name = table.names[note - firstNamedNote];
            const auto* pitchClass = pitchClassNames[note % 12];
            name[0] = pitchClass[0];
            name[1] = pitchClass[1] == '#' ? '#' : ' ';
            name[2] = (char) ('0' + note / 12 - 1);
            name[3] = 0;
        }
        return table;
    }

    constexpr OctaveNames octaveNames = makeOctaveNames();

    // Wraps the sum modulo 256, like all note bytes: 250 + 10 gives 4.
    std::uint8_t byteSum (int a, int b, int c = 0) noexcept
    {
        return (std::uint8_t) ((a + b + c) & 0xff);
    }
} // namespace

const char* getNoteName (int note, bool withOctave) noexcept
{
    // A negative note skips the pitch-class path and falls to the range check, so it gives "?" in
    // both forms.
    if (! withOctave && note >= 0)
        return pitchClassNames[note % 12];

    if (note < firstNamedNote || note > lastNamedNote)
        return "?";

    return octaveNames.names[note - firstNamedNote];
}

//==============================================================================
Tuning::Tuning (int productKind) noexcept
{
    makeDefault (productKind);
}

Tuning::Tuning (const Tuning& other) noexcept
{
    *this = other;
}

Tuning& Tuning::operator= (const Tuning& other) noexcept
{
    // Only bytes 0..8 are copied and byte 9 is zeroed; the copy constructor goes through here as
    // well.
    std::copy (other.bytes.begin(), other.bytes.begin() + 9, bytes.begin());
    bytes[9] = 0;
    return *this;
}

void Tuning::makeDefault (int productKind) noexcept
{
    auto setStrings = [this] (int count, std::array<std::uint8_t, 7> notes)
    {
        bytes[0] = (std::uint8_t) count;
        std::copy (notes.begin(), notes.end(), bytes.begin() + 1);
    };

    // An unknown product kind leaves the count and open-note bytes as they were; only bytes 8 and
    // 9 are cleared below.
    switch (productKind)
    {
        case ProductKinds::guitar: setStrings (6, { 40, 45, 50, 55, 59, 64, 69 }); break;
        case ProductKinds::bass:   setStrings (4, { 28, 33, 38, 43, 47, 52, 57 }); break;
        case ProductKinds::violin: setStrings (4, { 40, 45, 50, 55, 59, 64, 69 }); break;
        default: break;
    }

    bytes[8] = 0;
    bytes[9] = 0;
}

Tuning Tuning::fromSixNotes (const std::array<std::uint8_t, 6>& notes) noexcept
{
    Tuning tuning;
    tuning.bytes[0] = 6;
    std::copy (notes.begin(), notes.end(), tuning.bytes.begin() + 1);
    // The seventh slot is the sixth note plus five: 64 gives 69.
    tuning.bytes[7] = byteSum (notes[5], 5);
    return tuning;
}

Tuning Tuning::transposedCopy (int semitones) const noexcept
{
    // The copy keeps the transpose byte; only the counted raw open notes move, each wrapping
    // modulo 256.
    Tuning copy (*this);
    for (int i = 0; i < countedStrings(); ++i)
        copy.bytes[(size_t) (1 + i)] = byteSum (bytes[(size_t) (1 + i)], semitones);
    return copy;
}

int Tuning::countedStrings() const noexcept
{
    // Caps a count byte above 7 so loops over strings never read past byte 7.
    return std::min ((int) bytes[0], maxStrings);
}

void Tuning::setStringCount (int count) noexcept
{
    bytes[0] = (std::uint8_t) std::clamp (count, 0, maxStrings);
}

std::uint8_t Tuning::getRawOpenNote (int stringIndex) const noexcept
{
    return stringIndex >= 0 && stringIndex < maxStrings ? bytes[(size_t) (1 + stringIndex)] : 0;
}

void Tuning::setRawOpenNote (int stringIndex, std::uint8_t note) noexcept
{
    if (stringIndex >= 0 && stringIndex < maxStrings)
        bytes[(size_t) (1 + stringIndex)] = note;
}

std::uint8_t Tuning::openNote (int stringIndex) const noexcept
{
    // Raw 40 with transpose 2 sounds 42.
    return byteSum (getRawOpenNote (stringIndex), getTranspose());
}

std::uint8_t Tuning::noteAt (int stringIndex, int fret) const noexcept
{
    // Raw 45, transpose 0 and fret 7 give 52.
    return byteSum (getRawOpenNote (stringIndex), getTranspose(), fret);
}

std::uint8_t Tuning::noteOfTabNote (const TabNote& note) const noexcept
{
    return noteAt (note.string, note.fret);
}

std::uint8_t Tuning::lowestNote() const noexcept
{
    std::uint8_t lowest = 255;
    for (int i = 0; i < countedStrings(); ++i)
        lowest = std::min (lowest, openNote (i));
    return lowest;
}

std::uint8_t Tuning::highestOpenNote() const noexcept
{
    std::uint8_t highest = 0;
    for (int i = 0; i < countedStrings(); ++i)
        highest = std::max (highest, openNote (i));
    return highest;
}

std::uint8_t Tuning::stringForPitch (int pitch) const noexcept
{
    if (countedStrings() == 0 || pitch < lowestNote())
        return 0;

    std::uint8_t found = 0;
    // Every string is scanned and the last qualifying one wins: on the guitar default, pitch 57
    // selects index 3 (open 55), and fretForPitch then gives 2.
    for (int i = 0; i < countedStrings(); ++i)
        if (openNote (i) <= pitch)
            found = (std::uint8_t) i;
    return found;
}

std::uint8_t Tuning::fretForPitch (int pitch) const noexcept
{
    if (countedStrings() == 0 || pitch < lowestNote())
        return 0;
    return (std::uint8_t) (pitch - openNote (stringForPitch (pitch)));
}

Tuning Tuning::fromNotes (int count, const std::uint8_t* notes) noexcept
{
    if (count <= 0 || notes == nullptr)
        return Tuning (ProductKinds::guitar);

    Tuning tuning;
    tuning.setStringCount (count);
    tuning.bytes[1] = notes[0];
    // Slots past the list continue in steps of five from the previous slot: {40, 45} fills 40 45
    // 50 55 60 65 70. Only notes[0..6] are ever read.
    for (int k = 1; k < maxStrings; ++k)
        tuning.bytes[(size_t) (1 + k)] = k < count ? notes[k] : byteSum (tuning.bytes[(size_t) k], 5);
    return tuning;
}

Tuning Tuning::fromNoteList (const std::vector<std::uint8_t>& notes) noexcept
{
    return fromNotes ((int) std::min<std::size_t> (notes.size(), maxStrings), notes.data());
}

std::uint8_t Tuning::openStringSpan (const Tuning& tuning) noexcept
{
    if (tuning.countedStrings() == 0)
        return 1;

    // Guitar default: 64 - 40 = 24.
    std::uint8_t lowest = 255, highest = 0;
    for (int i = 0; i < tuning.countedStrings(); ++i)
    {
        lowest = std::min (lowest, tuning.openNote (i));
        highest = std::max (highest, tuning.openNote (i));
    }
    return (std::uint8_t) (highest - lowest);
}

bool Tuning::operator== (const Tuning& other) const noexcept
{
    // The count bytes themselves are not compared; the loop walks only this tuning's strings.
    if (bytes[8] != other.bytes[8] || bytes[9] != other.bytes[9])
        return false;

    for (int i = 0; i < countedStrings(); ++i)
        if (bytes[(size_t) (1 + i)] != other.bytes[(size_t) (1 + i)])
            return false;

    return true;
}

bool Tuning::fitsNoteMask() const noexcept
{
    // Tests the raw count byte, not the capped count, so a count above 7 is refused.
    if (bytes[0] > maxStrings)
        return false;

    PitchMask seen;
    for (int i = 0; i < countedStrings(); ++i)
    {
        // Transpose is ignored; two strings with the same raw note are refused because a mask
        // holds each note once.
        const auto note = (int) getRawOpenNote (i);
        if (! PitchMask::isRepresentable (note) || seen.contains (note))
            return false;
        seen.add (note);
    }
    return true;
}

PitchMask Tuning::toNoteMask() const noexcept
{
    if (! fitsNoteMask())
        return {};

    PitchMask mask;
    for (int i = 0; i < countedStrings(); ++i)
        mask.add (getRawOpenNote (i));
    return mask;
}

Tuning Tuning::fromNoteMask (PitchMask mask, const Tuning& base) noexcept
{
    Tuning tuning (base);
    int count = 0;

    // Notes arrive ascending and fill bytes 1 upward; count ends as the number written, at most 7.
    mask.lowestNotes (maxStrings).forEachNote ([&] (int note)
    {
        tuning.bytes[(size_t) (1 + count++)] = (std::uint8_t) note;
    });

    tuning.bytes[0] = (std::uint8_t) count;
    tuning.bytes[8] = 0;
    tuning.bytes[9] = 0;
    return tuning;
}

Tuning Tuning::fromNoteMask (PitchMask mask) noexcept
{
    // With an all-zero base, unused open-note slots are 0.
    return fromNoteMask (mask, Tuning());
}

bool Tuning::assignIfFitsNoteMask (const Tuning& candidate) noexcept
{
    // A refused candidate leaves this tuning unchanged, byte 9 included; an accepted one is copied
    // through operator=, which zeroes byte 9.
    if (! candidate.fitsNoteMask())
        return false;

    *this = candidate;
    return true;
}

juce::String Tuning::toText() const
{
    juce::StringArray names;
    // Uses raw notes without transpose or octave: the guitar default reads "E A D G B E".
    for (int i = 0; i < countedStrings(); ++i)
        names.add (getNoteName (getRawOpenNote (i), false));
    return names.joinIntoString (" ");
}
} // namespace corvane
