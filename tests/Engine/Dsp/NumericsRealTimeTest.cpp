/*
 * Runs a loop of per-sample DSP work and then the block routines, all under an allocation counter,
 * so that no heap allocation can slip into these paths.
 */
#include "Engine/Dsp/FastMathTables.h"
#include "Engine/Dsp/LadderFilter.h"
#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Dsp/StateVariableFilter.h"
#include "Engine/Dsp/WdfNonlinearStage.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace corvane
{
TEST (NumericsRealTime, PerSampleWorkAllocatesNothing)
{
    // The tables are built before the counter exists, so any allocation they need is not counted.
    initFastMathTables();
    StateVariableFilter svf;
    svf.design (44100.0, 800.0, 0.7, 3.0, StateVariableFilter::bell);
    LadderFilter ladder;
    WdfNonlinearStage saturator;
    std::array<float, 256> block {};
    double sink = 0.0;

    test::AllocationCounter counter;

    for (int i = 0; i < 4096; ++i)
    {
        const double x = std::sin (0.01 * i);
        // The filter is redesigned on every sample with a moving corner, so the design path is
        // measured as well as processing.
        svf.design (44100.0, 800.0 + i % 50, 0.7, 3.0, StateVariableFilter::bell);
        sink += svf.processSample (x) + ladder.processSample (x, 1000.0 + i % 7, 0.5)
                + saturator.processSample (x * 30.0) / 15.0 + fastExp (x);
        block[(size_t) i % block.size()] = (float) x;
    }

    sink += rootMeanSquare (block.data(), (int) block.size()) + sumOfMagnitudes (block.data(), (int) block.size())
            + frequencyToMidiNote (110.0f) + midiNoteToHz (45.0);

    EXPECT_EQ (counter.allocations(), 0u);
    // sink gathers every result, and the finiteness check also catches any stage that blew up.
    EXPECT_TRUE (std::isfinite (sink));
}
} // namespace corvane
