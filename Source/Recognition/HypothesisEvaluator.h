#pragma once

#include "Engine/Music/PitchMask.h"
#include "Recognition/HypothesisList.h"

#include <cstdint>

namespace corvane
{
struct SalienceAnalysis;
class TemporalTracking;

/** How a tracking filter scores a child hypothesis. The look-ahead filter and
    the monophonic filter evaluate children the same way and differ only in
    these points. */
struct ChildRules
{
    int room;                 // hypotheses the list under construction takes
    bool sustainedNotesFade;  // a note sounding 10 frames or more may only lose harmonics (combineMin)
    float levelSpread;        // largest over smallest per-note peak level beyond which the weakest note goes
    bool scoreIsShare;        // frame score divided by the unmasked peak total, or the plain sum
    bool searchReattacks;     // siblings with a note struck again are tried
    float singleNoteShare;    // carried over shown profile below which a single note counts as re-struck
    float chordShare;         // the same for a note of two or more
    bool reattackNeedsRise;   // a re-struck note also needs a recent rise in its histories
    bool reattackRelaxed;     // the re-struck note's support test is the relaxed one
};

/** Builds, scores and files one child of a parent hypothesis into a list: the
    evaluation both tracking filters share.

    The child takes its ages from the parent (a forced, re-struck note gets age
    3), its per-note harmonic profiles from the frame's attribution carried
    along the parent's (rising freely while young, only falling once sustained
    where the rules say so), and its score from the parent's plus how much of
    the frame's unmasked peak energy its profiles explain. A child whose notes'
    levels differ too much is replaced by the same set without its weakest
    note; a set already in the list keeps the higher score. Where the rules ask
    for it, siblings in which one note is struck again are tried too.

    Holds the attribution tables of one child, so nothing allocates. Audio
    thread, inside a filter's decision.
*/
class HypothesisEvaluator
{
public:
    static constexpr int noteTableSize = 92;
    static constexpr int harmonicSlots = 12;

    /** tracking: the histories behind the rise test; only read when the rules
        ask for a rise. */
    void addChild (HypothesisList& list, const ChildRules& rules, SalienceAnalysis& analysis,
                   const TemporalTracking* tracking, int frameCounter, const PitchSetHypothesis& parent,
                   PitchMask set, int reattackNote = -1) noexcept;

private:
    float frameScore (const SalienceAnalysis& analysis, PitchMask set, bool share) const noexcept;

    std::int32_t assigned[noteTableSize][harmonicSlots] {};
    float profile[noteTableSize][harmonicSlots] {};
    float currentProfile[noteTableSize][harmonicSlots] {};
};
} // namespace corvane
