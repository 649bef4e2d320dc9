#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <set>

namespace corvane
{
/** An audio clip of a sample bank with a sorted set of marks (sample frames).
    Built by the tab file reader, read-only once its bank is shared. */
class Groove : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Groove>;

    Groove();
    ~Groove() override;

    std::set<int> marks;
    int length = 0;                   // frames the groove takes from its bank's audio
    juce::AudioBuffer<float> buffer;  // decoded audio, the bank stream's channel count
    float peak = 0.0f;                // largest absolute sample of buffer
};
} // namespace corvane
