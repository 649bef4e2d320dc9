#pragma once

#include "Engine/Voices/Envelope.h"
#include "Engine/Voices/VorlanFilter.h"

namespace corvane
{
/** Base of the source nodes: a node with its own amplitude envelope, timed on
    the samples the node itself has rendered at 44100 per second (not on the
    position it is given), and a straight release from the level the envelope
    had when the note was released down to 0 over the envelope's last duration.

    The envelope's storage is reserved for envelopeCapacity points, so copying
    an envelope of up to that many points into it allocates nothing.
*/
class EnvelopedVorlanFilter : public VorlanFilter
{
public:
    static constexpr int envelopeCapacity = 16;
    static constexpr float envelopeRate = 44100.0f; // rendered samples per envelope second
    static constexpr float defaultReleaseSeconds = 0.1f;

    explicit EnvelopedVorlanFilter (VorlanFilterContext* context);

    /** The envelope's gain at the node's rendered count. */
    float envelopeGain() const noexcept;

    /** Releases, not yet released, default envelope. */
    void reset() noexcept override;

    Envelope& getEnvelope() noexcept { return envelope; }
    const Envelope& getEnvelope() const noexcept { return envelope; }
    std::int32_t getReleasePosition() const noexcept { return releasePosition; }
    float getLevelAtRelease() const noexcept { return levelAtRelease; }

    /** At the first call with a release position, records it and the level there. */
    void captureRelease (int noteReleasePosition) noexcept;

protected:

    /** Copies the context's envelope of key floor(q + 0.5), or its default. */
    void chooseEnvelope();

    std::int32_t releasePosition = 0; // 0 = not yet released
    float levelAtRelease = 0.0f;
    Envelope envelope;
};
} // namespace corvane
