#pragma once

#include "Engine/Music/PitchMask.h"

#include <cstdint>

namespace corvane
{
/** One explanation of the recent frames followed by a tracking filter: the set of
    sounding notes, the score accumulated along the path of frames that led to it, how
    long each note has been sounding on that path, and a harmonic profile per note
    that carries the note's spectral shape from frame to frame.

    A plain record copied by value; the filters keep fixed lists of them. Audio thread,
    inside a recogniser's processing.
*/
struct PitchSetHypothesis
{
    static constexpr int lowestNote = 28;
    static constexpr int pitchCount = 64;
    static constexpr int maxProfiledNotes = 6;
    static constexpr int harmonicCount = 11;
    static constexpr int maxAge = 255;
    static constexpr int noNotesMinAge = 999;

    std::int32_t frame = 0;
    PitchMask parentMask;
    PitchMask mask;
    double score = 0.0;
    std::uint8_t ages[pitchCount] {};                       // bit i = note 28 + i; 0 when not sounding
    float harmonics[maxProfiledNotes][harmonicCount] {};    // row r = the (r+1)-th lowest note, harmonics 1..11

    /** The hypothesis every filter starts from: nothing sounding, score 1. */
    static PitchSetHypothesis starting() noexcept;

    /** Sets frame, masks and score and derives the ages from the parent's (all 0 without
        them). Notes carried over from the parent age by one frame (saturating at 255),
        new notes start at 1, and a single note that moves by a semitone to a single note
        keeps its age. The harmonics are left as they were. */
    void init (int frameNumber, PitchMask parent, PitchMask newMask, double newScore,
               const std::uint8_t* parentAges) noexcept;

    /** For a note this hypothesis profiles, lowers (combineMin) or raises (combineMax)
        profile[1..11] towards its stored harmonics and returns true; otherwise leaves the
        profile alone and returns false. Entry 0 is never touched. */
    bool combineMin (int note, float profile[12]) const noexcept;
    bool combineMax (int note, float profile[12]) const noexcept;

    /** Largest of 0 and the eleven harmonics of a row. */
    float peakLevel (int row) const noexcept;

    /** Smallest age over the notes of the set; 999 for the empty set. */
    int minAge() const noexcept;

    /** The note with the smallest non-zero age (the lowest on ties); -1 when no note has
        an age. */
    int youngestNote() const noexcept;

    /** Row of a note in harmonics, or -1 when the note is not in the set or beyond the
        sixth lowest. */
    int rowOf (int note) const noexcept;
};

/** Ordering for the filters' stable sorts: higher score first. */
inline bool byScoreDescending (const PitchSetHypothesis* a, const PitchSetHypothesis* b) noexcept
{
    return a->score > b->score;
}
} // namespace corvane
