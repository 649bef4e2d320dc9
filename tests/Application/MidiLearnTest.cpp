/*
 * Tests MIDI learn, program-change handling and the patch description on a controller built by the
 * fixture. A test arms a control, feeds controller-change messages through the cc helper, and
 * checks the learned map, the control's normalised value and the patch text. saveAndReload sends
 * the patch through text and XML and rebuilds the map, so the assertions see only state that
 * survives a save and a load. The program-change tests set the patch list through ListController
 * and check name matching, the pending patch and observer notification.
 */
#include "Application/ControllerFixture.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Patches/PatchFile.h"

namespace corvane
{
namespace
{
using namespace ControlIds;
using TuningValue = corvane::Tuning;

/** A controller whose patch list the test gives. */
class ListController : public TarnwickInterface
{
public:
    using TarnwickInterface::TarnwickInterface;
    // The flag is ignored, so findPatchForProgram searches exactly the names a test assigned to
    // patches.
    juce::StringArray getPatchList (bool) override { return patches; }
    juce::StringArray patches { "Default", "Rhodes" };
};

struct ProgramLog : TarnwickInterfaceObserver
{
    // Names are appended in arrival order, so a test can compare the exact sequence each observer
    // saw.
    void programChangeReceived (const juce::String& name) override { received.add (name); }
    juce::StringArray received;
};

class MidiLearnTest : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        test::ControllerFixture::SetUp();
        // The fixture builds the controller as ListController so that each test can replace its
        // patch list.
        controller = make<ListController>();
    }
    void TearDown() override
    {
        // The controller is released before the fixture's own teardown, because the fixture built
        // it.
        controller.reset();
        test::ControllerFixture::TearDown();
    }

    void cc (int number, int value)
    {
        // The message goes through the same entry point the player uses for incoming MIDI; the
        // channel plays no part in these checks.
        controller->playerMidiMessage (*controller->getPlayer(), juce::MidiMessage::controllerEvent (3, number, value));
    }

    /** Writes the patch, reads it back as the current patch and rebuilds the map, as a save and a load would. */
    void saveAndReload()
    {
        // The patch tree is turned into text and parsed back; if parsing fails, the helper stops
        // with the reader's error.
        const auto read = PatchFile::readText (PatchFile::toText (controller->getPatch().getValueTree()));
        ASSERT_TRUE (read) << read.error;
        controller->getPatch() = PatchTree (PatchFile::fromXml (*read.xml));
        // Replacing the patch does not touch the learned map by itself; this call rebuilds the map
        // from the reloaded patch.
        controller->loadMidiLearnMap();
    }

    juce::String patchText() { return PatchFile::toText (controller->getPatch().getValueTree()); }

    std::unique_ptr<ListController> controller;
};
} // namespace

TEST_F (MidiLearnTest, LearnsTheNextControllerAndSteersWithIt)
{
    controller->armMidiLearn (MasterMix);
    cc (20, 127);
    // Receiving a controller while armed both learns it and disarms.
    EXPECT_EQ (controller->getArmedControl(), MidiLearnMap::noArmedControl);
    EXPECT_EQ (controller->getLearnedController (MasterMix), 20);
    // The value is scaled by 1/127: 127 gives 1.0, 0 gives 0.0 and 64 gives about 0.504.
    EXPECT_EQ (controller->getControlNormalised (MasterMix), 1.0f);
    cc (20, 0);
    EXPECT_EQ (controller->getControlNormalised (MasterMix), 0.0f);
    cc (20, 64);
    EXPECT_EQ (controller->getControlNormalised (MasterMix), 64.0f * (1.0f / 127.0f));
    // The assignment is written into the patch as an element named after the control, holding the
    // CC number.
    EXPECT_TRUE (patchText().contains ("<master-mix-cc value=\"20\"/>"));

    // An unassigned controller changes nothing, not even the patch.
    const auto before = patchText();
    cc (21, 100);
    EXPECT_EQ (patchText(), before);
}

TEST_F (MidiLearnTest, MovedAndForgottenControllersStayWhereTheUserLeftThem)
{
    controller->armMidiLearn (AmpGain);
    cc (7, 64);
    saveAndReload();
    EXPECT_EQ (controller->getLearnedController (AmpGain), 7);

    // Moved to the master gain (an earlier table row would otherwise win it back).
    controller->armMidiLearn (MasterGain);
    // Learning CC 7 for MasterGain must clear it from AmpGain, so the reloaded patch never holds
    // two rows with 7.
    cc (7, 64);
    saveAndReload();
    EXPECT_EQ (controller->getLearnedController (MasterGain), 7);
    EXPECT_EQ (controller->getLearnedController (AmpGain), -1);

    // And back.
    controller->armMidiLearn (AmpGain);
    cc (7, 30);
    saveAndReload();
    EXPECT_EQ (controller->getLearnedController (AmpGain), 7);
    EXPECT_EQ (controller->getLearnedController (MasterGain), -1);

    // Forgotten, it stays forgotten after the next apply.
    controller->forgetController (controller->getLearnedController (AmpGain));
    // Arming noArmedControl disarms, so the reload below cannot relearn anything.
    controller->armMidiLearn (MidiLearnMap::noArmedControl);
    saveAndReload();
    EXPECT_EQ (controller->getLearnedController (AmpGain), -1);
    // No control's element may still hold CC 7 after it was forgotten.
    EXPECT_FALSE (patchText().contains ("-cc value=\"7\""));

    // A control learning a second controller drops its first.
    controller->armMidiLearn (MasterMix);
    cc (20, 1);
    controller->armMidiLearn (MasterMix);
    // Re-arming the same control and sending another CC replaces its earlier assignment.
    cc (21, 1);
    EXPECT_EQ (controller->getLearnedController (MasterMix), 21);
    controller->forgetController (20); // no longer mapped: nothing happens
    EXPECT_EQ (controller->getLearnedController (MasterMix), 21);
}

TEST_F (MidiLearnTest, FilesWithDuplicatesLoadAsWritten)
{
    const auto read = PatchFile::readText ("<patch><midilearn><amp-gain-cc value=\"7\"/><master-gain-cc value=\"7\"/>"
                                           "<noise-gate-cc/></midilearn></patch>");
    ASSERT_TRUE (read);
    // The control is armed before the load so the test can show that loading leaves it armed.
    controller->armMidiLearn (Legato);
    controller->getPatch() = PatchTree (PatchFile::fromXml (*read.xml));
    controller->loadMidiLearnMap();
    EXPECT_EQ (controller->getLearnedController (MasterGain), 7); // the later row wins
    EXPECT_EQ (controller->getLearnedController (AmpGain), -1);
    EXPECT_EQ (controller->getLearnedController (NoiseGate), 0); // no value reads as CC 0
    EXPECT_EQ (controller->getArmedControl(), Legato);           // a patch load keeps it armed
}

TEST_F (MidiLearnTest, ProgramNumbersFindPatchesByName)
{
    controller->patches = { "Default", "Rhodes", "012", "12 Fat Bass", "sub/7", "a\\9", "0", "000", "3 _Deep", "12" };
    struct Case
    {
        int program;
        const char* name;
    };
    // With this list, program 12 resolves to "012" although "12" is also listed; "sub/7", "a\9"
    // and "3 _Deep" match; programs 0, 1000 and 4 find nothing, even with "0" and "000" present.
    for (auto c : { Case { 12, "012" }, Case { 7, "sub/7" }, Case { 9, "a\\9" }, Case { 3, "3 _Deep" }, Case { 0, "" },
                    Case { 1000, "" }, Case { 4, "" } })
        EXPECT_EQ (controller->findPatchForProgram (c.program), c.name) << c.program;

    controller->patches = { "Default", "12 _Fat Bass" };
    // A number followed by a space and an underscore matches, while the same number followed by a
    // space and a letter does not.
    EXPECT_EQ (controller->findPatchForProgram (12), "12 _Fat Bass");
    controller->patches = { "Default", "12 Fat Bass" };
    EXPECT_EQ (controller->findPatchForProgram (12), "");
}

TEST_F (MidiLearnTest, ProgramChangeSetsThePendingPatchAndTellsEveryone)
{
    controller->patches = { "Default", "A", "B" };
    ProgramLog first, second;
    controller->addObserver (&first);
    controller->addObserver (&second);
    // None of these names holds a number, yet program 5 still resolves to "B" in this three-name
    // list.
    controller->playerMidiMessage (*controller->getPlayer(), juce::MidiMessage::programChange (2, 5));
    EXPECT_EQ (controller->getPendingPatchName(), "B");
    // The pending countdown starts at 10 after a program change.
    EXPECT_EQ (controller->getPendingCountdown(), 10);
    EXPECT_EQ (first.received, juce::StringArray { "B" });
    EXPECT_EQ (second.received, juce::StringArray { "B" });
    EXPECT_TRUE (logLines().contains ("Program Change 5"));
    // The observers live on the stack, so they are removed before they go out of scope.
    controller->removeObserver (&first);
    controller->removeObserver (&second);
}

TEST_F (MidiLearnTest, AProgramChangeFromTheDeviceReachesTheController)
{
    controller->patches = { "Default", "A", "B" };
    // Activating, starting the engine, queuing the message, running one 256-sample block on the
    // last device created and then ticking carries the message from the device to the controller.
    controller->applicationActivated();
    controller->getEngine()->play();
    controller->getAudioSystem()->queueIncomingMidi (juce::MidiMessage::programChange (1, 4));
    deviceType->lastCreated->runBlock (256);
    controller->tick();
    EXPECT_TRUE (logLines().contains ("Program Change 4"));
    EXPECT_EQ (controller->getPendingPatchName(), "A");
}

TEST_F (MidiLearnTest, PatchDescription)
{
    EXPECT_EQ (controller->getPatchDescription(), "");
    controller->setPatchDescription ("Deep\nand warm");
    EXPECT_EQ (controller->getPatchDescription(), "Deep\nand warm");
    // The description is stored under the patch's "description" key, with its newline kept.
    EXPECT_EQ (controller->getPatch().getString ("description"), "Deep\nand warm");
}
} // namespace corvane
