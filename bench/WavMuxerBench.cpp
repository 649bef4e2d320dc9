#include "Engine/Player/VorlanFrame.h"
#include "Song/WavMuxer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The audio thread's share of a recording: one 256-sample block at 48 kHz
// into the muxer's FIFO (5.33 ms of audio; the budget is 0.5 % of it). The
// writer is stalled so the FIFO never fills; it is drained outside the timing.
void writeAudioBlock (benchmark::State& state)
{
    using namespace corvane;
    constexpr int block = 256;
    const auto folder = juce::File::createTempFile ("recordings-bench");
    auto muxer = WavMuxer::create (folder, 48000.0, {});
    if (muxer == nullptr)
    {
        state.SkipWithError ("no recording file");
        return;
    }
    muxer->stallWriterForTests (true);
    const int blocksPerDrain = muxer->getFifoCapacity() / block;

    std::vector<float> samples (block, 0.25f);
    const float* channels[] = { samples.data() };
    const VorlanFrame frame;
    int queued = 0;
    for (auto _ : state)
    {
        muxer->writeAudio (channels, 1, block, false, false, 0, block, frame, 0);
        if (++queued == blocksPerDrain)
        {
            state.PauseTiming();
            muxer->drainNowForTests();
            queued = 0;
            state.ResumeTiming();
        }
    }
    muxer->finish();
    muxer = nullptr;
    folder.deleteRecursively();
}
// A fixed count keeps the file the drains write small (about 25 MB).
BENCHMARK (writeAudioBlock)->Iterations (50000);
} // namespace

BENCHMARK_MAIN();
