/*
 * Tests the MIDI output route manager against fake ports. Each test builds a manager through make,
 * which hands it a FakePorts listing the given names and writing every open and close to the
 * shared log. The tests then open names, refresh and swap devices, and check the current name and
 * the log. They cover listing, the manager's own port under the "virtualmidi" alias, names that
 * are unknown, empty or failing, and when a replaced or unplugged port is closed.
 */
#include "Engine/Devices/MidiOutputRouteManager.h"
#include "Engine/DeviceLayerStubs.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
struct RouteManagerTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    test::FakePortLog log;
    test::FakePorts* ports = nullptr;

    // The manager takes ownership of the FakePorts, and ports keeps a raw pointer to it so a test
    // can change its listing or failing set later. Passing false for sequencer leaves the manager
    // without its own port.
    std::unique_ptr<MidiOutputRouteManager> make (juce::StringArray names, bool sequencer = true)
    {
        auto p = std::make_unique<test::FakePorts> (log, names, sequencer);
        ports = p.get();
        return std::make_unique<MidiOutputRouteManager> ("Corvane", std::move (p));
    }

};
} // namespace

TEST_F (RouteManagerTest, ListingSkipsSystemPortsButKeepsTheirPositions)
{
    auto m = make ({ "Synth A", "Microsoft GS Wavetable", "Synth B", "<error>", "MICROSOFT thing" });
    const auto list = m->getDeviceList();

    // Keys are positions in the listing, so skipping the system names at 1, 3 and 4 leaves gaps.
    // The skipped names differ in letter case, so the match ignores case. The own port comes after
    // the five listed names, at 5, under the alias.
    const std::map<int, juce::String> expected { { 0, "Synth A" }, { 2, "Synth B" }, { 5, "virtualmidi" } };
    EXPECT_EQ (list, expected);
}

TEST_F (RouteManagerTest, WithoutSequencerThereIsNoOwnPortAndOpeningItFailsCleanly)
{
    auto m = make ({}, false);
    EXPECT_TRUE (m->getDeviceList().empty());
    EXPECT_FALSE (m->openDevice ("virtualmidi"));
    EXPECT_FALSE (m->openDevice ("Corvane out"));
    EXPECT_EQ (m->getCurrentDeviceName(), "");
}

TEST_F (RouteManagerTest, OwnPortIsReportedUnderTheAliasAndReopensFromIt)
{
    auto m = make ({ "Synth A" });
    ASSERT_TRUE (m->openDevice ("virtualmidi"));
    EXPECT_EQ (m->getCurrentDeviceName(), "virtualmidi");
    EXPECT_EQ (m->getCurrentDevice()->getName(), "Corvane out");

    // Asking for what is already current changes nothing.
    ASSERT_TRUE (m->openDevice ("virtualmidi"));
    // Only one open is logged, so the repeated request did not reopen the port.
    EXPECT_EQ (log.opened.size(), 1);

    // A refresh keeps the own port current.
    m->refreshDeviceList();
    EXPECT_EQ (m->getCurrentDeviceName(), "virtualmidi");
}

TEST_F (RouteManagerTest, AliasIsExactAboutLetterCase)
{
    // This name differs from the own port's name only in letter case, so it is an ordinary port
    // and keeps its own name.
    auto m = make ({ "corvane OUT" });
    ASSERT_TRUE (m->openDevice ("corvane OUT"));
    EXPECT_EQ (m->getCurrentDeviceName(), "corvane OUT");
}

TEST_F (RouteManagerTest, OpenUnknownKeepsCurrentAndEmptyNameCloses)
{
    auto m = make ({ "Synth A", "Synth B" });
    ASSERT_TRUE (m->openDevice ("Synth A"));
    EXPECT_FALSE (m->openDevice ("Nowhere"));
    EXPECT_EQ (m->getCurrentDeviceName(), "Synth A");

    EXPECT_TRUE (m->openDevice (""));
    EXPECT_EQ (m->getCurrentDeviceName(), "");
    EXPECT_TRUE (log.closed.contains ("Synth A"));
}

TEST_F (RouteManagerTest, PortThatFailsToOpenReturnsFalseAndLeavesNoneCurrent)
{
    auto m = make ({ "Synth A", "Broken" });
    // The manager closes Synth A before it tries Broken, so the failure leaves no device current.
    ports->failing.add ("Broken");
    ASSERT_TRUE (m->openDevice ("Synth A"));

    EXPECT_FALSE (m->openDevice ("Broken"));
    EXPECT_EQ (m->getCurrentDevice(), nullptr);
    EXPECT_TRUE (log.closed.contains ("Synth A"));
}

TEST_F (RouteManagerTest, SecondObjectForTheCurrentPortIsReleased)
{
    auto m = make ({ "Synth A" });
    MidiOutputDevice::Ptr first = new test::FakeDevice ("Synth A", log);
    MidiOutputDevice* firstRaw = first.get();
    m->setCurrentDevice (first);
    // From here on, the manager holds the only reference to first.
    first = nullptr;

    m->setCurrentDevice (new test::FakeDevice ("Synth A", log));
    EXPECT_EQ (m->getCurrentDevice().get(), firstRaw);
    // The manager keeps first and closes the new object with the same port name.
    EXPECT_EQ (log.closed.size(), 1); // the second object only
}

TEST_F (RouteManagerTest, UnpluggedPortClosesAtTheNextRefresh)
{
    auto m = make ({ "Synth A", "Synth B" });
    ASSERT_TRUE (m->openDevice ("Synth A"));

    // Removing Synth A from the listing acts as unplugging it.
    ports->portNames = { "Synth B" };
    // The timer's listing alone does not close the port ...
    EXPECT_EQ (m->getCurrentDeviceName(), "Synth A");
    // ... the next refresh after a new listing does.
    m->getFinder().timerCallback();
    EXPECT_EQ (m->getCurrentDeviceName(), "Synth A");
    m->refreshDeviceList();
    EXPECT_EQ (m->getCurrentDevice(), nullptr);
    EXPECT_TRUE (log.closed.contains ("Synth A"));
}

TEST_F (RouteManagerTest, AudioThreadNeverDropsTheLastReference)
{
    auto m = make ({ "Synth A", "Synth B" });
    ASSERT_TRUE (m->openDevice ("Synth A"));

    auto heldByAudio = m->getCurrentDevice(); // the audio thread mid-send
    ASSERT_TRUE (m->openDevice ("Synth B"));
    EXPECT_FALSE (log.closed.contains ("Synth A"));

    heldByAudio->sendMessageNow (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
    // The manager keeps the replaced device until its next message-thread call, so releasing this
    // reference closes nothing.
    heldByAudio = nullptr; // not the last reference: the manager still keeps it
    EXPECT_FALSE (log.closed.contains ("Synth A"));

    m->refreshDeviceList(); // the next message-thread call closes it
    EXPECT_TRUE (log.closed.contains ("Synth A"));
}
} // namespace corvane
