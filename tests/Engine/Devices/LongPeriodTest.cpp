#include "Engine/Devices/BlockSplitter.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/DeviceLayerStubs.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane
{
namespace
{
/** Notes every piece it is handed and writes each output channel from the
    piece's own input, so an output written at a wrong offset shows. */
class PieceRecorder final : public juce::AudioIODeviceCallback
{
public:
    struct Piece
    {
        int numSamples, numInputs, numOutputs;
        const float* firstInput;
        float firstValue, lastValue;
    };

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        pieces.push_back ({ numSamples, numInputs, numOutputs, inputs[0], inputs[0][0], inputs[0][numSamples - 1] });
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = inputs[0][i] * (float) (c + 1);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::vector<Piece> pieces;
};

/** A device block: a ramp on every input (sample i reads i), outputs full of 7s. */
struct DeviceBlock
{
    DeviceBlock (int ins, int outs, int n) : in (ins, n), out (outs, n)
    {
        for (int c = 0; c < ins; ++c)
            for (int i = 0; i < n; ++i)
                in.setSample (c, i, (float) i);
        for (int c = 0; c < outs; ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), 7.0f, n);
    }

    juce::AudioBuffer<float> in, out;
};
} // namespace

TEST (BlockSplitter, LongBlocksArriveAsEqualPiecesAtTheirOffsets)
{
    struct Case
    {
        int block, pieces, longestPiece;
    };
    for (const auto c : { Case { 16, 1, 16 }, Case { 1024, 1, 1024 }, Case { 1025, 2, 513 }, Case { 1500, 2, 750 },
                          Case { 2048, 2, 1024 }, Case { 3000, 3, 1000 }, Case { 8192, 8, 1024 } })
    {
        SCOPED_TRACE ("block of " + juce::String (c.block));
        DeviceBlock block (2, 3, c.block);
        PieceRecorder recorder;
        BlockSplitter splitter;
        splitter.feed (recorder, block.in.getArrayOfReadPointers(), 2, block.out.getArrayOfWritePointers(), 3,
                       c.block, {});

        ASSERT_EQ ((int) recorder.pieces.size(), c.pieces);
        EXPECT_EQ (BlockSplitter::numPiecesFor (c.block), c.pieces);
        int offset = 0;
        for (const auto& piece : recorder.pieces)
        {
            EXPECT_LE (piece.numSamples, BlockSplitter::maxPieceSamples);
            EXPECT_GE (piece.numSamples, c.longestPiece - 1);
            EXPECT_LE (piece.numSamples, c.longestPiece);
            EXPECT_EQ (piece.numInputs, 2);
            EXPECT_EQ (piece.numOutputs, 3);
            EXPECT_EQ (piece.firstValue, (float) offset);
            EXPECT_EQ (piece.lastValue, (float) (offset + piece.numSamples - 1));
            offset += piece.numSamples;
        }
        EXPECT_EQ (offset, c.block) << "the pieces cover the block once";

        // Every output sample was written from its own input sample.
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < c.block; ++i)
                ASSERT_EQ (block.out.getSample (ch, i), (float) i * (float) (ch + 1)) << "channel " << ch << ", sample " << i;

        if (c.pieces == 1)
        {
            EXPECT_EQ (recorder.pieces[0].firstInput, block.in.getReadPointer (0)) << "a short block is not copied";
        }
    }
}

TEST (BlockSplitter, WithoutATargetTheOutputIsSilentAndBeyondItsChannelsToo)
{
    BlockSplitter splitter;
    DeviceBlock idle (1, 2, 2048);
    splitter.audioDeviceIOCallbackWithContext (idle.in.getArrayOfReadPointers(), 1, idle.out.getArrayOfWritePointers(),
                                               2, 2048, {});
    EXPECT_EQ (idle.out.getMagnitude (0, 2048), 0.0f);

    // More output channels than a piece carries: the rest play silence, not what the buffers held.
    const int outs = BlockSplitter::maxChannels + 2;
    DeviceBlock wide (1, outs, 2048);
    PieceRecorder recorder;
    splitter.setTarget (&recorder);
    splitter.audioDeviceIOCallbackWithContext (wide.in.getArrayOfReadPointers(), 1, wide.out.getArrayOfWritePointers(),
                                               outs, 2048, {});
    ASSERT_EQ (recorder.pieces.size(), 2u);
    EXPECT_EQ (recorder.pieces[0].numOutputs, BlockSplitter::maxChannels);
    EXPECT_EQ (wide.out.getSample (BlockSplitter::maxChannels - 1, 2000), 2000.0f * (float) BlockSplitter::maxChannels);
    for (int c = BlockSplitter::maxChannels; c < outs; ++c)
        EXPECT_EQ (wide.out.getMagnitude (c, 0, 2048), 0.0f) << "channel " << c;
}

namespace
{
/** What the device layer hands the engine, piece by piece; sends one immediate
    note per block, numbered from 36, so the output order can be followed. */
class PieceEngine final : public test::StubEngine
{
public:
    void prepareToPlay (int rate, int size) override { prepared.add ({ rate, size }); }
    int processTop (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, const juce::MidiBuffer& midiIn,
                    juce::MidiBuffer* midiOut) override
    {
        const int n = in.getNumSamples();
        sizes.push_back (n);
        firstInputs.push_back (in.getSample (0, 0));
        std::vector<std::pair<int, int>> midi;
        for (const auto m : midiIn)
            midi.push_back ({ m.samplePosition, m.getMessage().getNoteNumber() });
        midiPerBlock.push_back (midi);
        out.copyFrom (0, 0, in, 0, 0, n);
        out.copyFrom (1, 0, in, 0, 0, n);
        out.applyGain (1, 0, n, -1.0f);
        if (midiOut != nullptr)
            midiOut->addEvent (juce::MidiMessage::noteOn (1, 36 + (int) sizes.size() - 1, (juce::uint8) 100), 0);
        return 0;
    }

    juce::Array<std::pair<int, int>> prepared;
    std::vector<int> sizes;
    std::vector<float> firstInputs;
    std::vector<std::vector<std::pair<int, int>>> midiPerBlock;
};

/** The device layer on a hand-driven device that, like the machine's JACK and
    ALSA devices, hands long blocks over in pieces. */
struct LongPeriodTest : ::testing::Test
{
    void open (int bufferSize)
    {
        const auto state = test::savedDeviceState ("Manual", "Interface A", "Interface A", 48000.0, bufferSize);
        system = std::make_unique<JuceAudioSystem> (
            engine, "Corvane", &state, &log,
            [this] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
                type = new test::ManualDeviceType (1, 2);
                type->cutsLongBlocks = true;
                types.add (type);
            },
            std::make_unique<test::FakePorts> (ports, juce::StringArray { "Synth" }, false));
        ASSERT_EQ (system->getInitialisationError(), "");
        ASSERT_EQ (system->startAudio(), "");
        ASSERT_TRUE (system->openMidiOutput ("Synth"));
        system->midiOutputDisabled = false;
    }

    /** Runs a device block whose input sample i reads i / 10000. */
    void runBlock (int n) { type->lastCreated->runBlock (n, 0.0f, 1.0e-4f); }
    const juce::AudioBuffer<float>& deviceOutput() const { return type->lastCreated->outData; }

    juce::ScopedJuceInitialiser_GUI messageManager;
    PieceEngine engine;
    test::RecordingLog log;
    test::FakePortLog ports;
    test::ManualDeviceType* type = nullptr;
    std::unique_ptr<JuceAudioSystem> system;
};
} // namespace

TEST_F (LongPeriodTest, APeriodOf2048PlaysAsTwoBlocksOf1024WithTheirMidiInOrder)
{
    open (2048);
    // The log and the audio panel show the device's own period; the engine is ready for its pieces.
    EXPECT_TRUE (std::any_of (log.lines.begin(), log.lines.end(), [] (const juce::String& line) {
        return line.startsWith ("Starting device: Interface A ") && line.endsWith (" 2048");
    })) << log.lines.joinIntoString ("\n");
    EXPECT_EQ (system->getBufferSize(), 2048);
    ASSERT_FALSE (engine.prepared.isEmpty());
    EXPECT_EQ (engine.prepared.getLast(), std::make_pair (48000, 1024));

    for (int note : { 40, 45, 50 })
        system->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
    runBlock (2048);

    ASSERT_EQ (engine.sizes, (std::vector<int> { 1024, 1024 }));
    EXPECT_FLOAT_EQ (engine.firstInputs[1], 1024.0e-4f) << "the second piece reads the block's second half";
    // MIDI that arrived before the block is the first piece's, at its start, in order.
    const std::vector<std::pair<int, int>> queued { { 0, 40 }, { 0, 45 }, { 0, 50 } };
    EXPECT_EQ (engine.midiPerBlock[0], queued);
    EXPECT_TRUE (engine.midiPerBlock[1].empty());
    // Each piece's MIDI goes out after that piece, in order.
    EXPECT_EQ (ports.sent, (juce::StringArray { "Synth:Note on C1 Velocity 100 Channel 1",
                                                "Synth:Note on C#1 Velocity 100 Channel 1" }));

    // The engine's output lands where its input came from, on both channels.
    for (int i : { 0, 1023, 1024, 2047 })
    {
        EXPECT_FLOAT_EQ (deviceOutput().getSample (0, i), (float) i * 1.0e-4f) << i;
        EXPECT_FLOAT_EQ (deviceOutput().getSample (1, i), -(float) i * 1.0e-4f) << i;
    }
    EXPECT_EQ (system->getCallbackCount(), 2);
    EXPECT_EQ (system->getBlocksPerSecond(), 47) << "48000 / 1024, from the pieces";
    EXPECT_EQ (system->getDeviceProblem(), "");
}

// PipeWire moves its quantum while a client runs: the device keeps playing,
// never reopened, whatever the size of the next block.
TEST_F (LongPeriodTest, ABlockSizeThatChangesWhileRunningKeepsPlaying)
{
    open (256);
    EXPECT_EQ (engine.prepared.getLast(), std::make_pair (48000, 256));
    const int preparations = engine.prepared.size();

    struct Step
    {
        int block;
        std::vector<int> pieces;
    };
    for (const auto& step : { Step { 256, { 256 } }, Step { 2048, { 1024, 1024 } }, Step { 1500, { 750, 750 } },
                              Step { 8192, std::vector<int> (8, 1024) }, Step { 256, { 256 } }, Step { 16, { 16 } } })
    {
        SCOPED_TRACE ("block of " + juce::String (step.block));
        engine.sizes.clear();
        runBlock (step.block);
        EXPECT_EQ (engine.sizes, step.pieces);
        EXPECT_FLOAT_EQ (deviceOutput().getSample (0, step.block - 1), (float) (step.block - 1) * 1.0e-4f);
    }
    EXPECT_EQ (engine.prepared.size(), preparations) << "no device restart";
}

TEST (LongPeriods, ALongBlockTakesNoAllocationInTheDeviceLayer)
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    test::BlockCountingEngine engine;
    const auto state = test::savedDeviceState ("Manual", "Interface A", "Interface A", 0.0, 2048);
    JuceAudioSystem system (
        engine, "Corvane", &state, nullptr,
        [] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new test::ManualDeviceType (1, 2)); },
        std::make_unique<test::NoMidiPorts>());
    ASSERT_EQ (system.startAudio(), "");

    // The device's own buffers, made before the blocks as a device makes them.
    DeviceBlock block (1, 2, 8192);
    BlockSplitter splitter;
    splitter.setTarget (&system);
    const auto run = [&] (int n) {
        splitter.audioDeviceIOCallbackWithContext (block.in.getArrayOfReadPointers(), 1,
                                                   block.out.getArrayOfWritePointers(), 2, n, {});
    };
    run (2048);
    const int warmedUp = engine.blocks.load();

    test::AllocationCounter counter;
    for (const int n : { 2048, 8192, 1500, 256, 2048 })
        run (n);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (engine.blocks.load() - warmedUp, 2 + 8 + 2 + 1 + 2);
}
} // namespace corvane
