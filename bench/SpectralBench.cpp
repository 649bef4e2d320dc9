// Timing of the spectral front end: the FFT at the recognisers' sizes, one
// spectrum frame, and the two harmonic-sum kernels.
#include "Engine/Dsp/PFFFT.h"
#include "Recognition/GuitarSpectrumProcessor.h"
#include "Recognition/HarmonicSumKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace corvane;

// Uniform noise in [-1, 1) from a fixed seed, so every run times the same input.
AlignedFloatBuffer noise (std::uint32_t n)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    AlignedFloatBuffer b (n);
    for (auto& v : b)
        v = value (random);
    return b;
}

void fftMagnitude (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    PFFFT fft (n);
    const auto input = noise (static_cast<std::uint32_t> (n));
    // magnitudeSpectrum is asked for 1024 bins at every transform size.
    std::vector<float> bins (1024);
    for (auto _ : state)
    {
        fft.magnitudeSpectrum (input, bins.data(), 1024);
        benchmark::DoNotOptimize (bins.data());
    }
}
// Runs the three transform sizes 8192, 16384 and 32768.
BENCHMARK (fftMagnitude)->Arg (8192)->Arg (16384)->Arg (32768);

void fftForward (benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t> (state.range (0));
    PFFFT fft (static_cast<int> (n));
    const auto input = noise (n);
    AlignedFloatBuffer output (n);
    for (auto _ : state)
    {
        fft.performForward (input, output);
        benchmark::DoNotOptimize (output.data);
    }
}
BENCHMARK (fftForward)->Arg (8192)->Arg (16384)->Arg (32768);

// One frame of the bass front end's size (4096-sample window in a
// 16384-point transform) with its change measure.
void spectrumFrame (benchmark::State& state)
{
    GuitarSpectrumProcessor front (4096, 16384, 256);
    const auto block = noise (256);
    std::vector<float> frame (GuitarSpectrumProcessor::frameBins);
    for (auto _ : state)
    {
        // Shifts 256 fresh samples into the history and advances hopCounter by the same amount, as
        // if one hop of audio had arrived. nextFrame then has a frame to compute on every
        // iteration.
        front.stft.getHistory().shiftIn (block.data, 256, 1.0f);
        front.hopCounter += 256;
        front.nextFrame (frame.data());
        benchmark::DoNotOptimize (front.spectralChange());
    }
}
BENCHMARK (spectrumFrame);

// The kernel is a template argument, so both harmonic-sum kernels share one timing loop.
template <void (*Kernel) (SalienceAnalysis&, const float*) noexcept>
void kernel (benchmark::State& state)
{
    auto analysis = std::make_unique<SalienceAnalysis>();
    std::vector<float> sharpened (1024);
    std::mt19937 random (2);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    // Raising uniform values to the 8th power leaves most bins near zero and a few peaks: 0.5
    // becomes 0.0039 and 0.9 becomes 0.43.
    for (auto& v : sharpened)
        v = std::pow (value (random), 8.0f);
    for (auto _ : state)
    {
        Kernel (*analysis, sharpened.data());
        benchmark::DoNotOptimize (analysis->bandSalience);
    }
}
// Name replaces the template spelling in the report.
BENCHMARK (kernel<harmonicSums48k>)->Name ("harmonicSums48k");
BENCHMARK (kernel<harmonicSums44k>)->Name ("harmonicSums44k");
} // namespace

BENCHMARK_MAIN();
