#pragma once

#include "Engine/Processors/ParameterlessProcessor.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Engine/Player/VorlanFrame.h"

namespace corvane::test
{
/** The boilerplate of a module without programs, parameters or state. */
template <typename Base>
class StubModule : public ParameterlessProcessor<Base>
{
public:
    using ParameterlessProcessor<Base>::ParameterlessProcessor;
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
