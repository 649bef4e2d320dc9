// What hosting costs the audio thread: a 256-sample block of the fixture plug-in at
// its gain, played directly and through the external processor (its frame MIDI and
// the private graph). The difference is the wrapper's overhead; the counter
// "overhead_percent" gives it as a share of the 5.33 ms block at 48 kHz (target: at
// most 1 %).
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/ExternalProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <chrono>

namespace
{
using namespace corvane;
constexpr int blockSize = 256;
constexpr int sampleRate = 48000;

// Asks each registered plug-in format for the types in the fixture bundle and instantiates the
// first one found at 48 kHz with 256-sample blocks. It returns null when no format finds a type,
// and the caller turns that into a skipped benchmark.
std::unique_ptr<juce::AudioPluginInstance> loadFixture (VorlanEngine& engine)
{
    auto& formats = engine.getPluginFormats();
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        format->findAllTypesForFile (found, CORVANE_GAIN_FIXTURE_BUNDLE);
    juce::String error;
    return found.isEmpty() ? nullptr : formats.createPluginInstance (*found[0], sampleRate, blockSize, error);
}

// Times all the calls together and divides by `blocks`, so the clock reads only twice. For
// example, 100 blocks taking 1 ms give 10 us per block.
double secondsPerBlock (const std::function<void()>& block, int blocks)
{
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
        block();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / blocks;
}

void hostedFixtureBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto direct = loadFixture (*engine);
    // A second, separate instance of the fixture, so the direct and wrapped paths never drive the
    // same plug-in object.
    auto wrapped = createExternalProcessor (loadFixture (*engine));
    if (direct == nullptr || wrapped == nullptr)
    {
        state.SkipWithError ("the fixture plug-in did not load");
        return;
    }
    direct->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    direct->prepareToPlay (sampleRate, blockSize);
    wrapped->prepareForRate (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer noMidi;
    VorlanFrame frame;
    // Both lambdas clear the shared buffer first, so every block starts from silence whatever the
    // previous block left in it.
    const auto directBlock = [&] { buffer.clear(); direct->processBlock (buffer, noMidi); };
    const auto wrappedBlock = [&] { buffer.clear(); wrapped->processBlock (buffer, buffer, sampleRate, frame); };
    // Runs 100 blocks of each path before timing, so first-call costs fall outside the measured
    // loop.
    for (int warm = 0; warm < 100; ++warm)
    {
        directBlock();
        wrappedBlock();
    }

    double directSeconds = 0.0, wrappedSeconds = 0.0;
    for (auto _ : state)
    {
        // Each iteration alternates 100 direct blocks and 100 wrapped blocks. Dividing the summed
        // seconds by the iteration count then gives the mean time for one block.
        directSeconds += secondsPerBlock (directBlock, 100);
        wrappedSeconds += secondsPerBlock (wrappedBlock, 100);
    }
    const double iterations = (double) state.iterations();
    const double blockSeconds = (double) blockSize / sampleRate;
    state.counters["direct_us"] = directSeconds / iterations * 1e6;
    state.counters["wrapped_us"] = wrappedSeconds / iterations * 1e6;
    // The block lasts 256 / 48000 = 5.333 ms, so a wrapped path 53.3 us slower than the direct one
    // reports 1 %.
    state.counters["overhead_percent"] = (wrappedSeconds - directSeconds) / iterations / blockSeconds * 100.0;
    direct->releaseResources();
}
BENCHMARK (hostedFixtureBlock)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
