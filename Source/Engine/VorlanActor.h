#pragma once

#include "Engine/Processor2.h"

namespace corvane
{
/** The common base of the engine and the player lane: a Processor2 whose
    names, programs and parameters keep fixed defaults (name "actor", one
    program "default", every parameter 0, output gain 1, no state). The engine
    implements processTop, the player processLane; the other entry keeps
    Processor2's -1.

    Threads: as Processor2.
*/
class VorlanActor : public Processor2
{
public:
    ~VorlanActor() override = default;

    juce::String getName() override { return "actor"; }
    int getNumPrograms() override { return 1; }
    juce::String getProgramName (int) override { return "default"; }
    void setCurrentProgram (int) override {}
    int getNumParameters() override { return 0; }
    juce::String getParameterName (int) override { return {}; }
    float getParameter (int) override { return 0.0f; }
    void setParameter (int, float) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    float getOutputGain() override { return 1.0f; }

    using Ptr = juce::ReferenceCountedObjectPtr<VorlanActor>;
};
} // namespace corvane
