#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace corvane
{
/** One tablature note: a fret on a string of the tuning it is played on, how
    hard it is played, how long it is held and with which finger.

    String and fret come first so that `{ string, fret }` builds a note. The
    string and fret bytes are kept as a file gave them (any 0..255); whoever
    indexes by them checks the range. Copies are deep (the bend map too).
*/
struct TabNote
{
    std::uint8_t string = 0;   // 0 = string 1, the lowest-sounding
    std::uint8_t fret = 0;     // 0 = open string
    std::uint8_t velocity = 0; // MIDI velocity; 0 = the note ends
    std::uint8_t style = 0;    // kept and written back, not interpreted
    std::uint8_t tieCount = 0; // following beats the note is held over
    std::uint8_t finger = 0;   // 1..4 from the fingering; 0 = none or open
    std::uint32_t raw = 0;     // four file bytes kept as they were
    std::uint32_t state = 0;   // 1 marks a note for the wait-for-note handler

    /** Bend curve: point 0..12 (twelfths of the note's length) -> value. */
    std::optional<std::map<int, int>> bends {};
};
} // namespace corvane
