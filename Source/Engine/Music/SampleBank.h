#pragma once

#include "Engine/Music/Sampler.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace corvane
{
/** An ordered collection of sounds looked up by note and velocity, with the
    compressed audio and the grooves of the tab file it was read from.

    Built on one thread (the pad warm-up thread, the message thread, the script
    host), then installed in a VorlanFilterContext and never changed again:
    replacing a bank means building a new one. The audio thread only calls
    findSound and reads the sounds' samples.
*/
class SampleBank : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SampleBank>;

    /** A groove as the engine holds it: an opaque counted record that the tab
        file reader's groove type derives from. */
    using GroovePtr = juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>;

    SampleBank();
    ~SampleBank() override;

    /** The last-added sound that applies to note and velocity, or null; the
        channel is not considered. Any thread; no allocation. */
    Sampler::Sound::Ptr findSound (int note, int velocity) const;

    /** Appends a sound (a null one is ignored). Builder's thread only. */
    void addSound (Sampler::Sound::Ptr sound);

    /** Appends a new reference to every sound, in list order. */
    void addSoundsTo (Sampler::SoundList& list) const;

    /** Appends every sound to the sampler's sound list in one install.
        Message thread (the sampler's writer side). */
    void addSoundsTo (Sampler& sampler) const;

    juce::MemoryBlock encodedAudio;          // one Ogg Vorbis stream of every sound, then every groove; empty when generated
    std::vector<Sampler::Sound::Ptr> sounds; // in the order they were added
    std::vector<GroovePtr> grooves;
    float level = 1.0f;                      // level stored by the tab-file reader
};
} // namespace corvane
