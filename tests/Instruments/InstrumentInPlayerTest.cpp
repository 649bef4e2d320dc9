#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Instruments/JX10Synth.h"

#include "Engine/RenderHarness.h"
#include "Instruments/SynthTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane
{
// A note from the MIDI input reaches the instrument slot's JX10 through the
// player's frame, sounds, and stops after its note-off.
TEST (InstrumentInPlayer, JX10PlaysAMidiInputNoteAndStopsAfterItsNoteOff)
{
    VorlanEngine::Ptr engine = new VorlanEngine (juce::File(), {});
    auto* player = engine->getPlayer (0);
    ASSERT_NE (player, nullptr);

    player->getSlot (instrumentSlot).setProcessor (new JX10Synth(), 0);
    player->setInstrumentGain (1.0f);
    player->setAmpGain (0.0f);
    player->setMasterMix (1.0f);
    player->setMasterGain (1.0f);

    const int rate = 48000;
    juce::AudioBuffer<float> silence (1, rate * 3);
    silence.clear();

    const std::vector<test::TimedMidi> midi { { rate / 2, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) },
                                              { rate, juce::MidiMessage::noteOff (1, 57) } };
    const auto result = test::render (*engine, silence, midi, rate, test::BlockPolicy::fixed (256));

    std::vector<float> out (result.audio.getReadPointer (0), result.audio.getReadPointer (0) + result.audio.getNumSamples());
    // MIDI acts from the start of the block it falls in.
    EXPECT_EQ (test::rmsOf (out, 0, (size_t) rate / 2 - 256), 0.0) << "silent before the note";
    EXPECT_GT (test::decibels (test::rmsOf (out, (size_t) rate * 3 / 4, (size_t) rate)), -40.0) << "sounding while held";
    EXPECT_EQ (test::rmsOf (out, (size_t) rate * 5 / 2, (size_t) rate * 3), 0.0) << "silent after the release";
}
} // namespace corvane
