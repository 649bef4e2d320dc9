#pragma once

#include "Engine/VSTHostProcessor.h"
#include "Engine/VorlanFrame.h"

namespace corvane::test
{
/** The boilerplate of a module without programs, parameters or state. */
template <typename Base>
class StubModule : public Base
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

/** A StubModule whose processing leaves the buffer and the frame alone. */
template <typename Base>
class SilentModule : public StubModule<Base>
{
public:
    using StubModule<Base>::StubModule;
    void process (juce::AudioBuffer<float>&, VorlanFrame&) override {}
};
} // namespace corvane::test
