/*
 * Follows a single path. Each frame extends only the best hypothesis of the previous frame,
 * handing the shared evaluator up to three sets: the empty set, the parent's set without weak
 * notes, and, when the frame is not weak and the note is supported, the first candidate alone. The
 * list built this way becomes the previous one. updateHolds acts only after decide has set the
 * analysis pointer.
 */
#include "Recognition/MonophonicFilter.h"

#include "Recognition/NonRealTimeFilter.h"
#include "Recognition/NoteList.h"
#include "Recognition/PitchSetScoring.h"
#include "Recognition/SalienceAnalysis.h"

namespace corvane
{
namespace
{
constexpr float fadingRatio = 0.4f;
constexpr float neighbourFactor = 2.0f;

ChildRules monophonicRules (bool weak) noexcept
{
    // Scores are plain sums and sustained notes may only fade. A level spread beyond 5 to 1 drops
    // the weakest note, and re-strikes are searched except on weak frames.
    return { MonophonicFilter::room, true, 5.0f, false, ! weak, 0.5f, 0.5f, false, false };
}
} // namespace

MonophonicFilter::MonophonicFilter() noexcept
{
    previous.clear();
    // Seeds the list so the first decide has a parent.
    previous.append (PitchSetHypothesis::starting());
}

void MonophonicFilter::evaluate (const PitchSetHypothesis& parent, PitchMask set, bool weak) noexcept
{
    evaluator.addChild (building, monophonicRules (weak), *analysis, nullptr, frameCounter, parent, set);
}

void MonophonicFilter::decide (SalienceAnalysis& frame, std::span<const SalienceCandidate> candidates,
                               const float[noteTableSize], const float ratios[noteTableSize], bool weak) noexcept
{
    analysis = &frame;
    // Resetting count alone empties the list; old slots are ignored.
    building.count = 0;

    const PitchMask weakNotes = weakNotesOf (frame, ratios, fadingRatio, neighbourFactor);

    // Only the best path goes on; the parent is copied, as the list it lives in is rebuilt.
    const PitchSetHypothesis parent = previous.best();
    evaluate (parent, PitchMask(), weak);
    evaluate (parent, without (parent.mask, weakNotes), weak);

    if (! weak && ! candidates.empty())
    {
        const int strongest = candidates.front().pitch;
        if (PitchMask::isRepresentable (strongest) && isPitchSupported (frame, strongest, PitchMask(), false))
            evaluate (parent, without (PitchMask::ofNote (strongest), weakNotes), weak);
    }

    previous = building;
    ++frameCounter;
}

PitchMask& MonophonicFilter::bestHypothesis (PitchMask& mask, std::uint8_t ages[noteTableSize],
                                             float profiles[noteTableSize][harmonicSlots]) const noexcept
{
    return writeDecision (previous.best(), mask, ages, profiles);
}

void MonophonicFilter::updateHolds (PitchMask mask, PitchMask before, std::int32_t holds[noteTableSize]) noexcept
{
    if (analysis != nullptr)
        raiseDoubtfulHolds (*analysis, mask, before, holds);
}
} // namespace corvane
