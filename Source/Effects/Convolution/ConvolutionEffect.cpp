/*
 * Manages the lifetime of the convolver processor and loads impulse files. prepare reuses a
 * processor already set up for the same rate and block size; otherwise it creates one if none
 * exists and reconfigures it for stereo in and out. release frees its resources and deletes it.
 * processConvolution forwards a block with an empty MIDI buffer. readImpulseFile decodes into a
 * local buffer and writes to the caller only after every check has passed.
 */
#include "Effects/Convolution/ConvolutionEffect.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <memory>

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
    // The processor's rate is a double, so it is rounded before comparing; for example, 44100.0
    // matches 44100.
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
    // Deleting after releaseResources means the next prepare builds a fresh processor.
    processor.reset();
    Effect::release();
}

void ConvolutionEffect::processConvolution (juce::AudioBuffer<float>& buffer) noexcept
{
    if (processor != nullptr)
        processor->processBlock (buffer, noMidi);
}

bool ConvolutionEffect::readImpulseFile (const juce::File& file, juce::AudioBuffer<float>& impulse, int& sampleRate)
{
    if (! file.existsAsFile())
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // juce::AudioBuffer sizes are int, so longer files are refused, as are files with no channels.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0)
        return false;

    const int channels = (int) reader->numChannels;
    const int length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples (channels, length);
    samples.clear();
    if (! reader->read (&samples, 0, length, 0, true, true))
        return false;

    // Every sample is scanned before impulse is touched, so a refusal leaves both outputs
    // unchanged.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            if (! std::isfinite (samples.getSample (ch, i)))
                return false;

    if (impulse.getNumChannels() != channels || impulse.getNumSamples() != length)
        impulse.setSize (channels, length);
    impulse.makeCopyOf (samples, true);
    // Rounds half up, so 44099.6 Hz becomes 44100.
    sampleRate = (int) std::floor (reader->sampleRate + 0.5);
    return true;
}
} // namespace corvane
