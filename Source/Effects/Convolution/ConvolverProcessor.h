#pragma once

#include "Effects/Convolution/Convolver.h"
#include "Effects/Convolution/FloatBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace corvane
{
/** The stereo convolution of a cabinet or reverb: the impulse its effect holds,
    resampled to the device rate and normalised, run through one Convolver per
    output channel. Fully wet; the effects mix in the dry signal themselves.

    A one-channel impulse serves both outputs (mode 1) and convolves each input
    channel, once only while the two inputs are identical; a two-channel impulse
    (mode 2) convolves the mid signal with each channel. The output gain
    44100 / rate x min(1, 1 / energy norm) keeps loud impulses from boosting.

    prepareToPlay rebuilds the convolvers from the impulse as it is at that
    moment: resampling, FFT plans and worker threads, so never on the audio
    thread. Every per-block buffer is sized there for the larger of the block
    size and VSTHostProcessor::maximumBlockSize, and a longer block is processed
    in pieces, so processBlock (audio thread) allocates nothing and takes no
    lock; it never runs while the processor is being prepared.
*/
class ConvolverProcessor final : public juce::AudioProcessor
{
public:
    /** impulse: the owning effect's buffer, read on every rebuild (not owned);
        impulseSampleRate in Hz. */
    ConvolverProcessor (const juce::AudioBuffer<float>* impulse, int impulseSampleRate);
    ~ConvolverProcessor() override;

    static constexpr std::size_t tailBlockSizeSamples = 8192;

    const juce::String getName() const override { return "Convolver"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** A channel copy resampled to targetRate (Hz) with JUCE's resampler:
        ceil(length x target / source) samples; the same buffer when the rates
        agree. Off the audio thread. */
    static FloatBuffer::Ptr resample (FloatBuffer::Ptr channel, double targetRate);

    enum ImpulseMode : int { noImpulse = 0, monoImpulse = 1, stereoImpulse = 2 };

    int getImpulseMode() const noexcept { return impulseMode; }
    float getOutputGain() const noexcept { return outputGain; }
    std::size_t getHeadBlockSize() const noexcept { return headBlockSize; }
    std::size_t getTailBlockSize() const noexcept { return tailBlockSize; }
    int getNumConvolvers() const noexcept { return (int) convolvers.size(); }
    Convolver* getConvolver (int index) noexcept { return convolvers[(std::size_t) index].get(); }
    bool hasIdenticalInputs() const noexcept { return identicalInputs; }
    /** Convolver runs since construction (one per convolved channel per block). */
    juce::int64 getConvolutionCount() const noexcept { return convolutionCount; }

private:
    void buildConvolvers();
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int n) noexcept;
    void updateIdenticalInputs (const float* left, const float* right, int n) noexcept;
    void convolveInto (int convolver, const float* input, int channel, int n) noexcept;

    const juce::AudioBuffer<float>* impulse;
    int impulseSampleRate;
    juce::AudioBuffer<float> scratch { 1, 0 };
    std::vector<float> channelOutput;
    std::vector<float> mono;
    std::vector<std::unique_ptr<Convolver>> convolvers;
    std::size_t headBlockSize = 0;
    std::size_t tailBlockSize = 0;
    bool identicalInputs = false;
    float outputGain = 1.0f;
    int impulseMode = noImpulse;
    juce::int64 convolutionCount = 0;
};
} // namespace corvane
