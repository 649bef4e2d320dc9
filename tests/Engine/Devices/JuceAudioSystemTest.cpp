/*
 * Drives the device layer by hand: a manual device type stands in for the audio driver, each
 * `runBlock` call plays one block, and a recording engine keeps what the layer hands it. The
 * fixture opens a layer whose saved state chooses "Interface A" at a given rate and block size,
 * and keeps a raw pointer to the device type its factory lambda adds, so tests can reach the
 * latest device, refuse opens or mark interfaces away. The free tests build their own layer to
 * check the delivery watchdog, starting without a device, and falling back to the default
 * interface while a saved one cannot open, with each setter's change traced through the reset.
 */
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/DeviceLayerStubs.h"
#include "Engine/FloodingWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace corvane
{
namespace
{
/** Records what the device layer hands the engine. */
class RecordingEngine final : public test::StubEngine
{
public:
    // Keeps every prepare call in order as (rate, size); tests read the last pair, because the
    // layer may prepare more than once as devices reopen.
    void prepareToPlay (int rate, int size) override { prepared.add ({ rate, size }); }
    // Counted so the start test can require at least one release after stopAudio.
    void releaseResources() override { ++releases; }
    // Fills output channel c with the constant 0.5 * (c + 1), so channel 0 reads 0.5 and channel 1
    // reads 1.0; a channel the layer silenced reads 0 and cannot be mistaken for either.
    int processTop (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, const juce::MidiBuffer& midiIn,
                    juce::MidiBuffer* midiOut) override
    {
        ++blocks;
        lastInputChannels = in.getNumChannels();
        lastImmediateGiven = midiOut != nullptr;
        // Cleared on every block, so `lastMidi` holds only the latest block's events and an empty
        // block after delivery shows the queue was drained once.
        lastMidi.clear();
        for (const auto m : midiIn)
            lastMidi.push_back ({ m.samplePosition, m.getMessage().getNoteNumber() });
        for (int c = 0; c < out.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), 0.5f * (float) (c + 1), out.getNumSamples());
        // Only writes when the layer passed an immediate buffer and the test set `emitNote`.
        if (midiOut != nullptr && emitNote)
            midiOut->addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), 0);
        return 0;
    }

    juce::Array<std::pair<int, int>> prepared;
    int releases = 0, blocks = 0, lastInputChannels = 0;
    // `emitNote` stays false unless a test turns it on.
    bool lastImmediateGiven = false, emitNote = false;
    std::vector<std::pair<int, int>> lastMidi;
};

// Fixture with a GUI initialiser, because the layer needs the message manager to exist.
struct DeviceLayerTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    RecordingEngine engine;
    // The OwnedArray the factory fills takes the type; this pointer only looks at it, and each
    // `open()` replaces it.
    test::ManualDeviceType* type = nullptr;
    std::unique_ptr<JuceAudioSystem> system;

    // An ASSERT inside this helper returns from `open` alone, not from the calling test.
    void open (int ins = 1, int outs = 2, double rate = 44100.0, int block = 256)
    {
        // The saved state chooses "Interface A" both ways with the requested rate and block.
        const auto state = test::savedDeviceState ("Manual", "Interface A", "Interface A", rate, block);
        system = std::make_unique<JuceAudioSystem> (
            engine, "Corvane", &state, nullptr,
            [this, ins, outs] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
                type = new test::ManualDeviceType (ins, outs);
                types.add (type);
            },
            std::make_unique<test::NoMidiPorts>());
        ASSERT_EQ (system->getInitialisationError(), "");
        ASSERT_EQ (system->startAudio(), "");
    }

    // Valid only once a device has been created: it dereferences `lastCreated` unchecked.
    test::ManualDevice& device() { return *type->lastCreated; }
};
} // namespace

// Before any block has run, the load reads 0 in both modes and the rate reads 200 blocks per
// second. That is not the 172 that 44100/256 gives once a block has run, as in the status text
// test.
TEST_F (DeviceLayerTest, LoadReadsZeroAndTwoHundredBlocksBeforeTheFirstBlock)
{
    open();
    EXPECT_EQ (system->getBlocksPerSecond(), 200);
    EXPECT_EQ (system->getCpuLoad (false), 0.0f);
    EXPECT_EQ (system->getCpuLoad (true), 0.0f);
}

TEST_F (DeviceLayerTest, BlocksPerSecondFollowRateAndBlockSize)
{
    struct Case { double rate; int block; int perSecond; };
    // Rounded to the nearest block: 48000 / 256 = 187.5 gives 188, 44100 / 64 = 689.06 gives 689,
    // and 44100 / 1024 = 43.07 gives 43.
    for (auto c : { Case { 48000.0, 256, 188 }, Case { 44100.0, 64, 689 }, Case { 44100.0, 1024, 43 } })
    {
        open (1, 2, c.rate, c.block);
        device().runBlock (c.block);
        EXPECT_EQ (system->getBlocksPerSecond(), c.perSecond) << c.rate << "/" << c.block;
        EXPECT_GE (system->getCpuLoad (true), 0.0f);
        EXPECT_LE (system->getCpuLoad (true), 1.0f);
        // Drops the layer so the next `open()` builds a new layer and a new device type from the
        // next case's state.
        system.reset();
    }
}

TEST_F (DeviceLayerTest, DeviceStartPreparesEngineWithRoundedRate)
{
    open (1, 2, 48000.0, 256);
    ASSERT_FALSE (engine.prepared.isEmpty());
    // The rate reaches the engine as an int: 48000.0 becomes 48000.
    EXPECT_EQ (engine.prepared.getLast(), std::make_pair (48000, 256));
    EXPECT_EQ (system->getSampleRate(), 48000);
    EXPECT_EQ (system->getBufferSize(), 256);
    EXPECT_EQ (system->getDeviceTypeName(), "Manual");
    EXPECT_EQ (system->getCurrentDeviceName (false), "Interface A");

    system->stopAudio();
    EXPECT_GE (engine.releases, 1);
    // A stopped layer reports a rate in use of 0.
    EXPECT_EQ (system->getSampleRateInUse(), 0);
}

TEST_F (DeviceLayerTest, OversizedBlockIsRefusedWithSilentOutputsAndNoCount)
{
    open();
    // A block of 1025 samples is one over the largest the layer accepts. It must skip the engine
    // and the callback count, and leave all 1025 samples of every output at zero.
    device().runBlock (1025);
    EXPECT_EQ (system->getCallbackCount(), 0);
    EXPECT_EQ (engine.blocks, 0);
    for (int c = 0; c < device().outData.getNumChannels(); ++c)
        EXPECT_EQ (device().outData.getMagnitude (c, 0, 1025), 0.0f);

    // 1024 is accepted, so the limit includes 1024.
    device().runBlock (1024);
    EXPECT_EQ (system->getCallbackCount(), 1);
    EXPECT_EQ (engine.blocks, 1);
}

TEST_F (DeviceLayerTest, EightOutputDeviceGetsTheStereoPairAndSilenceElsewhere)
{
    open (2, 8);
    auto setup = system->getDeviceManager().getAudioDeviceSetup();
    setup.useDefaultOutputChannels = false;
    // Turns on all eight outputs; whatever the engine writes, only channels 0 and 1 may carry it.
    setup.outputChannels.setRange (0, 8, true);
    ASSERT_EQ (system->getDeviceManager().setAudioDeviceSetup (setup, true), "");
    device().runBlock (256);
    auto& out = device().outData;
    ASSERT_EQ (out.getNumChannels(), 8);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (1, 100), 1.0f);
    for (int c = 2; c < 8; ++c)
        EXPECT_EQ (out.getMagnitude (c, 0, 256), 0.0f) << "channel " << c;
}

TEST_F (DeviceLayerTest, MidiReceivedDuringABlockArrivesInTheNextAtPositionZeroInOrder)
{
    open();
    device().runBlock (256);
    // Timestamps of 400, 450 and 500 ms are given but ignored: every queued message lands at
    // sample 0 of the next block, in arrival order.
    for (int note : { 40, 45, 50 })
        system->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (note * 10.0));
    device().runBlock (256);

    const std::vector<std::pair<int, int>> expected { { 0, 40 }, { 0, 45 }, { 0, 50 } };
    EXPECT_EQ (engine.lastMidi, expected);

    // A delivered message is not repeated in later blocks.
    device().runBlock (256);
    EXPECT_TRUE (engine.lastMidi.empty());
}

TEST_F (DeviceLayerTest, FullMidiInputQueueLosesTheOldest)
{
    open();
    // 250 messages into a queue that delivers at most 199, so the 51 oldest must be dropped.
    for (int i = 0; i < 250; ++i)
        system->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100));
    device().runBlock (256);
    ASSERT_EQ (engine.lastMidi.size(), 199u); // one slot is always kept free
    EXPECT_EQ (engine.lastMidi.back().second, 249 % 128);
    // The first kept message is number 250 - 199 = 51, note 51; the last is number 249, note 249 %
    // 128 = 121.
    EXPECT_EQ (engine.lastMidi.front().second, (250 - 199) % 128);
}

TEST_F (DeviceLayerTest, AFloodingMidiInputCannotHoldTheBlock)
{
    open();
    // Messages cheaper to queue than the block takes them, from a busy queue on.
    const auto message = juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100);
    std::atomic<int> queued { 0 };
    // The writer thread keeps calling the MIDI handler while the test thread runs the block, so
    // queue writes and the block's read overlap.
    test::FloodingWriter input ([this, &message, &queued] (int) {
        system->handleIncomingMidiMessage (nullptr, message);
        ++queued;
    });
    // Spins until at least a full queue's worth was written, so the block starts against a full
    // queue under ongoing writes.
    while (queued.load() < ExternalAudioSystem::midiQueueCapacity)
        std::this_thread::yield();
    device().runBlock (256);
    // Ends the writer while `message` and `queued`, which its lambda captures by reference, are
    // still alive, and before `hasRunOut` is read.
    input.stop();
    EXPECT_FALSE (input.hasRunOut()) << "the block waited for the input to pause";
    // However many messages arrive during the block, it takes at most one queue's capacity.
    EXPECT_LE (engine.lastMidi.size(), (size_t) ExternalAudioSystem::midiQueueCapacity);
}

TEST_F (DeviceLayerTest, ImmediateMidiBufferOnlyWhileAnOutputIsChosen)
{
    open();
    engine.emitNote = true;
    device().runBlock (256);
    // With the MIDI output disabled, the engine gets a null immediate buffer and the note is not
    // written.
    EXPECT_FALSE (engine.lastImmediateGiven);

    // Enabling the output without opening a port still hands the engine a buffer.
    system->midiOutputDisabled = false;
    device().runBlock (256); // chosen but nothing open: the note is discarded, nothing breaks
    EXPECT_TRUE (engine.lastImmediateGiven);
}

TEST_F (DeviceLayerTest, ChannelSettersFollowTheirRules)
{
    open (4, 4);
    EXPECT_EQ (system->setOutputChannelPair (-1), "");
    // Pair -1 leaves only output channel 0 active (mask 0b1), and the getter reads the -1 back.
    EXPECT_EQ (device().getActiveOutputChannels().toInteger(), 0b1);
    EXPECT_EQ (system->getOutputChannelPair(), -1);

    // -2 is accepted and read back as it was given; its channel mask is not checked here.
    EXPECT_EQ (system->setOutputChannelPair (-2), "");
    EXPECT_EQ (system->getOutputChannelPair(), -2);

    EXPECT_EQ (system->setOutputChannelPair (2), "");
    // Pair 2 activates channels 2 and 3 (0b1100): the pair number is its first channel.
    EXPECT_EQ (device().getActiveOutputChannels().toInteger(), 0b1100);
    EXPECT_EQ (system->getOutputChannelPair(), 2);

    EXPECT_EQ (system->setInputChannel (3), "");
    EXPECT_EQ (system->getInputChannel(), 3);
    EXPECT_EQ (system->setInputChannel (-1), "");
    EXPECT_EQ (system->getInputChannel(), -1);
}

TEST_F (DeviceLayerTest, SetDevicesWithOneEmptyNameTakesTheOtherWhereListed)
{
    open();
    // An empty input name takes the output's name, since "Interface B" is listed for inputs too.
    // The rate and block size of the previous device carry over to the new one.
    EXPECT_EQ (system->setDevices ("", "Interface B"), "");
    EXPECT_EQ (system->getDeviceManager().getAudioDeviceSetup().inputDeviceName, "Interface B");
    EXPECT_EQ (system->getDeviceManager().getAudioDeviceSetup().outputDeviceName, "Interface B");
    EXPECT_EQ (system->getSampleRate(), 44100);
    EXPECT_EQ (system->getBufferSize(), 256);

    // Likewise an empty output takes the input's name, and that new choice is what gets saved.
    EXPECT_EQ (system->setDevices ("Interface A", ""), "");
    EXPECT_EQ (system->getDeviceManager().getAudioDeviceSetup().outputDeviceName, "Interface A");

    const auto state = system->createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "Interface A");
}

TEST_F (DeviceLayerTest, ControlPanelAndStatusTexts)
{
    open();
    EXPECT_FALSE (system->hasControlPanel());
    // The manual device has no control panel, so the running layer gives its driver error text.
    EXPECT_EQ (system->showControlPanel(), "Error opening the audio driver's control window");
    system->audioDeviceError ("xrun");
    device().runBlock (256);
    // After one block at 44100/256, the text carries 44100 and 172 (44100 / 256 rounded). The
    // error text follows the empty parentheses.
    EXPECT_EQ (system->getStatusText(), "Audio Device Error: 1 44100 172 ()xrun");

    system->stopAudio();
    // Once audio is stopped, a different text is returned than while a device runs.
    EXPECT_EQ (system->showControlPanel(), "Control panel not avaiable for your audio driver");
}

// Checks the watchdog: `watchDelivery` is called by hand here, and compares the time since the
// last block with `deliveryLimitMs`.
TEST (DeviceDelivery, ADeviceThatGivesNoBlocksIsReportedUntilItDeliversAgain)
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    test::StubEngine engine;
    test::RecordingLog log;
    test::ManualDeviceType* type = nullptr;
    JuceAudioSystem system (
        engine, "Corvane", nullptr, &log,
        [&type] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (type = new test::ManualDeviceType (1, 2)); },
        std::make_unique<test::NoMidiPorts>());
    ASSERT_EQ (system.startAudio(), "");
    auto& device = *type->lastCreated;

    // Blocks keep it quiet however long the test takes.
    for (int i = 0; i < 3; ++i)
    {
        device.runBlock (256);
        system.watchDelivery();
        // Each gap is half the limit plus 50 ms, which stays under the limit whenever the limit
        // exceeds 100 ms.
        juce::Thread::sleep ((int) JuceAudioSystem::deliveryLimitMs / 2 + 50);
    }
    device.runBlock (256);
    system.watchDelivery();
    EXPECT_EQ (system.getDeviceProblem(), "");

    // The deadline is the subject here: no block for longer than the limit.
    juce::Thread::sleep ((int) JuceAudioSystem::deliveryLimitMs + 100);
    system.watchDelivery();
    EXPECT_EQ (system.getDeviceProblem(), "The audio device delivers no audio");
    EXPECT_TRUE (system.getStatusText().endsWith ("The audio device delivers no audio")) << system.getStatusText();
    EXPECT_TRUE (log.lines.contains ("Audio Device Error: Interface A delivers no audio (no block for 2 s)"))
        << log.lines.joinIntoString ("\n");
    system.watchDelivery();
    // The report must still be the last log line: a second watch during the same silence adds
    // nothing.
    EXPECT_EQ (log.lines.size(), log.lines.indexOf ("Audio Device Error: Interface A delivers no audio (no block for 2 s)") + 1)
        << "reported once";

    device.runBlock (256);
    system.watchDelivery();
    EXPECT_EQ (system.getDeviceProblem(), "");
    // One block clears the problem and logs that audio returned.
    EXPECT_EQ (log.lines[log.lines.size() - 1], "Audio device delivers audio again");

    // A stopped audio system is not a device that fails to deliver.
    system.stopAudio();
    juce::Thread::sleep ((int) JuceAudioSystem::deliveryLimitMs + 100);
    // After stopAudio, the same silence must not be reported.
    system.watchDelivery();
    EXPECT_EQ (system.getDeviceProblem(), "");
}

namespace
{
/** A setter's change, and what the device that opens afterwards runs and
    the saved state holds (read from a device of four channels each way). */
struct SetterChange
{
    // Names the case in SCOPED_TRACE output.
    const char* name;
    // Makes the change and returns the setter's error text, empty on success.
    std::function<juce::String (JuceAudioSystem&)> make;
    // Checks that the running device took the change.
    std::function<void (JuceAudioSystem&)> runs;
    // Checks that the saved state holds the change.
    std::function<void (const juce::XmlElement&)> saves;
    /** A channel: made while a fallback plays, it is the fallback's alone. */
    bool channel;
};

// Built once and shared by the setter test and the fallback test, which run the same four changes.
const std::vector<SetterChange>& setterChanges()
{
    // Worked values: input channel 2 saves as the bit string "100" (bit 2 set), and output pair 2
    // saves as "1100", channels 2 and 3, matching mask 0b1100 above. The rate case also asks for a
    // 64 block.
    static const std::vector<SetterChange> changes {
        { "buffer size", [] (JuceAudioSystem& s) { return s.setBufferSize (1024); },
          [] (JuceAudioSystem& s) { EXPECT_EQ (s.getBufferSize(), 1024); },
          [] (const juce::XmlElement& state) { EXPECT_EQ (state.getIntAttribute ("audioDeviceBufferSize"), 1024); }, false },
        { "sample rate", [] (JuceAudioSystem& s) { return s.setSampleRate (48000, 64); },
          [] (JuceAudioSystem& s) {
              EXPECT_EQ (s.getSampleRate(), 48000);
              EXPECT_EQ (s.getBufferSize(), 64);
          },
          [] (const juce::XmlElement& state) { EXPECT_EQ (state.getIntAttribute ("audioDeviceRate"), 48000); }, false },
        { "input channel", [] (JuceAudioSystem& s) { return s.setInputChannel (2); },
          [] (JuceAudioSystem& s) { EXPECT_EQ (s.getInputChannel(), 2); },
          [] (const juce::XmlElement& state) { EXPECT_EQ (state.getStringAttribute ("audioDeviceInChans"), "100"); }, true },
        { "output pair", [] (JuceAudioSystem& s) { return s.setOutputChannelPair (2); },
          [] (JuceAudioSystem& s) { EXPECT_EQ (s.getOutputChannelPair(), 2); },
          [] (const juce::XmlElement& state) { EXPECT_EQ (state.getStringAttribute ("audioDeviceOutChans"), "1100"); }, true },
    };
    return changes;
}
} // namespace

// Each setter used while the chosen interface cannot open (a card that is
// away), then the reset once it can: the change waits for that interface and
// is saved with it, never as a choice of no devices.
TEST_F (DeviceLayerTest, ASetterWhileTheDeviceCannotOpenChangesTheChosenDeviceAndTheResetOpensIt)
{
    // Each change gets a fresh layer, opened with four channels each way so that channel 2 and
    // pair 2 exist.
    const auto& changes = setterChanges();
    const juce::String cannotOpen = "The audio device could not open: Can't open the audio device!";
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        open (4, 4);
        // From here every open of Interface A fails, so the restart leaves no device running.
        type->refusesToOpen = true;
        system->restartAudio();
        EXPECT_TRUE (system->getDeviceProblem().startsWith (cannotOpen)) << system->getDeviceProblem();
        // The buffer size reads 0 while no device is open.
        EXPECT_EQ (system->getBufferSize(), 0) << "no device";

        // The setter reports the failed open with a non-empty error, yet the change must still be
        // kept for Interface A.
        EXPECT_NE (change.make (*system), "");
        EXPECT_TRUE (system->getDeviceProblem().startsWith (cannotOpen)) << system->getDeviceProblem();
        const auto stateWhileAway = system->createStateXml();
        // The saved choice must survive the failure, not turn into a state naming no device.
        ASSERT_NE (stateWhileAway, nullptr) << "the saved state is gone";
        EXPECT_EQ (stateWhileAway->getStringAttribute ("audioOutputDeviceName"), "Interface A");

        type->refusesToOpen = false;
        system->restartAudio();
        EXPECT_EQ (system->getDeviceProblem(), "");
        EXPECT_EQ (system->getCurrentDeviceName (false), "Interface A");
        // Runs a block of whatever size the change left. For the buffer case that is 1024, the
        // largest block the layer accepts.
        device().runBlock (system->getBufferSize());
        EXPECT_EQ (engine.blocks, 1) << "the engine is still handed the blocks";
        const auto state = system->createStateXml();
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("audioInputDeviceName"), "Interface A");
        EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "Interface A");
        change.runs (*system);
        change.saves (*state);
        // `engine` is a fixture member shared across iterations, so its block count is zeroed
        // along with the layer.
        system.reset();
        engine.blocks = 0;
    }
}

// The saved interface cannot open at start and neither can any other: the
// error is shown, the saved choice is kept, and audio starts once the reset
// opens it, with the buffer size chosen meanwhile.
TEST (DeviceLayerStart, ASavedDeviceThatCannotOpenAtStartIsShownKeptAndOpenedByTheReset)
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    RecordingEngine engine;
    test::RecordingLog log;
    test::ManualDeviceType* type = nullptr;
    const auto saved = test::savedDeviceState ("Manual", "Interface B", "Interface B");
    JuceAudioSystem system (
        engine, "Corvane", &saved, &log,
        [&type] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
            types.add (type = new test::ManualDeviceType (1, 2));
            // Set inside the factory, before any device is made, so the very first open the layer
            // attempts already fails.
            type->refusesToOpen = true;
        },
        std::make_unique<test::NoMidiPorts>());

    const juce::String cannotOpen = "The audio device could not open: Can't open the audio device!";
    // No device at all opened: neither the saved B nor any other.
    EXPECT_NE (system.getInitialisationError(), "");
    EXPECT_TRUE (system.getDeviceProblem().startsWith (cannotOpen)) << system.getDeviceProblem();
    EXPECT_TRUE (system.getStatusText().contains (cannotOpen)) << system.getStatusText();
    EXPECT_TRUE (system.startAudio().startsWith ("Can't open the audio device!"));
    // A setter called while nothing is open returns the driver's error, but the 1024 it asked for
    // is applied once B opens below.
    EXPECT_TRUE (system.setBufferSize (1024).startsWith ("Can't open the audio device!"));
    ASSERT_NE (system.createStateXml(), nullptr);
    EXPECT_EQ (system.createStateXml()->getStringAttribute ("audioOutputDeviceName"), "Interface B");

    type->refusesToOpen = false;
    system.restartAudio();
    ASSERT_NE (type->lastCreated, nullptr);
    EXPECT_EQ (type->lastCreated->getName(), "Interface B");
    EXPECT_EQ (system.getBufferSize(), 1024);
    EXPECT_EQ (system.getDeviceProblem(), "");
    EXPECT_EQ (system.getInitialisationError(), "");
    type->lastCreated->runBlock (1024);
    // The startAudio call made while nothing was open must still take effect once the device
    // opens.
    EXPECT_EQ (engine.blocks, 1) << "the start made while nothing opened hands the blocks over";
    ASSERT_NE (system.createStateXml(), nullptr);
    EXPECT_EQ (system.createStateXml()->getStringAttribute ("audioOutputDeviceName"), "Interface B");
    EXPECT_EQ (system.createStateXml()->getIntAttribute ("audioDeviceBufferSize"), 1024);
}

namespace
{
/** A device layer of two interfaces, A (the default) and B, of four
    channels each way, whose saved state chooses B; B is away while `away`. */
struct SavedInterfaceB
{
    // `away` lists "Interface B" as unavailable while A still opens, so the layer's first open
    // falls back to A.
    explicit SavedInterfaceB (bool away)
    {
        system = std::make_unique<JuceAudioSystem> (
            engine, "Corvane", &saved, &log,
            [this, away] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
                types.add (type = new test::ManualDeviceType (4, 4));
                if (away)
                    type->away.add ("Interface B");
            },
            std::make_unique<test::NoMidiPorts>());
    }

    /** Lines of the log that begin with `start` (the framework's error texts run over several lines). */
    int linesStartingWith (const juce::String& start) const
    {
        // Counts prefixes rather than whole lines, because the framework's error texts run over
        // several lines.
        int n = 0;
        for (const auto& line : log.lines)
            n += line.startsWith (start) ? 1 : 0;
        return n;
    }

    juce::String savedOutput() const
    {
        const auto state = system->createStateXml();
        // A missing state comes back as a string that fails the comparison, instead of a null
        // dereference.
        return state != nullptr ? state->getStringAttribute ("audioOutputDeviceName") : "(no state)";
    }

    RecordingEngine engine;
    test::RecordingLog log;
    test::ManualDeviceType* type = nullptr;
    juce::XmlElement saved = test::savedDeviceState ("Manual", "Interface B", "Interface B", 44100.0, 256);
    // Declared last, so `saved`, `log`, `engine` and `type` exist before the constructor body
    // makes the layer, and the layer is destroyed before the members it uses.
    std::unique_ptr<JuceAudioSystem> system;
};

// The log line for B's failed open.
const juce::String cannotOpenB = "Audio Device Error: Interface B could not open: Can't open the audio device!";
// The log line each fallback to A adds.
const juce::String fallbackPlays = "  - Interface A plays in its place";
// The start of the problem text while A plays for B.
const juce::String fallbackProblem = "Interface A plays in place of Interface B, which could not open: Can't open the audio device!";
} // namespace

// The saved interface is away at the start while the default one is there:
// the default plays in its place, and the problem and the log name the
// chosen interface. Each setter applies to the fallback at once, and a rate
// or buffer size also waits for the chosen interface, which every reset
// tries first and opens once it is back; the saved state names the chosen
// interface throughout.
TEST (DeviceLayerFallback, TheDefaultPlaysInPlaceOfASavedInterfaceAwayUntilTheResetOpensIt)
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    for (const auto& change : setterChanges())
    {
        SCOPED_TRACE (change.name);
        SavedInterfaceB layer (true);
        auto& system = *layer.system;
        EXPECT_EQ (system.getInitialisationError(), "");
        // The default, "Interface A", is what actually plays.
        EXPECT_EQ (system.getCurrentDeviceName (false), "Interface A");
        EXPECT_TRUE (system.getDeviceProblem().startsWith (fallbackProblem)) << system.getDeviceProblem();
        EXPECT_TRUE (system.getStatusText().contains (fallbackProblem)) << system.getStatusText();
        EXPECT_EQ (system.startAudio(), "");
        layer.type->lastCreated->runBlock (256);
        EXPECT_EQ (layer.engine.blocks, 1) << "the fallback plays";
        EXPECT_EQ (layer.linesStartingWith (cannotOpenB), 1) << layer.log.lines.joinIntoString ("\n");
        EXPECT_EQ (layer.log.count (fallbackPlays), 1) << layer.log.lines.joinIntoString ("\n");
        EXPECT_EQ (layer.savedOutput(), "Interface B");

        // The setter succeeds at once, because it applies to the fallback that is open.
        EXPECT_EQ (change.make (system), "");
        EXPECT_EQ (system.getCurrentDeviceName (false), "Interface A");
        ASSERT_NE (system.createStateXml(), nullptr);
        change.runs (system); // the fallback runs it
        // Channel changes belong to A only, so no channel attribute may appear in the state saved
        // for B. Rate and buffer changes are saved for B.
        if (change.channel)
            EXPECT_FALSE (system.createStateXml()->hasAttribute ("audioDeviceInChans")
                          || system.createStateXml()->hasAttribute ("audioDeviceOutChans"))
                << "a channel of the fallback is not B's";
        else
            change.saves (*system.createStateXml()); // and the state keeps it for B
        EXPECT_EQ (layer.savedOutput(), "Interface B");
        // The input side of the saved choice also stays B.
        EXPECT_EQ (system.createStateXml()->getStringAttribute ("audioInputDeviceName"), "Interface B");

        // A reset while B is still away tries B first, falls back to A again, and keeps the change
        // on A.
        system.restartAudio();
        EXPECT_EQ (system.getCurrentDeviceName (false), "Interface A") << "still away: the fallback again";
        change.runs (system);
        EXPECT_TRUE (system.getDeviceProblem().startsWith (fallbackProblem)) << system.getDeviceProblem();
        EXPECT_EQ (layer.log.count (fallbackPlays), 2) << "each reset that falls back says so";
        EXPECT_EQ (layer.savedOutput(), "Interface B");

        // B comes back; the next reset opens it.
        layer.type->away.clear();
        system.restartAudio();
        EXPECT_EQ (system.getCurrentDeviceName (false), "Interface B");
        EXPECT_EQ (system.getDeviceProblem(), "");
        // A channel change made on A does not carry over to B; a rate or buffer change does.
        if (change.channel)
        {
            EXPECT_EQ (system.getInputChannel(), 0) << "B opens with its own channels";
            EXPECT_EQ (system.getOutputChannelPair(), 0);
        }
        else
        {
            change.runs (system);
            change.saves (*system.createStateXml());
        }
        EXPECT_EQ (layer.savedOutput(), "Interface B");
        // Opening B adds no further fallback line.
        EXPECT_EQ (layer.log.count (fallbackPlays), 2);
        layer.type->lastCreated->runBlock (256);
        EXPECT_EQ (layer.engine.blocks, 2) << "the chosen interface plays";
    }
}

// Choosing a device in the panel while the fallback plays is a new choice:
// the fallback ends, and the new device is what is saved.
TEST (DeviceLayerFallback, ChoosingADeviceEndsTheFallbackAndIsSaved)
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    SavedInterfaceB layer (true);
    auto& system = *layer.system;
    ASSERT_EQ (system.startAudio(), "");
    // Confirms the fallback is active before the new choice is made.
    ASSERT_FALSE (system.getFallbackError().isEmpty());

    // An explicit choice replaces the saved B: the problem clears and A is saved.
    EXPECT_EQ (system.setDevices ("Interface A", "Interface A"), "");
    EXPECT_EQ (system.getDeviceProblem(), "");
    EXPECT_EQ (layer.savedOutput(), "Interface A");
    system.restartAudio();
    EXPECT_EQ (system.getCurrentDeviceName (false), "Interface A");
    // The restart opens A as the chosen device, so no new fallback line is logged.
    EXPECT_EQ (layer.log.count (fallbackPlays), 1) << "only at the start";
}

// With no device at the start nothing is chosen: the problem says that no
// device is open, and the reset looks for the default devices again.
TEST (DeviceLayerStart, WithNoDeviceAtTheStartTheResetOpensTheDefaultOnceThere)
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    RecordingEngine engine;
    test::ManualDeviceType* type = nullptr;
    JuceAudioSystem system (
        engine, "Corvane", nullptr, nullptr,
        [&type] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
            types.add (type = new test::ManualDeviceType (1, 2));
            // Clearing the listed names leaves the type with no device to offer when the layer
            // first looks.
            type->listed.clear();
        },
        std::make_unique<test::NoMidiPorts>());
    // startAudio reports no error even though nothing opened; the problem text carries the news.
    EXPECT_EQ (system.startAudio(), "");
    EXPECT_EQ (system.getDeviceProblem(), "No audio device is open");
    system.restartAudio();
    EXPECT_EQ (system.getDeviceProblem(), "No audio device is open");

    type->listed = { "Interface A", "Interface B" };
    // With names listed again, the reset opens the first listed name, "Interface A", as the
    // default.
    system.restartAudio();
    EXPECT_EQ (system.getCurrentDeviceName (false), "Interface A");
    EXPECT_EQ (system.getDeviceProblem(), "");
    ASSERT_NE (type->lastCreated, nullptr);
    type->lastCreated->runBlock (256);
    EXPECT_EQ (engine.blocks, 1);
}

TEST_F (DeviceLayerTest, MidiInputByName)
{
    open();
    // An empty name is accepted and leaves no MIDI input chosen.
    EXPECT_TRUE (system->setMidiInput (""));
    EXPECT_EQ (system->getMidiInputName(), "");
    // A name the MIDI ports do not list is refused.
    EXPECT_FALSE (system->setMidiInput ("No Such Keyboard"));
}
} // namespace corvane
