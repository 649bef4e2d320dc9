#pragma once

#include <cstdint>

namespace corvane
{
/** One tablature note: a fret on a string of the tuning it is played on.

    What a Tuning needs to find the sounding note, and how hard it is played;
    the song model extends it with timing and fingering.
*/
struct TabNote
{
    std::uint8_t string = 0;   // 0 = string 1, the lowest-sounding
    std::uint8_t fret = 0;     // 0 = open string
    std::uint8_t velocity = 0; // MIDI velocity; 0 = the note ends
};
} // namespace corvane
