#pragma once

#include "Effects/Convolution/ConvolutionEffect.h"
#include "Effects/Convolution/ImpulseNoise.h"
#include "Effects/Convolution/ReverbWord.h"

#include <atomic>

namespace corvane
{
/** The convolution reverb of the "reverb" slot, with a dry/wet mix.

    Its impulse is read from a file or generated from a ReverbWord (room size,
    decay shape, reflections, noise seed). Parameter and program changes of a
    generated reverb only edit a pending word; the reverb editor builds a new
    module from it, so the running impulse never changes under a block.

    Construction, generation, file reading and state loading run on the message
    thread before the module is installed. The message thread writes the mix and
    the pending word as relaxed atomics; process (audio thread) reads only the
    mix, keeps the dry signal in a buffer sized by prepare, and takes no lock.
*/
class ReverbEffect final : public ConvolutionEffect
{
public:
    /** A generated reverb (the editor's): mix 0..1, sample rate in Hz, block
        size in samples. */
    ReverbEffect (ReverbWord word, float mix, int sampleRate, int blockSize);
    /** A reverb of an impulse file, named after it, mix 0.5; load false only
        describes it. */
    ReverbEffect (const juce::File& file, bool load, int sampleRate, int blockSize);
    /** "Reverb" of the default word, mix 0.5; generate false leaves it without
        impulse (for a description, or a state restored next). */
    ReverbEffect (bool generate, int sampleRate, int blockSize);

    juce::String getName() override { return reverbName; }

    int getNumPrograms() override;
    juce::String getProgramName (int index) override;
    juce::String getCurrentProgramName() override;
    void setCurrentProgram (int index) override;

    int getNumParameters() override { return isFileReverb() ? 1 : 4; }
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    /** Non-finite values, and values whose rounding does not fit an int, are ignored. */
    void setParameter (int index, float value) override;
    juce::String getParameterText (int index) override;
    void getParameterLayout (int cells, std::vector<int>& out) override;

    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** 512 x 128: the envelope of the first second; 128 x 128 black without impulse. */
    juce::Image getPreviewImage() override;
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;
    void fillInPluginDescription (juce::PluginDescription& description) override;
    void prepare (int sampleRate, int blockSize) override;

    bool isFileReverb() const noexcept { return filePath.isNotEmpty(); }
    ReverbWord getCurrentWord() const noexcept { return currentWord; }
    ReverbWord getPendingWord() const noexcept { return pendingWord.load (std::memory_order_relaxed); }
    float getMix() const noexcept { return mix.load (std::memory_order_relaxed); }
    const juce::String& getFilePath() const noexcept { return filePath; }

    /** Reads a file's impulse and rate; a file that no format reads, or one
        holding non-finite samples, changes nothing (false). */
    static bool loadImpulseFile (const juce::File& file, juce::AudioBuffer<float>& impulse, int& impulseSampleRate);

    /** Replaces the buffer's contents by the 2-channel impulse of the word at
        44100 Hz. Deterministic. Message thread (allocates). */
    static void generateImpulse (ReverbWord word, juce::AudioBuffer<float>& impulse);

    /** Envelope knots of a room size byte: (int)(2 sqrt(S + 1)), 2 to 32. */
    static int knotCount (int roomSize) noexcept;
    /** Early reflections of a reflections byte: floor((R / 20)^2 + 0.5) + 1. */
    static int reflectionCount (int reflections) noexcept;

    /** Writes the early-reflection envelope of `reflections` (the R byte) into
        channel 0 of an all-zero buffer: spikes between base and base + spread of
        its length, each decaying fast. Advances the noise. */
    static void generateReflections (ImpulseNoise& noise, int reflections, float base, float spread, juce::AudioBuffer<float>& buffer);

private:
    void regenerate();

    ReverbWord currentWord = reverbWord::defaultWord;
    std::atomic<ReverbWord> pendingWord { reverbWord::defaultWord };
    juce::String filePath;
    juce::String reverbName; // follows a state's file, unlike the base's
    std::atomic<float> mix { 0.5f };
    int sampleRate;
    int blockSize;
    juce::AudioBuffer<float> wet;
};
} // namespace corvane
