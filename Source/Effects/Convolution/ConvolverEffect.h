#pragma once

#include "Effects/Convolution/ConvolutionEffect.h"

#include <array>
#include <cstdint>

namespace corvane
{
/** Kinds of convolution cabinet; any other value is an unknown kind that gets no
    generated impulse and describes itself as "Unknown". */
enum CabinetKind : int
{
    cabinet = 1
};

/** A built-in cabinet as the module catalogue lists it. */
struct CabinetSeed
{
    const char* name;
    std::uint64_t seed;
};

/** The six built-in cabinets, in catalogue order (kind 1, generated impulse). */
inline constexpr std::array<CabinetSeed, 6> CabinetSeeds { {
    { "Cabinet 1", 0x18fea0939107975eull },
    { "Cabinet 2", 0x1756becb8e512c1eull },
    { "Cabinet 3", 0x3422602752a0f333ull },
    { "Cabinet 4", 0x2c646b06ca07c43eull },
    { "Cabinet 5", 0x64086c6701029ae4ull },
    { "Cabinet 6", 0x20a61b36aaf57637ull },
} };

/** The speaker-cabinet module: convolves the signal with a short impulse and
    outputs only the convolution.

    The impulse is generated from a 64-bit seed (noise under a fast decay through
    a resonant low-pass, 485 samples at 44100 Hz) or read from a file; the name,
    kind and seed (or the file) recreate a cabinet exactly, so it keeps no state.
    Construction (generation, file reading, the matching search) runs on the
    message thread before the module is installed; processing is the shared
    convolution handling.
*/
class ConvolverEffect final : public ConvolutionEffect
{
public:
    /** A generated cabinet of the kind; a deferred one has no impulse and no
        processor and only describes itself. Sample rate in Hz, block size in
        samples. */
    ConvolverEffect (const juce::String& name, int kind, std::uint64_t seed, bool deferred, int sampleRate, int blockSize);
    /** A cabinet read from an audio file (all its channels), named after it. */
    ConvolverEffect (const juce::File& file, bool deferred, int sampleRate, int blockSize);
    /** The generated cabinet whose spectrum comes closest to a reference (a
        seed in decimal digits, or a WAV file's path) among the random seeds
        tried within searchSeconds. Blocks the calling thread that long. */
    ConvolverEffect (const juce::String& name, const juce::String& reference, double searchSeconds, int sampleRate, int blockSize);

    int getNumPrograms() override { return 1; }
    juce::String getProgramName (int) override { return "Default"; }
    void setCurrentProgram (int) override {}
    int getNumParameters() override { return 0; }
    juce::String getParameterName (int index) override { return juce::String (index); }
    float getParameter (int) override { return 0.0f; }
    void setParameter (int, float) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** 128 x 128: the impulse's spectrum as grey rows, low frequencies at the bottom. */
    juce::Image getPreviewImage() override;
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;
    void fillInPluginDescription (juce::PluginDescription& description) override;

    int getKind() const noexcept { return kind; }
    std::uint64_t getSeed() const noexcept { return seed; }
    const juce::String& getFilePath() const noexcept { return filePath; }

    /** Writes the cabinet of a seed into channel 0 of the buffer (made 1 x 485
        when it is smaller; else kept and cleared) and normalises it to a peak of 1. */
    static void generateCabinetImpulse (std::uint64_t seed, juce::AudioBuffer<float>& impulse);

    /** The magnitude spectrum of the first 512 samples of channel 0, 256 bins
        (the last 0) summing to 1. */
    static std::array<float, 256> impulseSpectrum (const juce::AudioBuffer<float>& impulse);

private:
    int kind;
    std::uint64_t seed;
    juce::String filePath;
};
} // namespace corvane
