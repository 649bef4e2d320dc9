#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The defaults of a processor with one unnamed program, no parameters and no
    state: the engine's actors, the fixed MIDI stages and the MIDI-machine base
    answer every such query alike. Subclasses override what they do have.

    Threads: as the base's operations.
*/
template <typename Base>
class ParameterlessProcessor : public Base
{
public:
    using Base::Base;

    int getNumPrograms() override { return 1; }
    juce::String getProgramName (int) override { return {}; }
    void setCurrentProgram (int) override {}

    int getNumParameters() override { return 0; }
    juce::String getParameterName (int) override { return {}; }
    float getParameter (int) override { return 0.0f; }
    void setParameter (int, float) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace corvane
