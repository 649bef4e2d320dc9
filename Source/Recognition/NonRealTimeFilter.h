#pragma once

#include "Recognition/HypothesisEvaluator.h"
#include "Recognition/HypothesisList.h"
#include "Engine/Music/PitchMask.h"
#include "Engine/Music/Tuning.h"

#include <cstdint>
#include <span>

namespace corvane
{
struct SalienceAnalysis;
struct SalienceCandidate;
class TemporalTracking;

/** Whether the notes of a set can be fretted together on a tuning (its stored open
    notes, transpose not applied): no note below the lowest string, no two lowest
    notes both below the second string (nor three below the third), and the fretted
    notes within the open-string span plus 4 semitones. The empty set is playable. */
bool isPitchSetPlayable (const Tuning& tuning, PitchMask set) noexcept;

class NonRealTimeFilter;

/** Decides, frame by frame, which set of notes is sounding, by following up to 25
    competing explanations of the recent frames (a beam of PitchSetHypothesis paths).

    Each decide() extends the six best paths by one frame: silence, the path without
    its weak notes, one-semitone slides of a single note, and the path plus one of
    the frame's accepted candidates, each scored by how much of the frame's unmasked
    peak energy its notes explain with their carried harmonic profiles. output()
    then reports the best path's set, ages and profiles. Nothing is delayed and no
    earlier output is revised; what the paths add is that a set is judged by how it
    explained the preceding frames too.

    Two configurations: the polyphonic guitar recogniser prunes unsupported young
    notes, tracks sustained profiles and searches re-attacks (guitarSettings); the
    bass recogniser does neither and never grows a path beyond two notes
    (bassSettings, with its tuning raised an octave, see octaveRaisedTuning).

    All storage is fixed at construction: two lists of 25 hypotheses and the
    attribution tables of one child. Audio thread only, inside the owning
    recogniser's per-frame processing.
*/
class NonRealTimeFilter
{
public:
    static constexpr int maxParents = 6;
    static constexpr int maxAdditionsTried = 8;
    static constexpr int noteTableSize = 92;
    static constexpr int harmonicSlots = 12;

    struct Settings
    {
        bool pruneYoung;
        float neighbourFactor;
        bool trackSustain;
        int maxNotes; // what the owner passes to decide
    };

    static constexpr Settings guitarSettings { true, 2.0f, true, 6 };
    static constexpr Settings bassSettings { false, 1.2f, false, 2 };

    /** The bass recogniser analyses one octave above the played note: its filter
        judges playability on a tuning with all seven open-note bytes raised by 12
        (modulo 256), count and transpose kept, extra offset 0. */
    static Tuning octaveRaisedTuning (const Tuning& tuning) noexcept;

    /** Onset gate of an addition: a candidate may join a set only while the recent
        onset strength exceeds 0.002 / (notes + 1), or as the semitone neighbour of a
        single sounding note (a slide or trill needs no new attack). */
    static bool admitsAddition (float onset, PitchMask current, int candidate) noexcept;

    NonRealTimeFilter (TemporalTracking& tracking, const Tuning& tuning,
                       bool pruneYoung, float neighbourFactor, bool trackSustain) noexcept;
    NonRealTimeFilter (TemporalTracking& tracking, const Tuning& tuning, const Settings& settings) noexcept;
    virtual ~NonRealTimeFilter() = default;

    NonRealTimeFilter (const NonRealTimeFilter&) = delete;
    NonRealTimeFilter& operator= (const NonRealTimeFilter&) = delete;

    /** Clears all 25 slots and leaves only the starting hypothesis (silence, score 1). */
    void resetHypotheses() noexcept;

    /** Appends a copy; does nothing when the list holds 25. */
    void appendHypothesis (const PitchSetHypothesis& hypothesis) noexcept;

    /** Extends the beam by one frame. accepted: the frame's accepted candidates (the
        first eight are tried); ratios[note]: the owner's level ratio per note (current
        over earlier level), below 0.3 marking a fading note; onset: the owner's
        recent onset strength. The analysis must stay alive until the next decide,
        as updateHolds reads it. */
    void decide (SalienceAnalysis& analysis, std::span<const SalienceCandidate> accepted,
                 const float ratios[noteTableSize], int maxNotes, float onset) noexcept;

    /** The decision of the last decide: the best hypothesis's set into mask, its ages
        into ages[28..91] (0..27 untouched), its profiles into rows 28..91 of profiles
        (entries 1..11; other rows in that range cleared). Returns mask. */
    PitchMask& output (PitchMask& mask, std::uint8_t ages[noteTableSize],
                       float profiles[noteTableSize][harmonicSlots]) const noexcept;

    /** Raises (never lowers) the hold counters of the notes new in mask against
        previous, by how doubtful they look in the last decided frame. */
    void updateHolds (PitchMask mask, PitchMask previous, std::int32_t holds[noteTableSize], bool continues) noexcept;

    /** Cuts every stored hypothesis's set down to keep. */
    void restrictHypotheses (PitchMask keep) noexcept;

    /** The stored hypothesis with the greatest score; the first of equal ones. */
    const PitchSetHypothesis& bestHypothesis() const noexcept;

    const HypothesisList& getHypotheses() const noexcept { return hypotheses; }
    std::int32_t getFrameCounter() const noexcept { return frameCounter; }
    const Tuning& getTuning() const noexcept { return tuning; }

private:
    void extendParent (const PitchSetHypothesis& parent, PitchMask weak,
                       std::span<const SalienceCandidate> accepted, int maxNotes, float onset) noexcept;
    void addChild (const PitchSetHypothesis& parent, PitchMask set) noexcept;
    ChildRules childRules() const noexcept;

    TemporalTracking& tracking;
    HypothesisList hypotheses;
    SalienceAnalysis* analysis = nullptr;
    std::int32_t frameCounter = 0;
    Tuning tuning;
    bool pruneYoung;
    float neighbourFactor;
    bool trackSustain;

    // Per-frame work, sized by the beam's limits so that decide allocates nothing.
    HypothesisList building;
    PitchSetHypothesis* parents[HypothesisList::capacity] {};
    HypothesisEvaluator evaluator;
};

/** The notes 28..91 of a frame that look like fading or like the side lobe of a
    neighbour: ratios[note] below ratioFloor, or a harmonic sum below a semitone
    neighbour's divided by neighbourFactor (neighbours outside the range count 0).
    A ratio that is infinite or not a number never makes a note weak. */
PitchMask weakNotesOf (const SalienceAnalysis& analysis, const float ratios[NonRealTimeFilter::noteTableSize],
                       float ratioFloor, float neighbourFactor) noexcept;

/** The output step of the tracking filters: best's set into mask, its ages into
    ages[28..91] (0..27 untouched), its profiles into rows 28..91 of profiles
    (entries 1..11; other rows in that range cleared). Returns mask. */
PitchMask& writeDecision (const PitchSetHypothesis& best, PitchMask& mask,
                          std::uint8_t ages[NonRealTimeFilter::noteTableSize],
                          float profiles[NonRealTimeFilter::noteTableSize][NonRealTimeFilter::harmonicSlots]) noexcept;

/** The hold tests both tracking filters share: each note new in mask against
    previous gets its counter raised to at least 1 when the set touches under
    three quarters of the frame's peaks, when its weak harmonics stand below
    1.75 times the rest, or when under half of its harmonics fall away from the
    fundamental. Counters are never lowered. */
void raiseDoubtfulHolds (const SalienceAnalysis& analysis, PitchMask mask, PitchMask previous,
                         std::int32_t holds[NonRealTimeFilter::noteTableSize]) noexcept;
} // namespace corvane
