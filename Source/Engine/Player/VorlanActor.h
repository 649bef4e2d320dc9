#pragma once

#include "Engine/Processors/ParameterlessProcessor.h"

#include "Engine/Processors/Processor2.h"

namespace corvane
{
/** The common base of the engine and the player lane: a Processor2 whose
    names, programs and parameters keep fixed defaults (name "actor", one
    program "default", every parameter 0, output gain 1, no state). The engine
    implements processTop, the player processLane; the other entry keeps
    Processor2's -1.

    Threads: as Processor2.
*/
class VorlanActor : public ParameterlessProcessor<Processor2>
{
public:
    ~VorlanActor() override = default;

    juce::String getName() override { return "actor"; }
    juce::String getProgramName (int) override { return "default"; }

    float getOutputGain() override { return 1.0f; }

    using Ptr = juce::ReferenceCountedObjectPtr<VorlanActor>;
};
} // namespace corvane
