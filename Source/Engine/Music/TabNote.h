#pragma once

#include <cstdint>

namespace corvane
{
/** One tablature note: a fret on a string of the tuning it is played on.

    Only what a Tuning needs to find the sounding note; the song model extends
    it with velocity, timing and fingering.
*/
struct TabNote
{
    std::uint8_t string = 0; // 0 = string 1, the lowest-sounding
    std::uint8_t fret = 0;   // 0 = open string
};
} // namespace corvane
