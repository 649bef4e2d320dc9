// Timing of bass recognition: one analysed frame of the bass recogniser (a
// 256-sample block, which completes one hop), and one 256-sample block through
// the engine and player with recognition on in mode 20. The input is a decaying
// plucked tone re-struck every second, cycling over the bass range, so the
// measured frames include note starts, sustains and ends.
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Recognition/BassRecognitionProcessor7.h"
#include "Recognition/StandardRecognisers.h"
#include "PlayerBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace corvane;

constexpr int rate = 48000;
constexpr int block = 256;

std::vector<float> bassLine (int seconds)
{
    std::vector<float> s ((size_t) (seconds * rate), 0.0f);
    const int notes[] { 28, 33, 40, 45, 38, 43, 31, 55 };
    for (int n = 0; n < seconds; ++n)
    {
        const double f0 = 440.0 * std::pow (2.0, (notes[n % 8] - 69) / 12.0);
        for (int i = 0; i < rate; ++i)
        {
            const double t = (double) i / rate;
            double v = 0.0;
            for (int k = 1; k <= 12; ++k)
                v += std::sin (k * 0.6) / (k * k) * std::exp (-t * (0.8 + 0.3 * k)) * std::sin (2.0 * M_PI * k * f0 * t);
            s[(size_t) (n * rate + i)] = (float) (0.8 * v);
        }
    }
    return s;
}

void bassFrame (benchmark::State& state)
{
    const auto input = bassLine (8);
    BassRecognitionProcessor7::Ptr recogniser (new BassRecognitionProcessor7 (Tuning (ProductKinds::bass), rate));
    recogniser->setSensitivity (0.4f);
    VorlanFrame frame;
    size_t position = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (recogniser->process (input.data() + position, block, 0, frame));
        position = (position + block + block <= input.size()) ? position + block : 0;
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (bassFrame)->Unit (benchmark::kMicrosecond);

void playerBlockWithBassRecognition (benchmark::State& state)
{
    const auto input = bassLine (8);
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    StandardRecognisers::install (player);
    player.setNoiseGate (0.4f);
    player.setRecognitionMode (ProductKinds::bass);
    timePlayerBlocks (state, *engine, input, rate, block);
}
BENCHMARK (playerBlockWithBassRecognition)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
