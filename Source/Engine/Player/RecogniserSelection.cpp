/*
 * Keeps a lane's recognition settings. Mode, polyphony and tuning setters take the writer lock and
 * call rebuildLocked, which unpublishes the old recogniser, applies the bass rules and publishes a
 * fresh one from the factory. The noise gate and pitch bends go straight to the current
 * recogniser.
 */
#include "Engine/Player/RecogniserSelection.h"

namespace corvane
{
RecogniserSelection::RecogniserSelection() : tuningForAudio (Tuning (ProductKinds::guitar)) {}

void RecogniserSelection::setFactory (Factory newFactory)
{
    const std::lock_guard<std::recursive_mutex> guard (writerLock);
    factory = std::move (newFactory);
}

void RecogniserSelection::setMode (int newMode, int sampleRate)
{
    const std::lock_guard<std::recursive_mutex> guard (writerLock);
    mode.store (newMode, std::memory_order_relaxed);
    rebuildLocked (sampleRate);
}

void RecogniserSelection::setPolyphony (int voices, int sampleRate)
{
    const std::lock_guard<std::recursive_mutex> guard (writerLock);
    // 0 becomes 1; any other value, negative ones included, is kept as given.
    polyphony.store (voices == 0 ? 1 : voices, std::memory_order_relaxed);
    rebuildLocked (sampleRate);
}

bool RecogniserSelection::setTuning (const Tuning& newTuning, int sampleRate)
{
    if (! newTuning.fitsNoteMask())
        return false;
    const std::lock_guard<std::recursive_mutex> guard (writerLock);
    tuning = newTuning;
    tuningForAudio.publish (tuning);
    rebuildLocked (sampleRate);
    return true;
}

Tuning RecogniserSelection::getTuning() const
{
    const std::lock_guard<std::recursive_mutex> guard (writerLock);
    return tuning;
}

void RecogniserSelection::setNoiseGate (float gate)
{
    // Stored first so that a recogniser built later also gets it, since rebuildLocked reads it
    // back.
    noiseGate.store (gate, std::memory_order_relaxed);
    if (auto current = recogniser.latest())
        current->setSensitivity (gate);
}

void RecogniserSelection::setPitchBends (int bendMode, int rangeSemitones)
{
    pitchBendMode.store (bendMode, std::memory_order_relaxed);
    pitchBendRange.store (rangeSemitones, std::memory_order_relaxed);
    if (auto current = recogniser.latest())
        current->setPitchBendOptions (bendMode, rangeSemitones);
}

void RecogniserSelection::rebuildLocked (int sampleRate)
{
    // The old recogniser goes first, whatever follows.
    recogniser.publish (nullptr);

    const int current = getMode();
    if (current == ProductKinds::bass)
    {
        // Bass overrides any earlier tuning, on the audio side too, and forces one voice. So
        // setTuning or setPolyphony in bass mode rebuild with these values again.
        tuning = Tuning (ProductKinds::bass);
        tuningForAudio.publish (tuning);
        polyphony.store (1, std::memory_order_relaxed);
    }

    // Other modes, or a missing factory, leave the lane without a recogniser.
    if ((current != ProductKinds::guitar && current != ProductKinds::bass) || ! factory)
        return;

    auto made = factory (current, getPolyphony(), tuning, sampleRate);
    if (made == nullptr)
        return;

    // Set before publishing, so the audio thread never sees the new recogniser without them.
    made->setPitchBendOptions (getPitchBendMode(), getPitchBendRange());
    made->setSensitivity (getNoiseGate());
    recogniser.publish (std::move (made));
}

void RecogniserSelection::releaseRetired()
{
    recogniser.releaseRetired();
    tuningForAudio.releaseRetired();
}
} // namespace corvane
