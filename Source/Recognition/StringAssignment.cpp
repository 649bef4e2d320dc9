#include "Recognition/StringAssignment.h"

#include <algorithm>
#include <limits>

namespace corvane
{
namespace
{
float costOf (const int assignment[StringAssignment::stringCount]) noexcept
{
    return StringAssignment::fretCost (assignment[0], assignment[1], assignment[2],
                                       assignment[3], assignment[4], assignment[5]);
}

// Tries every way of putting the n ascending pitches on n distinct strings in
// ascending order. The string tuples are visited in descending lexicographic order
// and only a strictly cheaper tuple replaces the kept one, so on equal cost the
// fingering on higher strings wins.
float searchAssignments (const int* pitches, int n, int out[StringAssignment::stringCount]) noexcept
{
    constexpr int strings = StringAssignment::stringCount;

    // Start from the lexicographically largest tuple (6 - n .. 5) and step down.
    int tuple[strings] {};
    for (int i = 0; i < n; ++i)
        tuple[i] = strings - n + i;

    float best = std::numeric_limits<float>::max();
    std::fill (out, out + strings, StringAssignment::emptyString);

    for (;;)
    {
        int candidate[strings];
        std::fill (candidate, candidate + strings, StringAssignment::emptyString);
        for (int i = 0; i < n; ++i)
            candidate[tuple[i]] = pitches[i];

        const float cost = costOf (candidate);
        if (cost < best)
        {
            best = cost;
            std::copy (candidate, candidate + strings, out);
        }

        // Next smaller tuple: lower the rightmost position that can go down while
        // staying above its left neighbour, then push everything after it as high
        // as it can go.
        int i = n - 1;
        while (i >= 0 && tuple[i] == (i == 0 ? 0 : tuple[i - 1] + 1))
            --i;
        if (i < 0)
            break;
        --tuple[i];
        for (int j = i + 1; j < n; ++j)
            tuple[j] = strings - n + j;
    }

    return best;
}

float assignSorted (const int* pitches, int count, int out[StringAssignment::stringCount]) noexcept
{
    constexpr int strings = StringAssignment::stringCount;

    if (count == 0)
    {
        std::fill (out, out + strings, StringAssignment::emptyString);
        return 0.0f;
    }

    if (count >= strings)
    {
        std::copy (pitches, pitches + strings, out);
        return costOf (out);
    }

    return searchAssignments (pitches, count, out);
}
} // namespace

float StringAssignment::fretCost (int p1, int p2, int p3, int p4, int p5, int p6) noexcept
{
    const int pitches[stringCount] { p1, p2, p3, p4, p5, p6 };
    float cost = 0.0f;

    for (int s = 0; s < stringCount; ++s)
    {
        if (pitches[s] == emptyString)
            continue;

        int fret = pitches[s] - openNotes[s];
        if (fret < 0)
            fret -= 6;
        cost += (float) (fret * fret);
    }

    return cost;
}

float StringAssignment::assignStrings (std::span<const int> pitches, int out[stringCount]) noexcept
{
    // Only the six lowest distinct pitches can ever be placed, so keep just those,
    // sorted, and know whether there were six or more.
    int lowest[stringCount];
    int count = 0;

    for (const int p : pitches)
    {
        if (std::find (lowest, lowest + count, p) != lowest + count)
            continue;

        if (count == stringCount && p >= lowest[count - 1])
            continue;

        int i = std::min (count, stringCount - 1);
        while (i > 0 && lowest[i - 1] > p)
        {
            lowest[i] = lowest[i - 1];
            --i;
        }
        lowest[i] = p;
        count = std::min (count + 1, stringCount);
    }

    return assignSorted (lowest, count, out);
}

float StringAssignment::assignStrings (PitchMask pitchSet, int out[stringCount]) noexcept
{
    int lowest[stringCount];
    int count = 0;
    pitchSet.lowestNotes (stringCount).forEachNote ([&] (int note) { lowest[count++] = note; });

    return assignSorted (lowest, count, out);
}
} // namespace corvane
