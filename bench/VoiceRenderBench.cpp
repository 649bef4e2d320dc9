// One pad-style voice: a looping 16-bit sound through a gain node in dB and a
// resonant low-pass, rendered in 256-sample stereo blocks at 48 kHz. Budget:
// 0.5 % of the 5.33 ms block (about 27 us), so that 32 voices stay under a
// sixth of it.
#include "Engine/Music/SampleBank.h"
#include "Engine/Voices/SamplerVorlanFilter.h"
#include "Engine/Voices/VorlanFilterContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{
using namespace corvane;

// A mono sound of 16-bit samples that loops over its whole length, with every file and gain
// operation stubbed out. The benchmarks only need it to feed the sampler.
class LoopingShortSound : public Sampler::Sound
{
public:
    explicit LoopingShortSound (int length)
        : samples ((size_t) length)
    {
        // With length 262144 the sine completes 100 cycles over the buffer and peaks at 20000,
        // which is the value getPeak reports.
        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = (std::int16_t) (20000.0 * std::sin (2.0 * std::numbers::pi * 100.0 * i / length));

        // Setting loopEnd to the length makes the loop span every sample.
        numSamples = loopEnd = length;
        rootKey = 60;
        highKey = 127;
    }

    const std::int16_t* getShortSamples() const override { return samples.data(); }
    int getNumChannels() const override { return 1; }
    int getNumSamples() const override { return numSamples; }
    bool readFrom (juce::AudioFormatReader&, int, int) override { return false; }
    bool writeTo (juce::AudioFormatWriter&) const override { return false; }
    float getPeak() const override { return 20000.0f; }
    void applyGain (float) override {}

private:
    std::vector<std::int16_t> samples;
};

void padVoice (benchmark::State& state)
{
    VorlanFilterContext context;
    context.setSampleRate (48000);
    SampleBank::Ptr bank = new SampleBank();
    bank->addSound (new LoopingShortSound (262144));
    context.setSampleBank (0, bank);

    SamplerVorlanFilter sampler (&context);
    VorlanFilter gain (&context), ladder (&context);
    juce::AudioBuffer<float> block (2, 256);
    int position = 0;

    for (auto _ : state)
    {
        // All three setups run inside the timed loop, so their cost counts against the budget. The
        // chain is sampler, then gain at -6, then ladder, and the ladder's processWave renders the
        // whole chain.
        sampler.setup (VorlanFilter::sampler, 0, 261.6f, 0.0f, 0.8f);
        gain.setup (VorlanFilter::gainDecibels, &sampler, 0.0f, 0.0f, -6.0f);
        // Position grows by 256 per block, so this value steps 1500, 1756 … 5340 over 16 blocks
        // and then repeats.
        ladder.setup (VorlanFilter::ladder, &gain, 1500.0f + (float) (position % 4096), 6.0f, 0.0f);
        ladder.processWave (position, 0, 60.0f, 100.0f, block);
        // Reading the last right-channel sample keeps the render from being optimised away.
        benchmark::DoNotOptimize (block.getReadPointer (1)[255]);
        position += 256;
    }
}
BENCHMARK (padVoice)->Unit (benchmark::kMicrosecond);

// The same sampler setup with no gain or ladder after it, so its cost can be told apart from the
// filters'. Unlike padVoice, no sample rate is set on the context here.
void samplerOnly (benchmark::State& state)
{
    VorlanFilterContext context;
    SampleBank::Ptr bank = new SampleBank();
    bank->addSound (new LoopingShortSound (262144));
    context.setSampleBank (0, bank);
    SamplerVorlanFilter sampler (&context);
    juce::AudioBuffer<float> block (2, 256);
    int position = 0;
    for (auto _ : state)
    {
        sampler.setup (VorlanFilter::sampler, 0, 261.6f, 0.0f, 0.8f);
        sampler.processWave (position, 0, 60.0f, 100.0f, block);
        position += 256;
    }
}
BENCHMARK (samplerOnly)->Unit (benchmark::kMicrosecond);

// Only the ladder with no source (nullptr), over a block that was cleared once and then given a
// single 0.5 impulse at its first sample. Position stays 0 on every iteration.
void ladderOnly (benchmark::State& state)
{
    VorlanFilterContext context;
    VorlanFilter ladder (&context);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    block.setSample (0, 0, 0.5f);
    for (auto _ : state)
    {
        ladder.setup (VorlanFilter::ladder, nullptr, 1500.0f, 6.0f, 0.0f);
        ladder.processWave (0, 0, 60.0f, 100.0f, block);
    }
}
BENCHMARK (ladderOnly)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
