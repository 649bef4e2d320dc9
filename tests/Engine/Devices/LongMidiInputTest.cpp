#include "Engine/DeviceLayerStubs.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace corvane
{
namespace
{
/** An output port that notes the status and first data byte of what it is sent, allocating nothing. */
class NotingPort final : public MidiOutputDevice
{
public:
    NotingPort() : MidiOutputDevice ("noting") {}

    void sendMessageNow (const juce::MidiMessage& m) override
    {
        if (count < (int) sent.size() && m.getRawDataSize() >= 2)
            sent[(size_t) count] = { m.getRawData()[0], m.getRawData()[1] };
        ++count;
    }

    std::array<std::array<juce::uint8, 2>, 16> sent {};
    int count = 0;
};

/** The whole audio path of the program: a device the test drives, the device
    layer with its MIDI input queue, and the engine with the interface's queue
    and its player, sending to a port. */
struct LongMidiInput : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    VorlanEngine::Ptr engine { new VorlanEngine (juce::File(), {}) };
    test::ManualDeviceType* type = nullptr;
    std::unique_ptr<JuceAudioSystem> system;
    MidiOutputDevice::Ptr port { new NotingPort() };

    void SetUp() override
    {
        const auto state = test::savedDeviceState ("Manual", "Interface A", "Interface A", 48000.0, 256);
        system = std::make_unique<JuceAudioSystem> (
            *engine, "Corvane", &state, nullptr,
            [this] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
                type = new test::ManualDeviceType (1, 2);
                types.add (type);
            },
            std::make_unique<test::NoMidiPorts>());
        ASSERT_EQ (system->startAudio(), "");
        system->setMidiOutputDevice (port);
        system->midiOutputDisabled = false;
    }

    void TearDown() override { system.reset(); }

    test::ManualDevice& device() { return *type->lastCreated; }
    NotingPort& sent() { return static_cast<NotingPort&> (*port); }

    /** System exclusive as long as a queue slot holds. */
    static juce::MidiMessage longestSysEx()
    {
        std::vector<juce::uint8> payload ((size_t) InlineMidiMessage::maxBytes - 2);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = (juce::uint8) (i % 0x80);
        return juce::MidiMessage::createSysExMessage (payload.data(), (int) payload.size());
    }
};
} // namespace

TEST_F (LongMidiInput, BothQueuesFullOfTheLongestSysExTakeNoAllocationInTheBlock)
{
    for (int b = 0; b < 40; ++b)
        device().runBlock (256); // warm-up: lazy preparation and first-use storage
    engine->dispatchToObservers();
    sent().count = 0;

    // Each queue full, a note last, so that the block has to take them all to sound both notes.
    const auto sysex = longestSysEx();
    ASSERT_EQ (sysex.getRawDataSize(), InlineMidiMessage::maxBytes);
    for (int i = 0; i < QueueCapacities::midiInput - 2; ++i)
        system->handleIncomingMidiMessage (nullptr, sysex);
    system->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
    for (int i = 0; i < QueueCapacities::engineMidi - 2; ++i)
        ASSERT_TRUE (engine->queueMidi (sysex));
    ASSERT_TRUE (engine->queueMidi (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100)));
    ASSERT_EQ (engine->getNumQueuedMidi(), QueueCapacities::engineMidi - 1);
    ASSERT_EQ (system->getNumTooLongMidiMessages(), 0u);

    {
        test::AllocationCounter counter;
        device().runBlock (256);
        EXPECT_EQ (counter.allocations(), 0u);
    }

    EXPECT_EQ (engine->getNumQueuedMidi(), 0);
    // The notes went out (each after a centred wheel); the system exclusive stayed out of the frame.
    ASSERT_EQ (sent().count, 4);
    std::vector<std::array<juce::uint8, 2>> noteOns;
    for (int i = 0; i < sent().count; ++i)
        if (sent().sent[(size_t) i][0] == 0x90)
            noteOns.push_back (sent().sent[(size_t) i]);
    EXPECT_EQ (noteOns, (std::vector<std::array<juce::uint8, 2>> { { 0x90, 40 }, { 0x90, 45 } }));
}
} // namespace corvane
