/*
 * Checks the controller's control table through make(kind) for kinds 20 and 10. The tests cover
 * edition defaults, setting controls by value and through the normalised view, what observers
 * hear, clamping by the player against the value kept in the patch, and which tunings a patch
 * accepts. ControlLog records each notification as "id=value", so a test can compare the whole
 * sequence at once. tuningOf builds a tuning from open notes given in string order.
 */
#include "Application/ControllerFixture.h"
#include "Engine/Player/VorlanPlayer.h"

namespace corvane
{
namespace
{
using ControlTest = test::ControllerFixture;
using namespace ControlIds;
using TuningValue = corvane::Tuning;

// Keeps controlChanged and controlValueStored in separate lists, because several tests expect one
// list to be filled while the other stays empty.
struct ControlLog : TarnwickInterface::ControlObserver
{
    void controlChanged (int id, float x) override { changed.add (juce::String (id) + "=" + juce::String (x)); }
    void controlValueStored (int id, float x) override { stored.add (juce::String (id) + "=" + juce::String (x)); }
    juce::StringArray changed, stored;
};

// Example: tuningOf({ 30, 35, 40, 45 }) gives four strings with open notes 30, 35, 40 and 45 on
// strings 0 to 3.
TuningValue tuningOf (std::initializer_list<int> notes)
{
    TuningValue tuning;
    tuning.setStringCount ((int) notes.size());
    int i = 0;
    for (auto note : notes)
        tuning.setRawOpenNote (i++, (std::uint8_t) note);
    return tuning;
}
} // namespace

TEST_F (ControlTest, BassEditionDefaultsAndItsFixedPolyphony)
{
    // Kind 20 starts with a noise gate of 0.4 and four strings tuned 28, 33, 38 and 43.
    auto controller = make (20);
    auto& player = *controller->getPlayer();
    EXPECT_FLOAT_EQ (controller->getControlFloat (NoiseGate), 0.4f);
    EXPECT_EQ (controller->getTuning().getStringCount(), 4);
    const int bassNotes[] = { 28, 33, 38, 43 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (controller->getTuning().getRawOpenNote (i), bassNotes[i]);

    // Recognition off: the player takes 5 voices, the patch stores 5, the view says 0.
    ControlLog log;
    controller->addControlObserver (&log);
    // The log entry "1=0" shows that Polyphony's id is 1. Observers are told the normalised view's
    // 0, not the 5 voices the player took.
    controller->setControlNormalised (Polyphony, 1.0f, -1);
    EXPECT_EQ (player.getPolyphony(), 5);
    EXPECT_EQ (controller->getControlInt (Polyphony), 5);
    EXPECT_EQ (controller->getControlNormalised (Polyphony), 0.0f);
    EXPECT_EQ (log.changed, juce::StringArray { "1=0" });
    // Half of the normalised range drops the player to a single voice.
    controller->setControlNormalised (Polyphony, 0.5f, -1);
    EXPECT_EQ (player.getPolyphony(), 1);

    // Bass recognition rebuilds the recogniser with one voice.
    player.setRecognitionMode (20);
    controller->setControlNormalised (Polyphony, 1.0f, -1);
    EXPECT_EQ (player.getPolyphony(), 1);
    EXPECT_EQ (controller->getControlInt (Polyphony), 5);
    controller->removeControlObserver (&log);

    controller->setPitchBends (1);
    EXPECT_EQ (controller->getControlInt (PitchBends), 0); // the bass edition ignores it
    EXPECT_EQ (controller->getControlNormalised (PitchBends), 0.0f);
}

TEST_F (ControlTest, EditionDefaultsForTheNoiseGateAndNegativeGates)
{
    // For both kinds, a negative noise gate lands on 0.15, which is kind 10's default, in both the
    // patch and the player. Polyphony 0 stores 0 while the player keeps 1 voice.
    for (int kind : { 20, 10 })
    {
        auto controller = make (kind);
        EXPECT_FLOAT_EQ (controller->getControlFloat (NoiseGate), kind == 20 ? 0.4f : 0.15f);
        controller->setNoiseGate (-0.3f);
        EXPECT_FLOAT_EQ (controller->getControlFloat (NoiseGate), 0.15f);
        EXPECT_FLOAT_EQ (controller->getPlayer()->getNoiseGate(), 0.15f);

        controller->setPolyphony (0);
        EXPECT_EQ (controller->getPlayer()->getPolyphony(), 1);
        EXPECT_EQ (controller->getControlInt (Polyphony), 0);
    }
}

TEST_F (ControlTest, NormalisedViewAndItsRounding)
{
    auto controller = make (10);
    auto& patch = controller->getPatch();

    // A stored -1.5 reads back as 0.25 in the view, and writing 0.6 back gives a value of exactly
    // 0.
    patch.setFloat ("velocity-curve", -1.5);
    EXPECT_FLOAT_EQ (controller->getControlNormalised (VelocityCurve), 0.25f);
    controller->setControlNormalised (VelocityCurve, 0.6f, -1);
    EXPECT_EQ (controller->getControlFloat (VelocityCurve), 0.0f);

    // A stored 2 reads as the top of the view, 1.0.
    patch.setInt ("pitch-bends", 2);
    EXPECT_EQ (controller->getControlNormalised (PitchBends), 1.0f);

    // Within 1e-6 nothing is applied, but the controller number is recorded.
    ControlLog log;
    controller->addControlObserver (&log);
    controller->setControlNormalised (MasterMix, 0.5000005f, 12);
    EXPECT_TRUE (log.changed.isEmpty());
    EXPECT_TRUE (log.stored.isEmpty());
    // The controller number lands under midilearn in the key "master-mix-cc", which follows the
    // same naming that makeMidiLearnKey gives for "Noise Gate".
    EXPECT_EQ ((int) getChildTree (getChildTree (patch.getValueTree(), "midilearn"), "master-mix-cc").getProperty ("value"), 12);

    // The tuning row takes no value: stored under "tuning", nobody told.
    controller->setControlFloat (ControlIds::Tuning, 3.0f);
    // The patch holds 3.0 under "tuning" even though no observer heard of it.
    EXPECT_EQ (patch.getFloat ("tuning", 0), 3.0);
    EXPECT_TRUE (log.stored.isEmpty());
    controller->removeControlObserver (&log);
}

// Drives each id through setControlNormalised, including ids 15 and Tuning, which read back 0 and
// notify no one. Every id below Tuning must read back the expected value and send exactly one
// controlChanged carrying it.
TEST_F (ControlTest, EveryControlThroughTheNormalisedView)
{
    auto controller = make (10);
    auto& player = *controller->getPlayer();
    struct Case
    {
        int id;
        float x, expected;
    };
    const Case cases[] = {
        { NoiseGate, 0.3f, 0.3f },     { Polyphony, 0.0f, 0.0f },     { Polyphony, 1.0f, 1.0f },     { VelocityGain, 0.7f, 0.7f },
        { VelocityTone, 0.2f, 0.2f },  { VelocityCurve, 1.0f, 1.0f }, { PitchBends, 1.0f, 1.0f },
        { PitchBendRange, 1.0f, 1.0f }, { AfterTouch, 1.0f, 1.0f },    { Legato, 0.5f, 0.5f },
        { InstrumentGain, 0.75f, 0.75f }, { AmpGain, 0.25f, 0.25f },  { MasterMix, 0.6f, 0.6f },
        { MasterSync, 0.5f, 0.5f },    { MasterGain, 0.9f, 0.9f },    { ControlIds::Tuning, 0.5f, 0.0f },
        { 15, 0.5f, 0.0f },
    };
    ControlLog log;
    controller->addControlObserver (&log);
    for (const auto& c : cases)
    {
        log.changed.clear();
        controller->setControlNormalised (c.id, c.x, -1);
        EXPECT_FLOAT_EQ (controller->getControlNormalised (c.id), c.expected) << c.id;
        if (c.id < ControlIds::Tuning)
            EXPECT_EQ (log.changed, juce::StringArray { juce::String (c.id) + "=" + juce::String (c.expected) }) << c.id;
        else
            EXPECT_TRUE (log.changed.isEmpty()) << c.id;
    }
    controller->removeControlObserver (&log);

    // After the loop the player holds the last values applied. 1.0 gave 5 voices, pitch-bend mode
    // 1 and a range of 12. 0.5 became a 500 ms legato hold and a master sync of 10, and 0.75
    // became an instrument gain of 1.5.
    EXPECT_EQ (player.getPolyphony(), 5);
    EXPECT_EQ (player.getPitchBendMode(), 1);
    EXPECT_EQ (player.getPitchBendRange(), 12);
    EXPECT_TRUE (player.getAfterTouch());
    EXPECT_EQ (player.getLegatoHoldMs(), 500);
    EXPECT_FLOAT_EQ (player.getMasterSync(), 10.0f);
    EXPECT_FLOAT_EQ (player.getNoiseGate(), 0.3f);
    EXPECT_FLOAT_EQ (controller->getControlFloat (InstrumentGain), 1.5f);
    // Id 15 has no row: it is named "Undefined" and reads 0.
    EXPECT_EQ (getControlName (15), "Undefined");
    EXPECT_EQ (controller->getControlFloat (15), 0.0f);
}

TEST_F (ControlTest, ObserversHearEveryStoreButTheTuning)
{
    auto controller = make (10);
    ControlLog log;
    controller->addControlObserver (&log);
    // Applying the stored patch reports each value through controlValueStored only, never through
    // controlChanged. The "0=0.15" entry is the noise gate's kind-10 default.
    controller->applyPatchControls();
    // Every control but the pitch-bend mode, which only the range's setter passes on.
    EXPECT_EQ (log.stored.size(), 13);
    EXPECT_TRUE (log.changed.isEmpty());
    EXPECT_TRUE (log.stored.contains ("0=0.15"));
    for (const auto& entry : log.stored)
        EXPECT_FALSE (entry.startsWith ("5=")) << entry;

    // The player keeps its limits, the patch the value given.
    log.stored.clear();
    // The player caps master sync at 20 while the patch keeps 25. Observers hear 1.25, which is 25
    // on the scale where 0.5 gave 10.
    controller->setMasterSync (25.0f);
    EXPECT_FLOAT_EQ (controller->getPlayer()->getMasterSync(), 20.0f);
    EXPECT_FLOAT_EQ (controller->getControlFloat (MasterSync), 25.0f);
    EXPECT_EQ (log.stored, juce::StringArray { "12=1.25" });
    controller->removeControlObserver (&log);
}

TEST_F (ControlTest, TuningsThatAPatchCannotHoldAreRefused)
{
    auto bass = make (20);
    // A default tuning is accepted and stored as one integer under "tuning-bass".
    ASSERT_TRUE (bass->setTuning (TuningValue (20)));
    EXPECT_EQ (bass->getPatch().getInt64 ("tuning-bass", 0), 33825);

    const auto before = bass->getPlayer()->getTuning();
    // A refused tuning leaves both the stored integer and the player's tuning exactly as they
    // were. A three-string tuning is refused for this four-string edition.
    EXPECT_FALSE (bass->setTuning (tuningOf ({ 26, 33, 38, 43 })));
    EXPECT_EQ (bass->getPatch().getInt64 ("tuning-bass", 0), 33825);
    EXPECT_TRUE (bass->getPlayer()->getTuning() == before);
    EXPECT_FALSE (bass->setTuning (tuningOf ({ 40, 40, 50 })));

    const auto dropped = tuningOf ({ 30, 35, 40, 45 });
    // This one is accepted and reads back equal to what was given.
    ASSERT_TRUE (bass->setTuning (dropped));
    EXPECT_TRUE (bass->getTuning() == dropped);
    bass.reset();

    auto guitar = make (10);
    // The guitar edition stores its default tuning under "tuning-guitar" instead.
    ASSERT_TRUE (guitar->setTuning (TuningValue (10)));
    EXPECT_EQ (guitar->getPatch().getInt64 ("tuning-guitar", 0), 71005507584);
    EXPECT_TRUE (guitar->getPlayer()->getTuning() == TuningValue (10));
}

TEST_F (ControlTest, TheTableItself)
{
    // A display name becomes its midilearn key in lower case, with hyphens for spaces and a "-cc"
    // suffix.
    EXPECT_EQ (makeMidiLearnKey ("Noise Gate"), "noise-gate-cc");
    EXPECT_EQ (getControlDefaultInt (VelocityTone), 1);
    EXPECT_EQ (getControlDefaultInt (15), 0);
    // Out-of-range values are clamped when normalised: -3 in -2..2 gives 0, and 7 in 0..1 gives 1.
    // Denormalising gives whole numbers: 0.5 in 0..1 gives 0, and 0.75 in 0..2 gives 2.
    EXPECT_EQ (normaliseInRange (-3, -2, 2), 0.0f);
    EXPECT_EQ (normaliseInRange (7, 0, 1), 1.0f);
    EXPECT_EQ (denormaliseInRange (0.5f, 0, 1), 0);
    EXPECT_EQ (denormaliseInRange (0.75f, 0, 2), 2);
    // The row order differs from the order of ids: the Tuning row is third and the Legato row is
    // ninth.
    EXPECT_EQ (ControlInfo::getRows()[2].id, (int) ControlIds::Tuning);
    EXPECT_EQ (ControlInfo::getRows()[8].id, (int) Legato);
}
} // namespace corvane
