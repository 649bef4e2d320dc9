#pragma once

#include "Effects/Convolution/ConvolverProcessor.h"
#include "Engine/Processors/Effect.h"

#include <memory>

namespace corvane
{
/** What the convolution cabinet and reverb share: an impulse response, its
    sample rate, and the ConvolverProcessor that runs it once prepared.

    prepare builds or rebuilds the processor (resampling, FFT plans, worker
    threads): it runs in the constructors and state loading of the effects and
    wherever the slot prepares a module, never while the effect processes a
    block. release deletes the processor; the next prepare makes a new one.
    process (audio thread) allocates nothing and takes no lock.
*/
class ConvolutionEffect : public Effect
{
public:
    ConvolutionEffect (const juce::String& name, const juce::String& descriptiveName, int editorKind);
    ~ConvolutionEffect() override;

    /** Sample rate in Hz, block size in samples. Nothing when the processor is
        already prepared for both. */
    void prepare (int sampleRate, int blockSize) override;
    void release() override;

    const juce::AudioBuffer<float>& getImpulse() const noexcept { return impulse; }
    int getImpulseSampleRate() const noexcept { return impulseSampleRate; }
    ConvolverProcessor* getConvolverProcessor() noexcept { return processor.get(); }

    /** Reads a whole audio file (WAV, AIFF, FLAC, Ogg Vorbis; every channel)
        into impulse and its rate, rounded to whole Hz, into sampleRate. A file
        that no format reads, or that holds a sample that is not finite (which
        would turn every later output into NaN), is refused: false, and neither
        argument changes. Message thread. */
    static bool readImpulseFile (const juce::File& file, juce::AudioBuffer<float>& impulse, int& sampleRate);

protected:
    /** Replaces the block by the convolution; no processor passes it unchanged. */
    void processConvolution (juce::AudioBuffer<float>& buffer) noexcept;

    juce::AudioBuffer<float> impulse;
    int impulseSampleRate = 44100;
    std::unique_ptr<ConvolverProcessor> processor;
    juce::MidiBuffer noMidi;
};
} // namespace corvane
