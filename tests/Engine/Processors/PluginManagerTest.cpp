#include "Engine/Processors/Effect.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/StubModule.h"
#include "Engine/Player/VorlanFrame.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace corvane
{
namespace
{
constexpr int blockSize = 64;

/** Writes its value into every output sample. Dies loudly in the open: each
    thread counts the modules that died on it. */
class ConstantModule : public test::StubModule<Effect>
{
public:
    explicit ConstantModule (float v) : StubModule<Effect> ("Constant", "", noEditor), value (v) { ++alive; }
    ~ConstantModule() override
    {
        magic = 0;
        --alive;
        ++deathsOnThisThread;
    }

    int getNumPrograms() override { return 2; }
    juce::String getProgramName (int i) override { return i == 0 ? "Soft" : "Loud"; }
    juce::String getCurrentProgramName() override { return "Loud"; }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame&) override
    {
        if (magic != aliveMagic)
            ++processedWhileDead;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
    }

    const float value;
    static constexpr int aliveMagic = 0x600d;
    int magic = aliveMagic;
    static inline std::atomic<int> alive { 0 };
    static inline std::atomic<int> processedWhileDead { 0 };
    static inline thread_local int deathsOnThisThread = 0;
};

struct SlotRig
{
    PluginManager slot;
    VorlanFrame frame;
    juce::AudioBuffer<float> in { 2, blockSize };
    juce::AudioBuffer<float> out { 2, blockSize };

    SlotRig() { in.clear(); }

    /** One block with out filled with `before`; returns whether the slot wrote. */
    bool block (float before = 0.0f)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), before, blockSize);
        return slot.process (in, out, 48000, frame);
    }

    /** out should hold current + previous * (1 - s / n) on both channels. */
    void expectBlock (float current, float fading)
    {
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < blockSize; ++s)
                ASSERT_FLOAT_EQ (out.getSample (c, s), current + fading * (1.0f - (float) s / blockSize))
                    << "channel " << c << " sample " << s;
    }
};
} // namespace

TEST (PluginManagerFade, ReplacingFadesTheOldModuleOutOverOneBlock)
{
    SlotRig rig;
    rig.slot.setProcessor (new ConstantModule (1.0f), 12);
    ASSERT_TRUE (rig.block());
    rig.expectBlock (1.0f, 0.0f);

    rig.slot.setProcessor (new ConstantModule (10.0f), 12);
    ASSERT_TRUE (rig.block());
    rig.expectBlock (10.0f, 1.0f); // new module plus the old one from 1 down towards 0

    ASSERT_TRUE (rig.block());
    rig.expectBlock (10.0f, 0.0f);
}

TEST (PluginManagerFade, ClearingLeavesOnlyTheFadedModuleThenNothing)
{
    SlotRig rig;
    rig.slot.setProcessor (new ConstantModule (4.0f), 12);
    rig.block();
    rig.slot.clear();
    EXPECT_FALSE (rig.slot.hasProcessor());

    ASSERT_TRUE (rig.block (99.0f)); // the output is cleared before the fade is added
    rig.expectBlock (0.0f, 4.0f);

    EXPECT_FALSE (rig.block (99.0f)); // an empty slot leaves the output alone
    rig.expectBlock (99.0f, 0.0f);
}

TEST (PluginManagerFade, OfTwoRemovalsBeforeABlockOnlyTheSecondFadesAndTheFirstDiesAtOnce)
{
    SlotRig rig;
    const int deathsHere = ConstantModule::deathsOnThisThread;
    rig.slot.setProcessor (new ConstantModule (1.0f), 12);
    rig.block();
    rig.slot.setProcessor (new ConstantModule (10.0f), 12); // removes the first
    rig.slot.clear();                                       // removes the second
    EXPECT_EQ (ConstantModule::deathsOnThisThread, deathsHere + 1);

    ASSERT_TRUE (rig.block());
    rig.expectBlock (0.0f, 10.0f);
    EXPECT_FALSE (rig.block());
}

TEST (PluginManagerFade, RemovingAnEmptySlotOrReinstallingTheSameModuleDoesNotFadeAgain)
{
    SlotRig rig;
    VSTHostProcessor::Ptr module = new ConstantModule (3.0f);
    rig.slot.setProcessor (module, 12);
    rig.block();
    rig.slot.setProcessor (module, 12); // already installed
    ASSERT_TRUE (rig.block());
    rig.expectBlock (3.0f, 0.0f);

    rig.slot.clear();
    rig.block();
    rig.slot.clear(); // nothing installed: nothing more fades
    EXPECT_FALSE (rig.block (5.0f));
    rig.expectBlock (5.0f, 0.0f);

    // A module installed again before its fade-out plays only once.
    rig.slot.setProcessor (module, 12);
    rig.block();
    rig.slot.clear();
    rig.slot.setProcessor (module, 12);
    ASSERT_TRUE (rig.block());
    rig.expectBlock (3.0f, 0.0f);
}

TEST (PluginManagerFade, AnEarlierFadeDoesNotReplayWhenAModuleArrivesInAnEmptySlot)
{
    SlotRig rig;
    rig.slot.setProcessor (new ConstantModule (1.0f), 12);
    rig.block();
    rig.slot.clear();
    rig.block(); // the fade-out
    rig.slot.setProcessor (new ConstantModule (2.0f), 12);
    ASSERT_TRUE (rig.block());
    rig.expectBlock (2.0f, 0.0f);
}

TEST (PluginManager, InstallsWithTheBendRangeAndAnswersForItsModule)
{
    PluginManager slot;
    EXPECT_FALSE (slot.hasProcessor());
    EXPECT_EQ (slot.getProcessorDisplayName(), "");
    EXPECT_EQ (slot.getCurrentProgramName(), "");

    VSTHostProcessor::Ptr module = new ConstantModule (1.0f);
    EXPECT_EQ (module->getPitchBendRange(), 12);
    EXPECT_EQ (slot.setProcessor (module, 7), module);
    EXPECT_EQ (module->getPitchBendRange(), 7);
    EXPECT_TRUE (slot.hasProcessor());
    EXPECT_EQ (slot.getProcessor(), module);
    EXPECT_EQ (slot.getProcessorDisplayName(), "Constant");
    EXPECT_EQ (slot.getCurrentProgramName(), "Loud");
    EXPECT_EQ (slot.getWindowX(), 100);
    EXPECT_EQ (slot.getWindowY(), 100);

    EXPECT_EQ (slot.setProcessor (nullptr, 7), nullptr);
    EXPECT_FALSE (slot.hasProcessor());
}

TEST (PluginManager, ADestroyedSlotReleasesBothModules)
{
    const int aliveBefore = ConstantModule::alive;
    {
        SlotRig rig;
        rig.slot.setProcessor (new ConstantModule (1.0f), 12);
        rig.block();
        rig.slot.setProcessor (new ConstantModule (2.0f), 12);
        EXPECT_EQ (ConstantModule::alive, aliveBefore + 2);
    }
    EXPECT_EQ (ConstantModule::alive, aliveBefore);
}

TEST (PluginManager, BlocksAndFadesDoNotAllocate)
{
    SlotRig rig;
    rig.slot.setProcessor (new ConstantModule (1.0f), 12);
    rig.block();
    rig.slot.setProcessor (new ConstantModule (2.0f), 12);
    VSTHostProcessor::Ptr third = new ConstantModule (3.0f);

    {
        test::AllocationCounter counter;
        rig.block(); // the new module's first block and the old one's fade
        rig.block();
        EXPECT_EQ (counter.allocations(), 0u);
    }
    rig.slot.setProcessor (third, 12);
    test::AllocationCounter counter;
    rig.block();
    rig.block();
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (PluginManager, ModulesSwappedDuringBlocksNeverDieOnTheBlockThreadAndFadeOnce)
{
    // A block thread runs the slot without pause while this thread replaces and
    // clears modules (module k writes the value k). Every block must decode as
    // current + fading * ramp of modules that were really installed, each
    // module fades at most once, and none dies on the block thread. Run it in
    // the thread-sanitizer build as well.
    constexpr int swaps = 3000;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::vector<std::pair<int, int>> decoded;
    decoded.reserve (1 << 20);
    int blockThreadDeaths = -1;
    const int deadBefore = ConstantModule::processedWhileDead;
    const int aliveBefore = ConstantModule::alive;

    {
        SlotRig rig;
        std::thread blockThread ([&] {
            while (! stop.load())
            {
                rig.block();
                const float first = rig.out.getSample (0, 0);
                const float last = rig.out.getSample (1, blockSize - 1);
                const float fading = (first - last) * (float) blockSize / (float) (blockSize - 1);
                const float current = first - fading;
                if (decoded.size() < decoded.capacity())
                    decoded.emplace_back ((int) std::lround (current), (int) std::lround (fading));
                blocks.fetch_add (1);
            }
            blockThreadDeaths = ConstantModule::deathsOnThisThread;
        });

        for (int k = 1; k <= swaps; ++k)
        {
            rig.slot.setProcessor (new ConstantModule ((float) k), 12);
            if (k % 3 == 0)
                rig.slot.clear();
            if (k % 5 == 0)
            {
                rig.slot.setProcessor (new ConstantModule ((float) (k + 100000)), 12);
                rig.slot.clear(); // two removals before the block can see them
            }
            if (k % 8 == 0)
                rig.slot.releaseRetired();
            if (k % 64 == 0) // let a block see this state
            {
                const int seen = blocks.load();
                while (blocks.load() == seen)
                    std::this_thread::yield();
            }
        }
        const int target = blocks.load() + 3;
        while (blocks.load() < target)
            std::this_thread::yield();
        stop = true;
        blockThread.join();
    }

    EXPECT_EQ (blockThreadDeaths, 0);
    EXPECT_EQ (ConstantModule::processedWhileDead, deadBefore);
    EXPECT_EQ (ConstantModule::alive, aliveBefore);

    std::vector<int> fades (swaps + 100001 + 1, 0);
    int lastCurrent = 0;
    for (const auto& [current, fading] : decoded)
    {
        ASSERT_GE (current, 0);
        ASSERT_GE (fading, 0);
        ASSERT_TRUE (current == 0 || current != fading) << current; // never the same module twice
        ASSERT_TRUE (fading < (int) fades.size());
        if (fading > 0)
        {
            ASSERT_EQ (++fades[(size_t) fading], 1) << "module " << fading << " faded twice";
        }
        if (current > 0 && current <= swaps)
        {
            ASSERT_GE (current, lastCurrent); // installed modules come in order
            lastCurrent = current;
        }
    }
    EXPECT_GT (decoded.size(), 10u);
}
} // namespace corvane
