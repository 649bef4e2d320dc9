/*
 * Tests the wrapper that createExternalProcessor builds around a juce::AudioPluginInstance, using
 * a mock plug-in whose channel gains, programs, parameter and state can be read back. Each test
 * wraps a fresh mock with wrap(), reaches back into it through mockOf() to check what the wrapper
 * forwarded, and drives audio through processBlock with a VorlanFrame. The tests cover channel
 * wiring across prepare and release, program and parameter forwarding including out-of-range
 * indices, state round trips, allocation-free steady blocks, and where swapped-out instances are
 * destroyed while a block thread keeps running. The fixture's JUCE initialiser is a member, so it
 * exists before any wrapper is built in a test body.
 */
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/Processors/ProcessorDescriptions.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace corvane
{
namespace
{
/** A hosted plug-in's parameter: a plain value with a label. */
class MockParameter : public juce::AudioPluginInstance::HostedParameter
{
public:
    float getValue() const override { return value; }
    void setValue (float v) override { value = v; }
    float getDefaultValue() const override { return 0.25f; }
    juce::String getName (int) const override { return "Drive"; }
    juce::String getLabel() const override { return "dB"; }
    juce::String getParameterID() const override { return "drive"; }
    // Shows the value times ten with one decimal, so 0.75 reads "7.5 steps", the text the
    // parameter test expects. getValueForText below divides by ten to undo it.
    juce::String getText (float v, int) const override { return juce::String (v * 10.0f, 1) + " steps"; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue() / 10.0f; }

    // Starts equal to the default, so the wrapper reads 0.25 before anything is set.
    float value = 0.25f;
};

/** A plug-in instance with chosen channel counts: output channel c is the
    input's channel c times (c + 1), or the input for a mono plug-in. It
    reports program 0 whatever was selected, as some plug-ins do, and counts
    where it dies. */
class MockInstance : public juce::AudioPluginInstance
{
public:
    // The stereo flag picks both the input and the output layout, and both buses are enabled.
    explicit MockInstance (bool stereo)
        : AudioPluginInstance (BusesProperties()
                                   .withInput ("In", stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono(), true)
                                   .withOutput ("Out", stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono(), true))
    {
        auto parameter = std::make_unique<MockParameter>();
        // The raw pointer is taken before ownership moves into the processor, so tests can reach
        // the parameter for as long as the instance lives.
        drive = parameter.get();
        addHostedParameter (std::move (parameter));
    }
    // Counts destructions per thread, so the swap test can tell which thread destroyed each
    // instance.
    ~MockInstance() override { ++deathsOnThisThread; }

    const juce::String getName() const override { return "Mock"; }
    // getDisplayName is expected to build "Mock (VST3)" from the name and the format name set
    // here.
    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = "Mock";
        d.pluginFormatName = "VST3";
        d.manufacturerName = "Somebody";
        d.fileOrIdentifier = "/plugins/Mock.vst3";
        d.numInputChannels = getTotalNumInputChannels();
        d.numOutputChannels = getTotalNumOutputChannels();
    }

    // Records what the wrapper asked for. The wiring test expects the block size to be
    // VSTHostProcessor::maximumBlockSize, not the 256 passed to prepareForRate.
    void prepareToPlay (double rate, int block) override
    {
        ++prepares;
        preparedRate = rate;
        preparedBlock = block;
    }
    void releaseResources() override {}
    // Channel c is scaled by c + 1. With stereo input left 1 and right 0.25, the outputs are 1 and
    // 0.5. The mono expectation of 1.25 on both sides means the wrapper feeds 1 + 0.25 into the
    // single channel and copies the result to both outputs.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int c = 0; c < getTotalNumOutputChannels(); ++c)
            buffer.applyGain (c, 0, buffer.getNumSamples(), (float) (c + 1));
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 5; }
    // Always reports 0, so a correct current-program name must come from the wrapper's own record
    // of the last selection.
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int index) override { selectedProgram = index; }
    const juce::String getProgramName (int index) override { return "P" + juce::String (index); }
    void changeProgramName (int, const juce::String&) override {}

    // The state travels as raw UTF-8 bytes with no terminator, and setStateInformation rebuilds
    // the string from exactly size bytes.
    void getStateInformation (juce::MemoryBlock& out) override { out.replaceAll (state.toRawUTF8(), state.getNumBytesAsUTF8()); }
    void setStateInformation (const void* data, int size) override { state = juce::String::fromUTF8 (static_cast<const char*> (data), size); }

    MockParameter* drive = nullptr;
    juce::String state;
    int selectedProgram = -1;
    int prepares = 0;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    // thread_local, so each thread has its own count. The block thread copies its count out before
    // it exits.
    static inline thread_local int deathsOnThisThread = 0;
};

// Records each value change a listener receives, so the tests can check that one in-range set
// notifies once and out-of-range sets notify nothing.
struct ParameterSpy : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int index, float value) override { changes.push_back ({ index, value }); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<std::pair<int, float>> changes;
};

/** The test's thread is the message thread, as the graph needs it. */
class ExternalProcessorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;

    // Returns a raw pointer for convenience together with the owning Ptr. The caller must keep the
    // Ptr alive while it uses the raw pointer. The raw pointer is null if the wrapper is not an
    // ExternalProcessor.
    static std::pair<ExternalProcessor*, VSTHostProcessor::Ptr> wrap (bool stereo)
    {
        auto mock = std::make_unique<MockInstance> (stereo);
        auto wrapper = createExternalProcessor (std::move (mock));
        return { dynamic_cast<ExternalProcessor*> (wrapper.get()), wrapper };
    }

    // The reference dynamic_cast throws std::bad_cast if the hosted instance is not a
    // MockInstance.
    static MockInstance& mockOf (ExternalProcessor& wrapper) { return dynamic_cast<MockInstance&> (wrapper.getInstance()); }

    /** One block of left = 1, right = 0.25; the output's first samples. */
    static std::pair<float, float> leftAndRight (VSTHostProcessor& module, int rate = 48000)
    {
        juce::AudioBuffer<float> in (2, 64), out (2, 64);
        juce::FloatVectorOperations::fill (in.getWritePointer (0), 1.0f, 64);
        juce::FloatVectorOperations::fill (in.getWritePointer (1), 0.25f, 64);
        VorlanFrame frame;
        module.processBlock (in, out, rate, frame);
        // Every sample in the block is constant, so index 10 stands for the whole channel.
        return { out.getSample (0, 10), out.getSample (1, 10) };
    }
};
} // namespace

TEST_F (ExternalProcessorTest, ANullInstanceGivesNoWrapper)
{
    EXPECT_EQ (createExternalProcessor (nullptr), nullptr);
}

TEST_F (ExternalProcessorTest, WiresStereoApartAndMonoToBothSidesAlsoAfterReleaseAndANewPrepare)
{
    auto [stereo, stereoPtr] = wrap (true);
    auto [mono, monoPtr] = wrap (false);
    for (auto* wrapper : { stereo, mono })
    {
        EXPECT_EQ (wrapper->getEditorKind(), hostedPluginEditor);
        // Both wrappers present two inputs and two outputs, whatever the plug-in's own layout.
        EXPECT_EQ (wrapper->getNumInputChannels(), 2);
        EXPECT_EQ (wrapper->getNumOutputChannels(), 2);
    }

    // The second round runs at 44100 after a release, so it checks that a new prepare restores the
    // same wiring at another rate.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first prepare" : "after release");
        for (auto* wrapper : { stereo, mono })
        {
            wrapper->prepareForRate (round == 0 ? 48000 : 44100, 256);
            EXPECT_EQ (mockOf (*wrapper).preparedBlock, VSTHostProcessor::maximumBlockSize);
        }
        EXPECT_EQ (leftAndRight (*stereo, round == 0 ? 48000 : 44100), std::make_pair (1.0f, 0.5f));
        EXPECT_EQ (leftAndRight (*mono, round == 0 ? 48000 : 44100), std::make_pair (1.25f, 1.25f));
        // The stereo wrapper is released one way and the mono wrapper the other way. The mono
        // wrapper is released twice in a row.
        stereo->releaseResources();
        mono->release();
        mono->release(); // a second release is safe
    }
}

TEST_F (ExternalProcessorTest, ForwardsProgramsWithTheWrappersOwnProgramWhenTheInstanceSaysZero)
{
    auto [wrapper, ptr] = wrap (true);
    EXPECT_EQ (wrapper->getNumPrograms(), 5);
    EXPECT_EQ (wrapper->getProgramName (2), "P2");
    // One past the last program and a negative index both give an empty name, not a forwarded
    // call.
    EXPECT_EQ (wrapper->getProgramName (5), "");
    EXPECT_EQ (wrapper->getProgramName (-1), "");
    EXPECT_EQ (wrapper->getCurrentProgramName(), "P0");

    wrapper->setCurrentProgram (3);
    EXPECT_EQ (mockOf (*wrapper).selectedProgram, 3);
    EXPECT_EQ (wrapper->getCurrentProgramName(), "P3");
}

TEST_F (ExternalProcessorTest, ForwardsParametersToTheInstanceAndItsListeners)
{
    auto [wrapper, ptr] = wrap (true);
    auto& mock = mockOf (*wrapper);
    ParameterSpy spy;
    mock.drive->addListener (&spy);

    EXPECT_EQ (wrapper->getNumParameters(), 1);
    EXPECT_EQ (wrapper->getParameterName (0), "Drive");
    EXPECT_FLOAT_EQ (wrapper->getParameter (0), 0.25f);
    // The set must reach the instance's parameter, the wrapper's getter and the parameter's own
    // listeners.
    wrapper->setParameter (0, 0.75f);
    EXPECT_FLOAT_EQ (mock.drive->value, 0.75f);
    EXPECT_FLOAT_EQ (wrapper->getParameter (0), 0.75f);
    ASSERT_EQ (spy.changes.size(), 1u);
    EXPECT_EQ (spy.changes[0].first, 0);
    EXPECT_EQ (wrapper->getParameterText (0), "7.5 steps");
    EXPECT_EQ (wrapper->getParameterLabel (0), "dB");

    // Covers a negative index, the first index past the single parameter, and one far beyond it.
    for (int outside : { -1, 1, 100 })
    {
        wrapper->setParameter (outside, 0.5f);
        EXPECT_EQ (wrapper->getParameter (outside), 0.0f);
        EXPECT_EQ (wrapper->getParameterName (outside), "");
        EXPECT_EQ (wrapper->getParameterText (outside), "");
        EXPECT_EQ (wrapper->getParameterLabel (outside), "");
    }
    // Still one change, so none of the out-of-range sets reached the parameter.
    EXPECT_EQ (spy.changes.size(), 1u);
    mock.drive->removeListener (&spy);
}

TEST_F (ExternalProcessorTest, StateRoundTripsIntoASecondWrapperAndTheDescriptionIsTheInstances)
{
    auto [first, firstPtr] = wrap (true);
    auto [second, secondPtr] = wrap (true);
    mockOf (*first).state = "settings of the first";
    juce::MemoryBlock state;
    first->getStateInformation (state);
    // The bytes from the first wrapper go into a second, separate instance, so the state is not
    // simply kept inside one object.
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (mockOf (*second).state, "settings of the first");

    juce::PluginDescription description;
    first->fillInPluginDescription (description);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.manufacturerName, "Somebody");
    EXPECT_EQ (getDisplayName (*first), "Mock (VST3)");
    EXPECT_EQ (first->getName(), "Mock");
    EXPECT_FALSE (first->hasEditor());
    EXPECT_EQ (first->createEditor(), nullptr);
}

TEST_F (ExternalProcessorTest, SteadyStateBlocksAllocateNothingOfTheWrappersOwn)
{
    auto [wrapper, ptr] = wrap (false);
    // Four blocks run before counting starts, so any allocation made on first use falls outside
    // the measured blocks.
    wrapper->prepareForRate (48000, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    VorlanFrame frame;
    for (int b = 0; b < 4; ++b)
        wrapper->processBlock (buffer, buffer, 48000, frame);

    test::AllocationCounter counter;
    for (int b = 0; b < 50; ++b)
    {
        // A note with pitch 40 to 44 is added every tenth block and all notes are cleared five
        // blocks later. The measured blocks therefore include note starts and stops, not only
        // silence.
        if (b % 10 == 0)
            frame.addNote (1, 40 + b / 10, 80.0f, false);
        if (b % 10 == 5)
            frame.clearNotes();
        wrapper->processBlock (buffer, buffer, 48000, frame);
        frame.ageNotes();
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST_F (ExternalProcessorTest, SwappedWhileBlocksRunTheWrapperAndInstanceDieOnTheMessageThread)
{
    // A block thread runs the slot without pause while this (message) thread
    // replaces the hosted module. Run it in the thread-sanitizer build as well.
    PluginManager slot;
    // The slot is prepared before the block thread starts calling process on it.
    slot.prepareModules (48000, 64);
    std::atomic<bool> done { false };
    std::atomic<int> deathsOnBlockThread { 0 };
    std::atomic<int> blocks { 0 };
    std::thread blockThread ([&] {
        juce::AudioBuffer<float> in (2, 64), out (2, 64);
        in.clear();
        VorlanFrame frame;
        while (! done.load())
        {
            slot.process (in, out, 48000, frame);
            ++blocks;
        }
        // Copied while still on the block thread, because the thread_local count is lost when the
        // thread ends.
        deathsOnBlockThread = MockInstance::deathsOnThisThread;
    });

    // Taken before the swaps, because earlier tests on this thread may already have destroyed
    // mocks.
    const int deathsBefore = MockInstance::deathsOnThisThread;
    for (int i = 0; i < 40; ++i)
    {
        // Alternates stereo and mono instances, so every swap changes the channel layout.
        slot.setProcessor (createExternalProcessor (std::make_unique<MockInstance> (i % 2 == 0)), 2);
        // Waiting for two more finished blocks lets the block thread pass the swap before
        // releaseRetired runs here.
        const int target = blocks.load() + 2;
        while (blocks.load() < target)
            std::this_thread::yield();
        slot.releaseRetired();
    }
    done = true;
    blockThread.join();
    // Clearing and releasing after the join, then setting and clearing once more without a running
    // block thread, covers teardown on the message thread.
    slot.clear();
    slot.releaseRetired();
    slot.setProcessor (createExternalProcessor (std::make_unique<MockInstance> (true)), 2);
    slot.clear();

    EXPECT_EQ (deathsOnBlockThread.load(), 0);
    // Of the 41 instances created, at least 39 must have been destroyed on this thread, and the
    // earlier check requires that none were destroyed on the block thread.
    EXPECT_GE (MockInstance::deathsOnThisThread - deathsBefore, 39);
}
} // namespace corvane
