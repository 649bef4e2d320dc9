#pragma once

#include "Engine/Player/VorlanFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::test
{
/** Adds a note that has already sounded for `frames` frames; the add must succeed. */
inline VorlanFrame::Note& addAged (VorlanFrame& frame, int channel, int pitch, float amplitude, int frames)
{
    EXPECT_TRUE (frame.addNote (channel, pitch, amplitude, false)) << channel << "/" << pitch;
    auto& note = frame.notes.back();
    note.frames = frames;
    return note;
}

/** The frame's note pitches in their order. */
inline std::vector<int> pitchesOf (const VorlanFrame& frame)
{
    std::vector<int> pitches;
    for (const auto& note : frame.notes)
        pitches.push_back (note.pitch);
    return pitches;
}
} // namespace corvane::test
