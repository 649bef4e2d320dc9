/*
 * Turns an effect's impulse into per-channel convolvers at prepare time and runs them on the audio
 * thread. prepareToPlay sizes every buffer and calls buildConvolvers. That copies the impulse's
 * channels, resamples them to the device rate, brings them to equal length, derives the output
 * gain and initialises one Convolver per channel. processBlock splits the host block into pieces
 * no longer than those buffers. processPiece convolves each piece into scratch and copies the wet
 * result back.
 */
#include "Effects/Convolution/ConvolverProcessor.h"

#include "Effects/Convolution/FloatBufferSource.h"
#include "Engine/Processors/VSTHostProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr int resamplingChunk = 8192;
} // namespace

ConvolverProcessor::ConvolverProcessor (const juce::AudioBuffer<float>* impulseBuffer, int impulseRate)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo())
                                .withOutput ("Output", juce::AudioChannelSet::stereo())),
      impulse (impulseBuffer), impulseSampleRate (impulseRate)
{
}

ConvolverProcessor::~ConvolverProcessor() = default;

void ConvolverProcessor::prepareToPlay (double, int blockSize)
{
    releaseResources();

    // Head block rounded up to a power of two: 300 gives 512; 0 and 1 give 1.
    headBlockSize = blockSize <= 1 ? 1 : Convolve::nextPowerOfTwo ((std::size_t) blockSize);
    tailBlockSize = tailBlockSizeSamples;

    const int capacity = std::max (blockSize, VSTHostProcessor::maximumBlockSize);
    scratch.setSize (2, capacity);
    channelOutput.assign ((std::size_t) capacity, 0.0f);
    mono.assign ((std::size_t) capacity, 0.0f);

    buildConvolvers();
}

void ConvolverProcessor::releaseResources()
{
    // A zero-sized scratch makes processBlock's capacity 0, so it outputs silence until the next
    // prepare.
    scratch.setSize (1, 0);
    channelOutput.clear();
    mono.clear();
}

FloatBuffer::Ptr ConvolverProcessor::resample (FloatBuffer::Ptr channel, double targetRate)
{
    const double sourceRate = channel->getSampleRate();
    if (std::abs (targetRate - sourceRate) < 0.0000001)
        return channel;

    const double ratio = sourceRate / targetRate;
    // 44100 Hz to 48000 Hz gives ratio 0.91875, so 485 samples become ceil(527.9) = 528.
    const int length = (int) std::ceil ((double) channel->size() / ratio);
    FloatBuffer::Ptr result = new FloatBuffer (std::max (0, length), targetRate);

    FloatBufferSource source (channel);
    juce::ResamplingAudioSource resampler (&source, false, 1);
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (resamplingChunk, targetRate);

    juce::AudioBuffer<float> chunk (1, resamplingChunk);
    for (int position = 0; position < length;)
    {
        // Pulls at most one 8192-sample chunk at a time, the size the resampler was prepared for.
        const int n = std::min (resamplingChunk, length - position);
        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&chunk, 0, n));
        std::copy (chunk.getReadPointer (0), chunk.getReadPointer (0) + n, result->getData() + position);
        position += n;
    }
    resampler.releaseResources();
    return result;
}

void ConvolverProcessor::buildConvolvers()
{
    convolvers.clear();

    const double rate = getSampleRate();
    // Below 5000 Hz, including an unprepared processor's rate of 0, no convolvers are built.
    if (rate < 5000.0)
        return;

    const bool hasSamples = impulse != nullptr && impulse->getNumChannels() > 0 && impulse->getNumSamples() > 0;
    impulseMode = stereoImpulse;
    FloatBuffer::Ptr copies[2];
    for (int c = 0; c < 2; ++c)
    {
        if (! hasSamples)
        {
            impulseMode = noImpulse;
            return;
        }
        int source = c;
        // A one-channel impulse feeds its channel 0 to both copies and marks the mode mono.
        if (c >= impulse->getNumChannels())
        {
            source = 0;
            impulseMode = monoImpulse;
        }
        // An impulse rate below 1000 Hz leaves no impulse mode and no convolvers.
        if (impulseSampleRate < 1000)
        {
            impulseMode = noImpulse;
            return;
        }
        copies[c] = new FloatBuffer (impulse->getReadPointer (source), impulse->getNumSamples(), impulseSampleRate);
    }

    for (auto& copy : copies)
    {
        if (copy->getSampleRate() > 0.00001)
            copy = resample (copy, rate);
        if (copy->size() == 0)
            return;
    }

    const int longest = std::max (copies[0]->size(), copies[1]->size());
    // Both copies are brought to the longer length before their energy is measured.
    for (auto& copy : copies)
        copy->padTo (longest);

    double gain = 1.0;
    for (auto& copy : copies)
    {
        double energy = 0.0;
        for (int i = 0; i < copy->size(); ++i)
            energy += (double) copy->getData()[i] * (double) copy->getData()[i];
        // Gain is 1 over the larger channel's energy norm, capped at 1: energy 4 gives 0.5, energy
        // 0.25 leaves 1, and zero energy gives infinity, which the min discards.
        gain = std::min (gain, 1.0 / std::sqrt (energy));
    }
    // At 48000 Hz with gain 0.5 the output gain is 0.91875 x 0.5, about 0.46.
    outputGain = (float) ((44100.0 / rate) * gain);

    for (auto& copy : copies)
    {
        auto convolver = std::make_unique<Convolver>();
        // Building stops at the first convolver whose init fails; those already built stay.
        if (copy->size() >= 1 && ! convolver->init (headBlockSize, tailBlockSize, copy->getData(), (std::size_t) copy->size()))
            return;
        convolvers.push_back (std::move (convolver));
    }
}

void ConvolverProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The smaller of the two buffers bounds each piece.
    const int capacity = std::min (scratch.getNumSamples(), (int) channelOutput.size());
    if (capacity == 0)
    {
        // Released: nothing to convolve with until the next prepare.
        buffer.clear();
        return;
    }

    const int total = buffer.getNumSamples();
    // A 10000-sample block with capacity 8192 runs as pieces of 8192 and 1808.
    for (int start = 0; start < total; start += capacity)
        processPiece (buffer, start, std::min (capacity, total - start));
}

void ConvolverProcessor::updateIdenticalInputs (const float* left, const float* right, int n) noexcept
{
    bool equal = true;
    bool rightSounds = false;
    for (int i = 0; i < n; ++i)
    {
        equal = equal && right[i] == left[i];
        rightSounds = rightSounds || right[i] != 0.0f;
    }
    // Becomes identical only on a block where the inputs match and the right channel is not
    // silent. Once identical, it stays so until a block differs, so shared silence keeps the
    // previous state.
    if (! identicalInputs)
        identicalInputs = equal && rightSounds;
    else if (! equal)
        identicalInputs = false;
}

void ConvolverProcessor::convolveInto (int index, const float* input, int channel, int n) noexcept
{
    convolvers[(std::size_t) index]->process (input, channelOutput.data(), (std::size_t) n);
    scratch.addFrom (channel, 0, channelOutput.data(), n, outputGain);
    ++convolutionCount;
}

void ConvolverProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int bufferChannels = buffer.getNumChannels();
    if (bufferChannels == 0)
        return;

    const float* left = buffer.getReadPointer (0, start);
    // A mono buffer or a single input makes the right channel read the left.
    const float* right = (bufferChannels == 1 || ins == 1) ? left : buffer.getReadPointer (1, start);
    const int count = getNumConvolvers();

    // Cleared because convolveInto adds into scratch; in no-impulse mode it stays zero and the
    // output is silent.
    scratch.clear (0, n);

    if (impulseMode == monoImpulse)
    {
        if (bufferChannels > 1)
            updateIdenticalInputs (left, right, n);
        if (count > 0 && ins >= 1 && outs >= 1)
            convolveInto (0, left, 0, n);
        // Identical inputs reuse the left result instead of running the second convolver.
        if (identicalInputs)
            scratch.copyFrom (1, 0, scratch, 0, 0, n);
        else if (count > 1 && ins >= 2 && outs >= 2)
            convolveInto (1, right, 1, n);
    }
    else if (impulseMode == stereoImpulse)
    {
        // Mid signal: half the sum of left and right, convolved with each impulse channel.
        for (int i = 0; i < n; ++i)
            mono[(std::size_t) i] = 0.5f * (left[i] + right[i]);
        if (count > 0 && ins >= 1 && outs >= 1)
            convolveInto (0, mono.data(), 0, n);
        if (count > 1 && ins >= 2 && outs >= 2)
            convolveInto (1, mono.data(), 1, n);
    }

    if (outs >= 1)
        buffer.copyFrom (0, start, scratch, 0, 0, n);
    if (outs >= 2 && bufferChannels >= 2)
        buffer.copyFrom (1, start, scratch, 1, 0, n);
    // Output channels from the input count upward are cleared, so none carries dry input.
    for (int ch = ins; ch < std::min (outs, bufferChannels); ++ch)
        buffer.clear (ch, start, n);
}
} // namespace corvane
