// Timing of guitar recognition at 48 kHz: one analysed frame of the polyphonic
// recogniser on a six-note chord, one frame of the single-note recogniser on a
// line, and one 256-sample block through the engine and player in mode 10 with
// the polyphonic recogniser (its frame and the lane). Each 256-sample block
// completes one hop. Budgets, of the 5.33 ms block on one core: 10 % (533 us)
// for the polyphonic frame, 5 % (267 us) for the single-note frame, 11 %
// (587 us) for the player block.
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Recognition/GuitarMonoRecognitionProcessor.h"
#include "Recognition/GuitarRecognitionProcessor7.h"
#include "Recognition/StandardRecognisers.h"
#include "PlayerBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
using namespace corvane;

constexpr int rate = 48000;
constexpr int block = 256;

/** Decaying plucked tones, struck together once a second, cycling over the groups. */
std::vector<float> strikes (std::initializer_list<std::initializer_list<int>> groups, int seconds)
{
    std::vector<float> s ((size_t) (seconds * rate), 0.0f);
    const std::vector<std::initializer_list<int>> cycle (groups);
    for (int n = 0; n < seconds; ++n)
        for (int note : cycle[(size_t) n % cycle.size()])
        {
            const double f0 = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            for (int i = 0; i < rate; ++i)
            {
                const double t = (double) i / rate;
                double v = 0.0;
                for (int k = 1; k <= 12 && k * f0 < rate / 2; ++k)
                    v += std::sin (k * 0.7) / (k * k) * std::exp (-t * (1.0 + 0.4 * k)) * std::sin (2.0 * M_PI * k * f0 * t);
                s[(size_t) (n * rate + i)] += (float) (0.3 * v);
            }
        }
    return s;
}

template <typename Recogniser, typename... Args>
void runFrames (benchmark::State& state, const std::vector<float>& input, Args... args)
{
    typename Recogniser::Ptr recogniser (new Recogniser (args...));
    recogniser->setSensitivity (0.15f);
    VorlanFrame frame;
    size_t position = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (recogniser->process (input.data() + position, block, 0, frame));
        position = (position + block + block <= input.size()) ? position + block : 0;
    }
    state.SetItemsProcessed (state.iterations());
}

void polyphonicFrameOfASixNoteChord (benchmark::State& state)
{
    const auto input = strikes ({ { 40, 47, 52, 56, 59, 64 }, { 45, 52, 57, 61, 64, 69 }, { 43, 47, 50, 55, 59, 67 } }, 6);
    runFrames<GuitarRecognitionProcessor7> (state, input, Tuning (ProductKinds::guitar), rate);
}
BENCHMARK (polyphonicFrameOfASixNoteChord)->Unit (benchmark::kMicrosecond);

void singleNoteFrame (benchmark::State& state)
{
    const auto input = strikes ({ { 40 }, { 52 }, { 59 }, { 64 }, { 71 }, { 76 } }, 6);
    runFrames<GuitarMonoRecognitionProcessor> (state, input, rate);
}
BENCHMARK (singleNoteFrame)->Unit (benchmark::kMicrosecond);

void playerBlockWithGuitarRecognition (benchmark::State& state)
{
    const auto input = strikes ({ { 40, 47, 52, 56, 59, 64 }, { 57, 64 }, { 45, 52, 57 } }, 6);
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    StandardRecognisers::install (player);
    player.setNoiseGate (0.15f);
    player.setPolyphony (6);
    player.setRecognitionMode (ProductKinds::guitar);
    timePlayerBlocks (state, *engine, input, rate, block);
}
BENCHMARK (playerBlockWithGuitarRecognition)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
