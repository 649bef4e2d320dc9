#pragma once

#include "Engine/Processors/Effect.h"
#include "Engine/Processors/ParameterlessProcessor.h"

namespace corvane
{
/** The neutral effect: stands in any effect slot and leaves the audio as it
    came. One program, "default"; no parameters; an empty state. */
class DirectEffect : public ParameterlessProcessor<Effect>
{
public:
    DirectEffect() : ParameterlessProcessor<Effect> ("Direct", "Direct throughput", EditorKind::genericParameterEditor) {}

    juce::String getProgramName (int) override { return "default"; }
    void process (juce::AudioBuffer<float>&, VorlanFrame&) noexcept override {}
};
} // namespace corvane
