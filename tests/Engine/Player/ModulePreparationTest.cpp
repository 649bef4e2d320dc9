#include "Engine/EngineStubs.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/StubModule.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane
{
namespace
{
/** An effect with a delay line of a tenth of a second that it allocates in
    prepare, as the real delays and reverbs do. It records every prepare (rate,
    block size, thread) and counts the blocks that found it unprepared or
    prepared at a rate other than the block's. */
class DelayLineModule : public test::StubModule<Effect>
{
public:
    struct Preparation
    {
        int sampleRate, blockSize;
        std::thread::id thread;
    };

    DelayLineModule() : StubModule<Effect> ("Delay line", "", noEditor) {}
    ~DelayLineModule() override { ++deathsOnThisThread; }

    void prepare (int sampleRate, int blockSize) override
    {
        StubModule<Effect>::prepare (sampleRate, blockSize);
        line.assign ((size_t) std::max (1, sampleRate / 10), 0.0f);
        position = 0;
        const std::lock_guard<std::mutex> guard (recordLock);
        preparations.push_back ({ sampleRate, blockSize, std::this_thread::get_id() });
    }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame&) override
    {
        if (line.empty() || getPreparedRate() == notPrepared)
        {
            ++unpreparedBlocks;
            ++unpreparedBlocksOfAll;
        }
        for (int i = 0; i < buffer.getNumSamples() && ! line.empty(); ++i)
        {
            // y = x + the input of 100 ms ago
            const float x = buffer.getSample (0, i);
            const float delayed = line[position];
            line[position] = x;
            position = (position + 1) % line.size();
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, x + delayed);
        }
    }

    std::vector<Preparation> getPreparations() const
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        return preparations;
    }

    std::vector<float> line;
    size_t position = 0;
    std::atomic<int> unpreparedBlocks { 0 };
    static inline std::atomic<int> unpreparedBlocksOfAll { 0 };
    static inline thread_local int deathsOnThisThread = 0;

private:
    mutable std::mutex recordLock;
    std::vector<Preparation> preparations;
};

using DelayLinePtr = juce::ReferenceCountedObjectPtr<DelayLineModule>;

/** Drives an engine the way a device does, with buffers made once. */
struct DeviceRig
{
    VorlanEngine::Ptr engine { new VorlanEngine (juce::File(), {}) };
    VorlanPlayer& player = *engine->getPlayer (0);
    juce::AudioBuffer<float> in { 2, 256 }, out { 2, 256 };
    juce::MidiBuffer midiIn, midiOut;

    DeviceRig()
    {
        midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                in.setSample (c, i, i == 0 ? 1.0f : 0.0f);
    }

    void start (int sampleRate, int blockSize)
    {
        engine->prepareToPlay (sampleRate, blockSize);
        in.setSize (2, blockSize, true, true, true);
        out.setSize (2, blockSize, false, true, true);
    }

    void restart (int sampleRate, int blockSize)
    {
        engine->releaseResources();
        start (sampleRate, blockSize);
    }

    void blocks (int count)
    {
        for (int b = 0; b < count; ++b)
            engine->processTop (in, out, midiIn, &midiOut);
    }
};
} // namespace

TEST (ModulePreparation, AModuleSetWhileBlocksRunIsPreparedOnTheSettingThreadAndNoBlockAllocates)
{
    DeviceRig rig;
    rig.start (48000, 256);
    rig.blocks (4);
    const int fallbacksBefore = VSTHostProcessor::getFallbackPrepareCount();

    DelayLinePtr module (new DelayLineModule());
    rig.player.getSlot (stompEffectSlot).setProcessor (module, 2);
    const auto preparations = module->getPreparations();
    ASSERT_EQ (preparations.size(), 1u);
    EXPECT_EQ (preparations[0].sampleRate, 48000);
    EXPECT_EQ (preparations[0].blockSize, 256);
    EXPECT_EQ (preparations[0].thread, std::this_thread::get_id());

    {
        test::AllocationCounter counter;
        rig.blocks (8); // the change, the old slot state's fade, steady state
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_EQ (module->getPreparations().size(), 1u);
    EXPECT_EQ (module->unpreparedBlocks.load(), 0);
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore);
    EXPECT_GT (rig.out.getMagnitude (0, 256), 0.0f) << "the module plays";

    // Replacing it: the new module is prepared here too, the old one not again.
    DelayLinePtr next (new DelayLineModule());
    rig.player.getSlot (stompEffectSlot).setProcessor (next, 2);
    {
        test::AllocationCounter counter;
        rig.blocks (3);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_EQ (next->getPreparations().size(), 1u);
    EXPECT_EQ (module->getPreparations().size(), 1u);
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore);
}

TEST (ModulePreparation, ModulesSetBeforeAnyDeviceArePreparedWhenItStarts)
{
    DeviceRig rig;
    DelayLinePtr module (new DelayLineModule());
    rig.player.getSlot (reverbSlot).setProcessor (module, 2);
    EXPECT_TRUE (module->getPreparations().empty());
    EXPECT_FALSE (module->isPrepared());

    const int fallbacksBefore = VSTHostProcessor::getFallbackPrepareCount();
    rig.start (44100, 128);
    ASSERT_EQ (module->getPreparations().size(), 1u);
    EXPECT_EQ (module->getPreparedRate(), 44100);

    test::AllocationCounter counter;
    rig.blocks (3);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore);
}

TEST (ModulePreparation, ADeviceRestartPreparesEveryFilledSlotAtTheNewRateOnTheStartingThread)
{
    DeviceRig rig;
    rig.start (48000, 256);
    std::vector<DelayLinePtr> modules;
    for (int slot : { stompEffectSlot, ampSlot, instrumentEffectSlot, masterEffectSlot, reverbSlot })
    {
        modules.push_back (new DelayLineModule());
        rig.player.getSlot (slot).setProcessor (modules.back(), 2);
    }
    // One more that replaces the reverb before any block: the old reverb still
    // waits for its fade-out and must be ready for it too.
    DelayLinePtr replacement (new DelayLineModule());
    rig.player.getSlot (reverbSlot).setProcessor (replacement, 2);
    modules.push_back (replacement);

    const int fallbacksBefore = VSTHostProcessor::getFallbackPrepareCount();
    std::thread::id startingThread;
    std::thread device ([&] {
        startingThread = std::this_thread::get_id();
        rig.restart (96000, 64);
    });
    device.join();

    for (size_t i = 0; i < modules.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto preparations = modules[i]->getPreparations();
        ASSERT_EQ (preparations.size(), 2u);
        EXPECT_EQ (preparations[1].sampleRate, 96000);
        EXPECT_EQ (preparations[1].blockSize, 64);
        EXPECT_EQ (preparations[1].thread, startingThread);
        EXPECT_EQ (modules[i]->line.size(), 9600u);
    }

    test::AllocationCounter counter;
    rig.blocks (3);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore);
    for (const auto& m : modules)
        EXPECT_EQ (m->getPreparations().size(), 2u);
}

TEST (ModulePreparation, AModulePreparedAtAStaleRateIsPreparedInItsBlockOnceAndCounted)
{
    // The module was prepared at 44.1 kHz and published, but the device now
    // runs at 48 kHz (its restart has not reached this slot yet).
    DeviceRig rig;
    test::RecordingObserver observer (*rig.engine);
    rig.start (44100, 256);
    DelayLinePtr module (new DelayLineModule());
    rig.player.getSlot (ampSlot).setProcessor (module, 2);
    rig.engine->dispatchToObservers();
    observer.logs.clear();

    const int fallbacksBefore = VSTHostProcessor::getFallbackPrepareCount();
    for (int b = 0; b < 3; ++b)
        rig.player.processLane (rig.in, rig.out, rig.midiIn, nullptr, 0, 48000);

    const auto preparations = module->getPreparations();
    ASSERT_EQ (preparations.size(), 2u);
    EXPECT_EQ (preparations[1].sampleRate, 48000);
    EXPECT_EQ (preparations[1].blockSize, 256);
    EXPECT_EQ (module->unpreparedBlocks.load(), 0);
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore + 1);

    rig.engine->dispatchToObservers();
    ASSERT_EQ (observer.logs.size(), 1u);
    EXPECT_EQ (observer.logs[0], "1 Modules prepared on the audio thread: " + std::to_string (fallbacksBefore + 1));
    rig.engine->dispatchToObservers();
    EXPECT_EQ (observer.logs.size(), 1u) << "each occurrence is logged once";
}

TEST (ModulePreparation, ReleasedModulesArePreparedAgainOffTheAudioThread)
{
    DeviceRig rig;
    rig.start (48000, 256);
    DelayLinePtr module (new DelayLineModule());
    rig.player.getSlot (instrumentEffectSlot).setProcessor (module, 2);

    rig.engine->releaseResources();
    EXPECT_FALSE (module->isPrepared());
    // Installed again while the device is stopped: prepared at the last rate,
    // then once more when the device comes back at another.
    rig.player.getSlot (instrumentEffectSlot).setProcessor (module, 2);
    EXPECT_EQ (module->getPreparedRate(), 48000);
    const int fallbacksBefore = VSTHostProcessor::getFallbackPrepareCount();
    rig.start (44100, 256);
    rig.blocks (2);
    EXPECT_EQ (module->getPreparations().size(), 3u);
    EXPECT_EQ (module->getPreparedRate(), 44100);
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore);
}

TEST (ModulePreparationThreads, SwappingModulesWhileTheDeviceRestartsNeverPreparesInABlock)
{
    // This thread installs and clears modules while a device thread stops the
    // device, restarts it at another rate and runs blocks. No block may find a
    // module unprepared, no module may die on the device thread. Run it in the
    // thread-sanitizer build as well.
    DeviceRig rig;
    rig.start (48000, 64);
    const int fallbacksBefore = VSTHostProcessor::getFallbackPrepareCount();
    const int unpreparedBefore = DelayLineModule::unpreparedBlocksOfAll.load();
    std::atomic<bool> done { false };
    std::atomic<int> deathsOnDevice { 0 };

    std::thread device ([&] {
        for (int round = 0; ! done.load(); ++round)
        {
            rig.restart (round % 2 == 0 ? 44100 : 48000, 64);
            rig.blocks (5);
        }
        deathsOnDevice = DelayLineModule::deathsOnThisThread;
    });

    for (int i = 0; i < 300; ++i)
    {
        auto& slot = rig.player.getSlot (i % 3 == 0 ? stompEffectSlot : reverbSlot);
        if (i % 7 == 6)
        {
            slot.clear();
        }
        else
        {
            DelayLinePtr module (new DelayLineModule());
            slot.setProcessor (module, 2);
        }
        if (i % 10 == 0)
            rig.engine->dispatchToObservers();
        std::this_thread::yield();
    }
    done = true;
    device.join();
    rig.player.clearSlots();
    rig.engine->dispatchToObservers();

    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore);
    EXPECT_EQ (DelayLineModule::unpreparedBlocksOfAll.load(), unpreparedBefore);
    EXPECT_EQ (deathsOnDevice.load(), 0);
}
} // namespace corvane
