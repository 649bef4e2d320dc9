#pragma once

#include <random>
#include <string>

namespace corvane::test
{
/** Damages a file's text the ways broken or hostile files come: cut short, a few
    bytes replaced by any byte, or a fragment inserted somewhere. The three take
    turns by round; random decides where. */
inline std::string mangle (std::string data, int round, std::mt19937& random, const std::string& fragment)
{
    if (data.empty())
        return fragment;
    switch (round % 3)
    {
        case 0: data.resize (random() % data.size()); break;
        case 1:
            for (int flips = 0; flips < 4; ++flips)
                data[random() % data.size()] = (char) (random() % 256);
            break;
        default: data.insert (random() % data.size(), fragment); break;
    }
    return data;
}
} // namespace corvane::test
