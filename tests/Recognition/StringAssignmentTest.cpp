/*
 * Checks `StringAssignment`, which places a set of pitches on the six guitar strings at the lowest
 * `fretCost`. Each string's fret is measured from its open note (40, 45, 50, 55, 59, 64), and a
 * fret below the nut has 6 more subtracted before squaring. Input order and repeats do not matter,
 * and six or more pitches fill the strings with the lowest six. A recursive reference over every
 * order-preserving placement confirms the optimum for random sets, and the `PitchMask` overload
 * must agree with the span overload.
 */
#include "Recognition/StringAssignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <vector>

namespace corvane
{
namespace
{
using Strings = std::array<int, 6>;
// Marks a string that plays nothing; such a string adds 0 to the cost.
constexpr int E = StringAssignment::emptyString;

Strings assign (std::vector<int> pitches, float& cost)
{
    Strings out {};
    // `assignStrings` writes the six strings into `out` and returns the cost of that placement.
    cost = StringAssignment::assignStrings (std::span<const int> (pitches), out.data());
    return out;
}

// Independent reference: every order-preserving placement of the sorted pitches.
float cheapestPlacement (const std::vector<int>& sorted, size_t next, int firstString, Strings& current)
{
    // Once every sorted pitch is placed, the placement is scored with the real cost function, so
    // only the search is independent.
    if (next == sorted.size())
        return StringAssignment::fretCost (current[0], current[1], current[2], current[3], current[4], current[5]);

    float best = std::numeric_limits<float>::max();
    // Each pitch may go on any string above the previous pitch's string, so the placements keep
    // pitch order across the strings. If too few strings remain, `best` stays at the float
    // maximum.
    for (int s = firstString; s < 6; ++s)
    {
        current[(size_t) s] = sorted[next];
        best = std::min (best, cheapestPlacement (sorted, next + 1, s + 1, current));
        // Clearing the string after each try leaves `current` as it was for the caller's next
        // candidate.
        current[(size_t) s] = E;
    }
    return best;
}
} // namespace

TEST (StringAssignment, FretCostSquaresFretsAndPenalisesFretsBelowTheNut)
{
    EXPECT_EQ (StringAssignment::fretCost (E, E, E, E, E, E), 0.0f);
    EXPECT_EQ (StringAssignment::fretCost (40, 45, 50, 55, 59, 64), 0.0f);
    EXPECT_EQ (StringAssignment::fretCost (43, E, E, E, E, E), 9.0f);       // fret 3
    EXPECT_EQ (StringAssignment::fretCost (E, E, 48, E, E, E), 64.0f);      // fret -2 counts as -8
    // Fret 5 on string 0 gives 25; frets 2 on strings 1 and 5 give 4 each.
    EXPECT_EQ (StringAssignment::fretCost (45, 47, E, E, E, 66), 25.0f + 4.0f + 4.0f);
}

TEST (StringAssignment, PlacesSingleAndSmallSetsAsAGuitaristWould)
{
    struct Case
    {
        std::vector<int> pitches;
        Strings expected;
        float cost;
    };
    const Case cases[] {
        { {}, { E, E, E, E, E, E }, 0.0f },
        { { 45 }, { E, 45, E, E, E, E }, 0.0f },
        { { 47 }, { E, 47, E, E, E, E }, 4.0f },        // beats fret 7 on string 1, fret -9 on string 3
        { { 64 }, { E, E, E, E, E, 64 }, 0.0f },
        { { 28 }, { 28, E, E, E, E, E }, 324.0f },      // fret 28 - 40 - 6 = -18, the least bad
        { { 40, 45, 50 }, { 40, 45, 50, E, E, E }, 0.0f },
        { { 52, 40 }, { 40, E, 52, E, E, E }, 4.0f },   // input order does not matter
        { { 45, 45, 50 }, { E, 45, 50, E, E, E }, 0.0f }, // a repeated pitch is one pitch
    };

    for (const auto& c : cases)
    {
        float cost = -1.0f;
        const Strings got = assign (c.pitches, cost);
        EXPECT_EQ (got, c.expected) << "first pitch " << (c.pitches.empty() ? -1 : c.pitches[0]);
        EXPECT_EQ (cost, c.cost);
    }
}

TEST (StringAssignment, EqualCostsGoToTheHigherStrings)
{
    // Strings 3-4-5 (frets 0, 1, -2) and strings 2-3-4 (frets 5, 6, 2) both cost 65.
    float cost = 0.0f;
    EXPECT_EQ (assign ({ 50, 56, 57 }, cost), (Strings { E, E, 50, 56, 57, E }));
    EXPECT_EQ (cost, 65.0f);
    EXPECT_EQ (StringAssignment::fretCost (E, 50, 56, 57, E, E), 65.0f);
}

TEST (StringAssignment, SixOrMorePitchesFillTheStringsWithTheLowestSixRegardlessOfCost)
{
    float cost = 0.0f;
    // Of seven pitches, 70 is dropped, and 30 to 35 go onto strings 0 to 5 in order, however
    // costly the frets.
    EXPECT_EQ (assign ({ 70, 30, 31, 32, 33, 34, 35 }, cost), (Strings { 30, 31, 32, 33, 34, 35 }));
    EXPECT_EQ (cost, StringAssignment::fretCost (30, 31, 32, 33, 34, 35));

    Strings fromMask {};
    // Bit b stands for note 28 + b, so bits 2 to 8 are notes 30 to 36.
    const PitchMask seven (0x7Full << 2); // notes 30..36
    StringAssignment::assignStrings (seven, fromMask.data());
    EXPECT_EQ (fromMask, (Strings { 30, 31, 32, 33, 34, 35 }));
}

TEST (StringAssignment, FindsTheCheapestOrderedPlacementForAnySetUpToFive)
{
    std::mt19937 random (7);
    std::uniform_int_distribution<int> pitch (28, 80);
    std::uniform_int_distribution<int> size (1, 5);

    for (int trial = 0; trial < 400; ++trial)
    {
        std::vector<int> pitches;
        PitchMask mask;
        const int n = size (random);
        while ((int) pitches.size() < n)
        {
            const int p = pitch (random);
            // Repeated pitches are skipped so the reference, which treats each entry as its own
            // pitch, sees the same distinct set as the mask.
            if (mask.contains (p))
                continue;
            mask.add (p);
            pitches.push_back (p);
        }

        std::vector<int> sorted (pitches);
        std::sort (sorted.begin(), sorted.end());
        Strings scratch { E, E, E, E, E, E };
        const float expected = cheapestPlacement (sorted, 0, 0, scratch);

        float cost = 0.0f;
        const Strings got = assign (pitches, cost);
        EXPECT_EQ (cost, expected);
        // The returned cost must be the cost of the returned placement, not just the best value
        // found.
        EXPECT_EQ (StringAssignment::fretCost (got[0], got[1], got[2], got[3], got[4], got[5]), cost);

        Strings fromMask {};
        // The mask overload must return the same cost and the same strings as the span overload.
        EXPECT_EQ (StringAssignment::assignStrings (mask, fromMask.data()), cost);
        EXPECT_EQ (fromMask, got);
    }
}
} // namespace corvane
