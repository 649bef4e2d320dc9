/*
 * Evaluates a node's envelope on its own rendered sample count and turns a note release into a
 * straight fade. captureRelease freezes the level at the moment of release, and envelopeGain then
 * ramps from that level to 0. chooseEnvelope fills the envelope from the context, keyed by the
 * node's rounded q.
 */
#include "Engine/Voices/EnvelopedVorlanFilter.h"

#include "Engine/Voices/VorlanFilterContext.h"

#include <cmath>

namespace corvane
{
EnvelopedVorlanFilter::EnvelopedVorlanFilter (VorlanFilterContext* owner)
    : VorlanFilter (owner)
{
    // Reserving before the first fill lets later copies of up to envelopeCapacity points go in
    // without allocating.
    envelope.points.reserve (envelopeCapacity);
    envelope.resetToDefault();
}

void EnvelopedVorlanFilter::reset() noexcept
{
    VorlanFilter::reset();
    releasePosition = 0;
    levelAtRelease = 0.0f;
    envelope.resetToDefault();
}

float EnvelopedVorlanFilter::envelopeGain() const noexcept
{
    // Not released yet: 4410 rendered samples read the envelope at 0.1 s.
    if (releasePosition <= 0)
        return envelope.valueAt ((float) renderedSamples / envelopeRate);

    float releaseSeconds = envelope.lastDuration();

    // The negated test also catches a NaN duration.
    if (! (releaseSeconds > 0.0f))
        releaseSeconds = defaultReleaseSeconds;

    // With a 0.1 s release, a level of 0.3 and 2205 samples past the release, this gives (1 − 0.05
    // / 0.1) × 0.3 = 0.15; later samples fall below 0 and clamp.
    const float gain = (1.0f - ((float) (renderedSamples - releasePosition) / envelopeRate) / releaseSeconds) * levelAtRelease;
    return gain < 0.0f ? 0.0f : gain;
}

void EnvelopedVorlanFilter::captureRelease (int noteReleasePosition) noexcept
{
    // Only the first positive position counts; later calls do nothing until reset.
    if (noteReleasePosition > 0 && releasePosition == 0)
    {
        levelAtRelease = envelope.valueAt ((float) renderedSamples / envelopeRate);
        releasePosition = noteReleasePosition;
    }
}

void EnvelopedVorlanFilter::chooseEnvelope()
{
    // Rounds to nearest: q 2.6 gives key 3.
    const float key = std::floor (q + 0.5f);

    // A key that is no int names no envelope: the default applies.
    if (context != nullptr && key >= -2147483648.0f && key < 2147483648.0f)
        context->copyEnvelope ((int) key, envelope);
    else if (context != nullptr)
        envelope.copyFrom (context->getDefaultEnvelope());
    else
        envelope.resetToDefault();
}
} // namespace corvane
