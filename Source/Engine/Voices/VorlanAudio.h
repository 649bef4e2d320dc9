#pragma once

namespace corvane
{
/** A block that a voice renders into: samples (VorlanWave) or a spectrum
    (VorlanSpectrum). Filter nodes dispatch on the concrete kind.

    Threads: used by one thread at a time, normally the audio thread; no
    operation allocates.
*/
class VorlanAudio
{
public:
    virtual ~VorlanAudio() = default;

    virtual void clear() noexcept = 0;

    /** Takes over other's content; false when other is of another kind. */
    virtual bool copyFrom (const VorlanAudio& other) noexcept = 0;

    virtual int getNumChannels() const noexcept = 0;
    virtual int getNumSamples() const noexcept = 0;

    /** A magnitude of the whole block (see the subclasses); 0 when silent. */
    virtual float getLevel() const noexcept = 0;

    /** Adds other's content into this block; what the result means is up to the subclass. */
    virtual bool addFrom (const VorlanAudio&) noexcept { return false; }
};
} // namespace corvane
