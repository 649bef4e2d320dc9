/*
 * Checks that `StandardRecognisers::makeRecogniser` builds the bass recogniser for
 * `ProductKinds::bass` and a guitar recogniser for `ProductKinds::guitar`. Polyphony above 1
 * selects the polyphonic guitar class and 1 selects the mono one; any other mode yields null.
 * Through a player, the tests check that the factory is called again whenever mode, tuning,
 * polyphony or device rate changes. Each new recogniser must receive the player's stored noise
 * gate and pitch-bend settings. A final end-to-end case plays a synthetic A2 tone through
 * `install` and expects that note back as MIDI.
 */
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Recognition/BassRecognitionProcessor7.h"
#include "Recognition/GuitarMonoRecognitionProcessor.h"
#include "Recognition/GuitarRecognitionProcessor7.h"
#include "Recognition/StandardRecognisers.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::test
{
namespace
{
/** The standard recognisers' factory, keeping every recogniser it makes. */
RecogniserSelection::Factory recordingFactory (std::vector<RecognitionProcessor::Ptr>& made)
{
    // Captures `made` by reference, so the vector must outlive every use of the returned factory.
    // Each recogniser is still returned to the caller unchanged.
    return [&made] (int mode, int polyphony, const Tuning& tuning, int rate) {
        auto r = StandardRecognisers::makeRecogniser (mode, polyphony, tuning, rate);
        made.push_back (r);
        return r;
    };
}
} // namespace

TEST (StandardRecognisers, Mode20BuildsTheBassRecogniserMode10TheGuitarOnesAndNoOtherModeBuildsOne)
{
    const Tuning bass (ProductKinds::bass);
    // A freshly made bass recogniser carries the given rate and tuning, and has 0.15 sensitivity
    // and 0.33 input gain before any player settings reach it.
    auto made = StandardRecognisers::makeRecogniser (ProductKinds::bass, 1, bass, 48000);
    auto* recogniser = dynamic_cast<BassRecognitionProcessor7*> (made.get());
    ASSERT_NE (recogniser, nullptr);
    EXPECT_EQ (recogniser->getSampleRate(), 48000);
    EXPECT_EQ (recogniser->getTuning(), bass);
    EXPECT_FLOAT_EQ (recogniser->getSensitivity(), 0.15f);
    EXPECT_FLOAT_EQ (recogniser->getInputGain(), 0.33f);

    // Zero, a value between the two modes, and a negative value all give no recogniser.
    for (int mode : { 0, 30, -1 })
        EXPECT_EQ (StandardRecognisers::makeRecogniser (mode, 1, bass, 48000), nullptr) << mode;

    Tuning dropD (ProductKinds::guitar);
    dropD.setRawOpenNote (0, 38);
    dropD.setExtraOffset (3);
    // Polyphony 2 and 6 both select the polyphonic class, whose note limit is 6 either way.
    for (int polyphony : { 2, 6 })
    {
        auto poly = StandardRecognisers::makeRecogniser (ProductKinds::guitar, polyphony, dropD, 44100);
        auto* guitar = dynamic_cast<GuitarRecognitionProcessor7*> (poly.get());
        ASSERT_NE (guitar, nullptr) << polyphony;
        EXPECT_EQ (guitar->getSampleRate(), 44100);
        EXPECT_EQ (guitar->getTuning().getRawOpenNote (0), 38);
        EXPECT_EQ (guitar->getTuning().getExtraOffset(), 0) << "a copy of the tuning clears its extra offset";
        EXPECT_EQ (guitar->getNoteLimit(), 6);
    }
    auto single = StandardRecognisers::makeRecogniser (ProductKinds::guitar, 1, dropD, 96000);
    auto* mono = dynamic_cast<GuitarMonoRecognitionProcessor*> (single.get());
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (mono->getSampleRate(), 96000);
    EXPECT_FLOAT_EQ (mono->getInputGain(), 0.33f);
}

TEST (StandardRecognisers, PlayerInMode10ChoosesByPolyphonyAndRebuildsOnTuning)
{
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    std::vector<RecognitionProcessor::Ptr> made;
    // The recording factory must be in place before `prepareToPlay` and the mode change, or the
    // recognisers they build would not be captured.
    player.setRecogniserFactory (recordingFactory (made));
    engine->prepareToPlay (48000, 256);
    player.setNoiseGate (0.15f);
    player.setPitchBends (1, 2);
    player.setPolyphony (6);
    // The mode is set last, so the recogniser built now must already pick up the gate, bends and
    // polyphony stored above.
    player.setRecognitionMode (ProductKinds::guitar);

    ASSERT_FALSE (made.empty());
    auto* poly = dynamic_cast<GuitarRecognitionProcessor7*> (made.back().get());
    ASSERT_NE (poly, nullptr);
    EXPECT_EQ (poly->getTuning(), Tuning (ProductKinds::guitar));
    EXPECT_FLOAT_EQ (poly->getSensitivity(), 0.15f) << "the stored noise gate at once";
    EXPECT_EQ (poly->getPitchBendMode(), 1);
    EXPECT_EQ (poly->getPitchBendRange(), 2);

    // A new tuning rebuilds the polyphonic recogniser for it.
    Tuning down (ProductKinds::guitar);
    // Transpose is an 8-bit unsigned field, so -2 is stored as its wrapped value and is compared
    // the same way below.
    down.setTranspose ((std::uint8_t) -2);
    ASSERT_TRUE (player.setTuning (down));
    poly = dynamic_cast<GuitarRecognitionProcessor7*> (made.back().get());
    ASSERT_NE (poly, nullptr);
    EXPECT_EQ (poly->getTuning().getTranspose(), (std::uint8_t) -2);
    EXPECT_FLOAT_EQ (poly->getSensitivity(), 0.15f);

    // Polyphony 1 and 0 both end up as 1 and select the mono recogniser. Going back to 6 must
    // rebuild the polyphonic one each time.
    for (int polyphony : { 1, 0 })
    {
        player.setPolyphony (polyphony);
        auto* mono = dynamic_cast<GuitarMonoRecognitionProcessor*> (made.back().get());
        ASSERT_NE (mono, nullptr) << "polyphony " << polyphony;
        EXPECT_EQ (player.getPolyphony(), 1);
        EXPECT_EQ (mono->getSampleRate(), 48000);
        EXPECT_FLOAT_EQ (mono->getSensitivity(), 0.15f);
        EXPECT_EQ (mono->getPitchBendMode(), 1);
        EXPECT_EQ (mono->getPitchBendRange(), 2);
        player.setPolyphony (6);
        ASSERT_NE (dynamic_cast<GuitarRecognitionProcessor7*> (made.back().get()), nullptr);
    }
}

TEST (StandardRecognisers, PlayerInMode20HandsTheNewBassRecogniserItsStoredGateAndBends)
{
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    std::vector<RecognitionProcessor::Ptr> made;
    player.setRecogniserFactory (recordingFactory (made));

    engine->prepareToPlay (44100, 256);
    player.setNoiseGate (0.4f);
    player.setPitchBends (1, 3);
    auto guitarSix = Tuning (ProductKinds::guitar);
    // A six-string guitar tuning is stored first to show that bass mode replaces it.
    ASSERT_TRUE (player.setTuning (guitarSix));
    player.setPolyphony (4);
    player.setRecognitionMode (ProductKinds::bass);

    ASSERT_FALSE (made.empty());
    auto* bass = dynamic_cast<BassRecognitionProcessor7*> (made.back().get());
    ASSERT_NE (bass, nullptr);
    EXPECT_EQ (bass->getSampleRate(), 44100);
    EXPECT_FLOAT_EQ (bass->getSensitivity(), 0.4f) << "the stored noise gate at once";
    EXPECT_EQ (bass->getPitchBendMode(), 1);
    EXPECT_EQ (bass->getPitchBendRange(), 3);
    // The bass recogniser gets the four-string bass tuning (open notes 28 to 43), and the player's
    // polyphony is forced to 1.
    EXPECT_EQ (bass->getTuning().getStringCount(), 4);
    EXPECT_EQ (bass->getTuning().getRawOpenNote (0), 28);
    EXPECT_EQ (bass->getTuning().getRawOpenNote (3), 43);
    EXPECT_EQ (player.getPolyphony(), 1);

    // A tuning set in mode 20 rebuilds the recogniser, with the bass tuning kept.
    const auto before = made.size();
    // Setting the guitar tuning again in bass mode still produces a new recogniser, and it keeps
    // the bass open notes.
    player.setTuning (guitarSix);
    ASSERT_GT (made.size(), before);
    bass = dynamic_cast<BassRecognitionProcessor7*> (made.back().get());
    ASSERT_NE (bass, nullptr);
    EXPECT_EQ (bass->getTuning().getRawOpenNote (0), 28);

    // A new device rate rebuilds it for that rate.
    engine->prepareToPlay (48000, 256);
    bass = dynamic_cast<BassRecognitionProcessor7*> (made.back().get());
    ASSERT_NE (bass, nullptr);
    EXPECT_EQ (bass->getSampleRate(), 48000);
    // The longer front end's STFT window length follows the new rate.
    EXPECT_EQ (bass->getLongFrontEnd()->stft.getWindowLength(), 4458);
    EXPECT_FLOAT_EQ (bass->getSensitivity(), 0.4f);

    // Later control moves reach the running recogniser.
    player.setNoiseGate (0.25f);
    // The gate change reaches the recogniser already built, with no rebuild, since the same
    // pointer is read.
    EXPECT_FLOAT_EQ (bass->getSensitivity(), 0.25f);

    // Mode 0 drops it.
    made.clear();
    // Mode 0 calls the factory no more, and the recognition level drops to 0.
    player.setRecognitionMode (0);
    EXPECT_TRUE (made.empty());
    EXPECT_EQ (player.getRecognitionLevel(), 0.0f);
}

TEST (StandardRecognisers, InstallMakesThePlayerRecogniseTheBass)
{
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    // `install` supplies the standard factory, in place of the recording one used above.
    StandardRecognisers::install (player);
    player.setRecognitionMode (ProductKinds::bass);
    engine->prepareToPlay (48000, 256);

    // A steady 110 Hz tone with harmonics (A2) for half a second.
    juce::AudioBuffer<float> in (1, 256), out (2, 256);
    juce::MidiBuffer midiIn, midiOut;
    int noteOn = -1;
    // At most 94 blocks of 256 samples, 24064 in all, is about half a second at 48000 Hz. The loop
    // stops at the first note-on.
    for (int block = 0; block < 94 && noteOn < 0; ++block)
    {
        for (int i = 0; i < 256; ++i)
        {
            // Time comes from the absolute sample index, so the tone's phase carries on across
            // block boundaries.
            const double t = (block * 256 + i) / 48000.0;
            float v = 0.0f;
            for (int k = 1; k <= 6; ++k)
                v += (float) (0.4 / k * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * k * t));
            in.setSample (0, i, v);
        }
        midiOut.clear();
        engine->processTop (in, out, midiIn, &midiOut);
        for (const auto event : midiOut)
            if (event.getMessage().isNoteOn())
                noteOn = event.getMessage().getNoteNumber();
    }
    // MIDI note 45 is A2, the 110 Hz fundamental.
    EXPECT_EQ (noteOn, 45);
    EXPECT_GT (player.getRecognitionLevel(), 0.0f);
}
} // namespace corvane::test
