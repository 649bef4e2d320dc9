#pragma once

#include "Engine/Music/SampleBank.h"
#include "Engine/Realtime/RealtimeHandover.h"
#include "Engine/Voices/Envelope.h"

#include <atomic>
#include <map>

namespace corvane
{
/** What the filter nodes of a voice share: the sample rate, sample banks and
    envelopes by integer key, and a default envelope.

    The pad synthesiser derives from it; the script host holds one. Writers
    (the message thread, the script host, a warm-up timer) install banks and
    envelopes; the audio thread's nodes look them up at a note's start.

    How the threads meet: both maps travel together through a RealtimeHandover.
    Every setSampleBank or setEnvelope publishes a new copy of both (the writer
    allocates), so an audio-side lookup sees a bank whole or not at all, and
    never waits. A lookup holds the read access only for itself, never across
    node processing. It takes a new reference to the sound it finds, but never
    touches a bank's count: replaced banks are freed by the writer side, in
    setSampleBank or releaseRetired, which the owner calls periodically on the
    message thread. The sample rate and the renderer selection are atomics.
*/
class VorlanFilterContext
{
public:
    VorlanFilterContext();
    virtual ~VorlanFilterContext();

    VorlanFilterContext (const VorlanFilterContext&) = delete;
    VorlanFilterContext& operator= (const VorlanFilterContext&) = delete;

    //==========================================================================
    // Writers (message thread, script host; allocate)

    /** Stores a copy of envelope under key, replacing one held there. */
    void setEnvelope (int key, const Envelope& envelope);

    /** Stores bank under key; the bank held there before is released. A null
        bank removes the key. */
    void setSampleBank (int key, SampleBank::Ptr bank);

    /** The bank of key as the writers last installed it, or null. Message thread. */
    SampleBank::Ptr getSampleBank (int key) const;

    /** Frees the maps that the audio side let go of since the last install. */
    void releaseRetired();

    void setSampleRate (int rate) noexcept { sampleRate.store (rate, std::memory_order_relaxed); }

    /** Set by the script global SetRenderer; no node reads it. */
    void setRendererSelection (int first, int second) noexcept;

    //==========================================================================
    // Readers (any thread; audio-side lookups allocate nothing)

    int getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    /** Looks note and velocity up in the bank of bankKey. Returns false and
        leaves sound alone when there is no such bank; otherwise sound becomes
        the bank's answer (possibly null) and the result is true.
        Audio thread (one reader at a time); no allocation, no lock. */
    bool findSound (int bankKey, int note, int velocity, Sampler::Sound::Ptr& sound) noexcept;

    /** Copies the envelope of key, or the default envelope when the key has
        none, into into's storage. Audio thread (one reader at a time); no
        allocation while into holds room for the points. */
    void copyEnvelope (int key, Envelope& into);

    const Envelope& getDefaultEnvelope() const noexcept { return defaultEnvelope; }

    int getRendererSelection (int index) const noexcept;

private:
    struct Maps
    {
        std::map<int, SampleBank::Ptr> banks;
        std::map<int, Envelope> envelopes;
    };

    std::atomic<int> sampleRate { 44100 };
    RealtimeHandover<Maps> maps;
    const Envelope defaultEnvelope;
    std::atomic<int> rendererSelection[2] { 1, 1 };
};
} // namespace corvane
