#pragma once

#include <bit>
#include <cstdint>

namespace corvane
{
/** A set of MIDI notes 28..91 in 64 bits: bit k is note 28 + k.

    The recognisers report the notes of a frame in this form, and tunings are
    stored in patches as one. Notes are visited in ascending order, so the first
    n notes of a mask are always its n lowest. Notes outside 28..91 have no bit:
    adding one is refused, asking for one answers false.

    A plain value; safe on any thread.
*/
class PitchMask
{
public:
    static constexpr int lowestNote = 28;
    static constexpr int highestNote = 91;
    static constexpr int noteCount = 64;

    constexpr PitchMask() noexcept = default;
    constexpr explicit PitchMask (std::uint64_t bitsToUse) noexcept : bits (bitsToUse) {}

    constexpr std::uint64_t getBits() const noexcept { return bits; }

    static constexpr bool isRepresentable (int note) noexcept { return note >= lowestNote && note <= highestNote; }

    /** The single-note mask of note, or the empty mask when it has no bit. */
    static constexpr PitchMask ofNote (int note) noexcept
    {
        return isRepresentable (note) ? PitchMask (std::uint64_t { 1 } << (note - lowestNote)) : PitchMask();
    }

    constexpr bool contains (int note) const noexcept { return (bits & ofNote (note).bits) != 0; }

    /** Adds note; false when it has no bit. */
    constexpr bool add (int note) noexcept
    {
        if (! isRepresentable (note))
            return false;
        bits |= ofNote (note).bits;
        return true;
    }

    constexpr void remove (int note) noexcept { bits &= ~ofNote (note).bits; }
    constexpr void clear() noexcept { bits = 0; }

    constexpr bool isEmpty() const noexcept { return bits == 0; }
    constexpr int size() const noexcept { return std::popcount (bits); }

    /** The lowest and highest notes; -1 for an empty mask. */
    constexpr int lowest() const noexcept { return bits == 0 ? -1 : lowestNote + std::countr_zero (bits); }
    constexpr int highest() const noexcept { return bits == 0 ? -1 : highestNote - std::countl_zero (bits); }

    /** The n lowest notes of the mask. */
    constexpr PitchMask lowestNotes (int n) const noexcept
    {
        std::uint64_t rest = bits, kept = 0;
        for (int i = 0; i < n && rest != 0; ++i)
        {
            const auto lowestBit = rest & (~rest + 1);
            kept |= lowestBit;
            rest &= ~lowestBit;
        }
        return PitchMask (kept);
    }

    /** Calls visit (note) for every note, in ascending order. */
    template <typename Visitor>
    constexpr void forEachNote (Visitor&& visit) const
    {
        for (auto rest = bits; rest != 0; rest &= rest - 1)
            visit (lowestNote + std::countr_zero (rest));
    }

    constexpr PitchMask operator| (PitchMask other) const noexcept { return PitchMask (bits | other.bits); }
    constexpr PitchMask operator& (PitchMask other) const noexcept { return PitchMask (bits & other.bits); }
    constexpr PitchMask& operator|= (PitchMask other) noexcept { bits |= other.bits; return *this; }
    constexpr PitchMask& operator&= (PitchMask other) noexcept { bits &= other.bits; return *this; }
    constexpr bool operator== (const PitchMask&) const noexcept = default;

private:
    std::uint64_t bits = 0;
};
} // namespace corvane
