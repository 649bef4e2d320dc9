// The table-driven exponential of the circuit models against the library's
// exp and exp2 over a block of arguments like those of a tube solver.
#include "Engine/Dsp/FastMathTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
std::vector<double> arguments()
{
    std::vector<double> x (4096);

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -30.0 + 40.0 * std::fmod ((double) i * std::numbers::phi, 1.0);

    return x;
}

template <typename Exp>
void run (benchmark::State& state, Exp&& exponential)
{
    corvane::initFastMathTables();
    const auto x = arguments();

    for (auto _ : state)
    {
        double sum = 0.0;

        for (double v : x)
            sum += exponential (v);

        benchmark::DoNotOptimize (sum);
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) x.size());
}

void fastExp (benchmark::State& state) { run (state, [] (double v) { return corvane::fastExp (v); }); }
void libraryExp (benchmark::State& state) { run (state, [] (double v) { return std::exp (v); }); }
void libraryExp2 (benchmark::State& state) { run (state, [] (double v) { return std::exp2 (v * std::numbers::log2e); }); }
} // namespace

BENCHMARK (fastExp);
BENCHMARK (libraryExp);
BENCHMARK (libraryExp2);

BENCHMARK_MAIN();
