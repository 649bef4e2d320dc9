#include "Engine/Devices/AudioDeviceChoice.h"
#include "Engine/DeviceLayerStubs.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
class StubDeviceManager final : public juce::AudioDeviceManager
{
public:
    using TypeMaker = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)>;
    explicit StubDeviceManager (TypeMaker m) : maker (std::move (m)) {}
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override { maker (types); }

private:
    TypeMaker maker;
};

AudioDeviceChoice::Setup preferred()
{
    AudioDeviceChoice::Setup setup;
    setup.sampleRate = 44100.0;
    setup.bufferSize = 256;
    return setup;
}

/** Two types: "Empty", listing nothing until told, then "Cards" (Interface A, the default, and B). */
struct ChoiceOnTwoTypes : ::testing::Test
{
    juce::String playing() const
    {
        auto* device = manager.getCurrentAudioDevice();
        return device != nullptr && device->isOpen() ? device->getTypeName() + "/" + device->getName() : "nothing";
    }

    juce::ScopedJuceInitialiser_GUI messageManager;
    test::ManualDeviceType *empty = nullptr, *cards = nullptr;
    StubDeviceManager manager { [this] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (empty = new test::ManualDeviceType (1, 2, "Empty"));
        empty->listed.clear();
        types.add (cards = new test::ManualDeviceType (1, 2, "Cards"));
    } };
    juce::StringArray lines;
    AudioDeviceChoice choice { manager, [this] (const juce::String& line) { lines.add (line); } };
};
} // namespace

// Nothing saved: the first type that lists devices plays its defaults, which
// are not saved until something is set; that is no fallback.
TEST_F (ChoiceOnTwoTypes, WithNothingSavedTheFirstDefaultsThatOpenPlayUnsaved)
{
    EXPECT_EQ (choice.openAtStart (nullptr, preferred()), "");
    EXPECT_EQ (playing(), "Cards/Interface A");
    EXPECT_FALSE (choice.isFallingBack());
    EXPECT_EQ (choice.describeOpening (false), "");
    EXPECT_EQ (choice.createStateXml(), nullptr);

    EXPECT_EQ (choice.changeTiming ([] (AudioDeviceChoice::Setup& s) { s.bufferSize = 1024; }), "");
    const auto state = choice.createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("deviceType"), "Cards");
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "Interface A");
    EXPECT_EQ (state->getIntAttribute ("audioDeviceBufferSize"), 1024);
    EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");
}

// The start uses the lists the manager has just made; each reopening looks
// at the chosen type's devices again, and at the types tried in its place.
TEST_F (ChoiceOnTwoTypes, EachReopeningLooksAtTheDevicesAgain)
{
    const auto saved = test::savedDeviceState ("Empty", "system", "system");
    EXPECT_EQ (choice.openAtStart (&saved, preferred()), "No such device: system");
    const int emptyScans = empty->scans, cardScans = cards->scans;
    EXPECT_EQ (playing(), "Cards/Interface A");

    EXPECT_EQ (choice.reopen(), "No such device: system");
    EXPECT_EQ (empty->scans, emptyScans + 1);
    EXPECT_EQ (cards->scans, cardScans + 1);

    empty->listed = { "system" };
    EXPECT_EQ (choice.reopen(), "");
    EXPECT_EQ (playing(), "Empty/system");
    EXPECT_FALSE (choice.isFallingBack());
    EXPECT_EQ (cards->scans, cardScans + 1) << "no other type is needed";
}

// A saved type this machine lacks becomes the type that lists the saved
// device, which is what the state names from then on.
TEST_F (ChoiceOnTwoTypes, ASavedTypeThatIsNotHereBecomesTheTypeThatListsTheDevice)
{
    const auto saved = test::savedDeviceState ("Elsewhere", "Interface B", "Interface B", 48000.0, 64);
    EXPECT_EQ (choice.openAtStart (&saved, preferred()), "");
    EXPECT_EQ (playing(), "Cards/Interface B");
    const auto state = choice.createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("deviceType"), "Cards");
    EXPECT_EQ (state->getDoubleAttribute ("audioDeviceRate"), 48000.0);
    EXPECT_EQ (state->getIntAttribute ("audioDeviceBufferSize"), 64);
    EXPECT_FALSE (state->hasAttribute ("audioDeviceInChans"));
}
} // namespace corvane
