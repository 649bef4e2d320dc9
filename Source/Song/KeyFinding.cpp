/*
 * Counts pitch classes over every note of a track and picks the major-key tonic whose profile best
 * matches them, writing it into events of kind 1.
 */
#include "Song/KeyFinding.h"

#include "Engine/Music/Track.h"

#include <cmath>

namespace corvane
{
std::array<int, 12> countPitchClasses (const Track& track)
{
    std::array<int, 12> counts {};
    for (const auto& e : track.events)
        for (const auto& n : e.notes)
            ++counts[(std::size_t) (e.pitchOf (n) % 12)];
    return counts;
}

bool findKey (Track& track)
{
    // Weight of each semitone above the tonic in a major key.
    static constexpr std::array<float, 12> profile { 0.748f, 0.060f, 0.488f, 0.082f, 0.670f, 0.460f,
                                                     0.096f, 0.715f, 0.104f, 0.366f, 0.057f, 0.400f };
    const auto counts = countPitchClasses (track);

    int key = 0;
    // Starting at 0 with a strict comparison keeps the lowest tonic among equal scores.
    float bestScore = 0.0f;
    for (int tonic = 0; tonic < 12; ++tonic)
    {
        float score = 0.0f;
        for (int j = 0; j < 12; ++j)
            score += std::sqrt ((float) counts[(std::size_t) ((tonic + j) % 12)]) * profile[(std::size_t) j];

        if (score > bestScore)
        {
            bestScore = score;
            key = tonic;
        }
    }

    for (auto& e : track.events)
        if (e.kind == 1)
            e.key = (std::uint8_t) key;
    return true;
}
} // namespace corvane
