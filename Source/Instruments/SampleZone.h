#pragma once

namespace corvane
{
/** One region of a sampled instrument's table: the key it was recorded at,
    the highest key it serves (the key search stops at the first zone whose
    highest key reaches the note), and where its samples lie. The last
    loopLength samples up to end repeat while a voice sounds. */
struct SampleZone
{
    int rootKey;
    int highestKey;
    int start;
    int end;
    int loopLength;
};
} // namespace corvane
