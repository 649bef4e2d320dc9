#include "Effects/Convolution/ConvolutionEffect.h"

#include <cmath>

namespace corvane
{
ConvolutionEffect::ConvolutionEffect (const juce::String& name, const juce::String& descriptiveName, int editorKind)
    : Effect (name, descriptiveName, editorKind)
{
}

ConvolutionEffect::~ConvolutionEffect()
{
    if (processor != nullptr)
        processor->releaseResources();
}

void ConvolutionEffect::prepare (int sampleRate, int blockSize)
{
    if (processor != nullptr && (int) std::lround (processor->getSampleRate()) == sampleRate
        && processor->getBlockSize() == blockSize)
    {
        Effect::prepare (sampleRate, blockSize);
        return;
    }

    if (processor == nullptr)
        processor = std::make_unique<ConvolverProcessor> (&impulse, impulseSampleRate);
    processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    Effect::prepare (sampleRate, blockSize);
}

void ConvolutionEffect::release()
{
    if (processor != nullptr)
        processor->releaseResources();
    processor.reset();
    Effect::release();
}

void ConvolutionEffect::processConvolution (juce::AudioBuffer<float>& buffer) noexcept
{
    if (processor != nullptr)
        processor->processBlock (buffer, noMidi);
}
} // namespace corvane
