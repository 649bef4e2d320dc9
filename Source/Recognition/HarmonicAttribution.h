#pragma once

#include "Engine/Music/PitchMask.h"

#include <cstdint>

namespace corvane
{
struct SalienceAnalysis;

/** Dividing one frame's spectrum among a set of notes, and the per-frame measures
    that single callers need (neighbour-capped profile, fine pitch, strongest band,
    spectral change).

    attributeHarmonics decides which harmonic peaks belong to which note and how
    strong each note's harmonics are once the ones it shares are discounted; the
    tracking filters score hypotheses with it and the recognisers pass its profiles
    on. Everything works on one frame's SalienceAnalysis, keeps no state and
    allocates nothing. Audio thread.
*/
namespace attribution
{
constexpr int noteTableSize = 92;
constexpr int harmonicSlots = 12; // entry m = harmonic m; entry 0 means no harmonic
constexpr int maxNotes = 6;
} // namespace attribution

/** Clears rows 28..91 of both tables and writes the rows of the set's six highest
    notes: assigned[note][m] is the bin of harmonic m when it is the fundamental or
    the note owns its peak, profile[note][m] the harmonic's magnitude limited to the
    straight line between the note's own harmonics around it. Rows 0..27 are left
    as they were. */
void attributeHarmonics (const SalienceAnalysis& analysis, PitchMask set,
                         std::int32_t assigned[attribution::noteTableSize][attribution::harmonicSlots],
                         float profile[attribution::noteTableSize][attribution::harmonicSlots]) noexcept;

/** Magnitudes at the harmonics of pitch, each limited to the larger magnitude at
    the neighbouring harmonic positions. cleared[0..11] is zeroed. */
void neighbourCappedProfile (const SalienceAnalysis& analysis, int pitch,
                             float cleared[attribution::harmonicSlots], float profile[attribution::harmonicSlots]) noexcept;

struct FinePitch
{
    float pitch = 0.0f;     // in semitones relative to the caller's offset; 0 = no estimate
    float salience = 0.0f;  // bandSalience of the band it came from
};

/** Fractional pitch near x from the strongest of the bands nearest(x + offset) and
    its two neighbours whose fundamental lies within the relative tolerance of
    note x + offset; {0, 0} when none qualifies. Bands outside 0..91 never qualify. */
FinePitch finePitchNear (const SalienceAnalysis& analysis, float pitch, int offset, float tolerance) noexcept;

/** Frequency in Hz of the strongest of the bands nearest(x) - 1, 0, + 1 (the centre
    band unless a neighbour is strictly stronger); 0 when the centre band lies
    outside 0..91. */
float strongestBandFrequency (const SalienceAnalysis& analysis, float pitch, float hzPerBin) noexcept;

/** Cosine distance (0..1) between previous and this frame's peak-spread magnitude
    spectrum, which is written to current for the caller to keep as the next
    previous; 0 when either is silent. Both arrays hold 1024 bins. */
float spreadChange (const SalienceAnalysis& analysis, const float* previous, float* current) noexcept;
} // namespace corvane
