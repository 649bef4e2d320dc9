/*
 * Checks the JX10 model through its program table. The fixture makes program 0 a single plain
 * oscillator and recalculates after every write. renderModel plays MIDI into the model for a
 * number of samples, and the tests check pitch by spectral peak or read voice fields such as note,
 * level, levelTarget, period and targetPeriod. The glide test builds its own table and synth for
 * each mode and renders single samples directly with renderBlock. The static name and display
 * functions are checked without a model.
 */
#include "Instruments/JX10.h"

#include "Instruments/SynthTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{
namespace
{
    using namespace corvane::test;

    /** Program 0 made plain: one oscillator, no noise, no octave, tuning,
        vibrato or glide bend. */
    struct JX10Fixture : ::testing::Test
    {
        JX10Fixture()
        {
            set (0, 0.0f);  // OSC Mix
            set (21, 0.0f); // Noise
        }

        // Writes one parameter of program 0 and recalculates straight away, so the next render
        // uses the new value.
        void set (int index, float value)
        {
            table.setValue (0, index, value);
            model.recalculate();
        }

        ProgramTable table = JX10::makePrograms();
        // Must follow table, because the model is built from the table's contents.
        JX10 model { table };
    };
} // namespace

TEST_F (JX10Fixture, PlaysNote69At440HzAndTheWheelRaisesItTwoSemitones)
{
    const auto plain = renderModel (model, { noteOn (69, 100) }, 66150);
    EXPECT_NEAR (cents (peakFrequency (plain, 22050, 44100, 440.0, 44100.0), 440.0), 0.0, 1.0);

    // The pitch wheel alone, with no new note, must move the sounding note up two semitones to
    // 493.88 Hz, within two cents.
    const auto bent = renderModel (model, { juce::MidiMessage::pitchWheel (1, 16383) }, 66150);
    EXPECT_NEAR (cents (peakFrequency (bent, 22050, 44100, 493.9, 44100.0), 493.88), 0.0, 2.0);
}

TEST_F (JX10Fixture, MonoLegatoChangesPitchWithoutANewAttackAndReturns)
{
    set (3, 0.55f); // MONO
    renderModel (model, { noteOn (60, 100) }, 22050);
    const float levelBefore = model.getVoice (0).level;

    // In mono mode the new note takes voice 0. The earlier note 60 is kept in voice 1, so it can
    // come back when 67 is released.
    renderModel (model, { noteOn (67, 100) }, 256);
    EXPECT_EQ (model.getVoice (0).note, 67);
    EXPECT_EQ (model.getVoice (1).note, 60);
    EXPECT_LT (model.getVoice (0).levelTarget, 2.0f) << "no new attack";
    EXPECT_NEAR (model.getVoice (0).level, levelBefore, 0.05f);
    const auto upper = renderModel (model, {}, 44100);
    EXPECT_NEAR (cents (peakFrequency (upper, 0, 44100, 392.0, 44100.0), 391.995), 0.0, 2.0);

    // Releasing the upper note returns voice 0 to note 60, which is then measured at 261.6 Hz.
    renderModel (model, { noteOff (67) }, 256);
    EXPECT_EQ (model.getVoice (0).note, 60);
    const auto back = renderModel (model, {}, 44100);
    EXPECT_NEAR (cents (peakFrequency (back, 0, 44100, 261.6, 44100.0), 261.626), 0.0, 2.0);

    // When the last held note is released, the voice is cleared to note 0 with a level target of
    // 0.
    renderModel (model, { noteOff (60) }, 256);
    EXPECT_EQ (model.getVoice (0).note, 0);
    EXPECT_EQ (model.getVoice (0).levelTarget, 0.0f);
}

TEST_F (JX10Fixture, GlideRulesOfThePolyphonicModes)
{
    struct Case
    {
        const char* name;
        float glide;
        bool firstGlides;  // a note with none held, after note 40 was played and released
        bool secondGlides; // a note while another is held
    };

    // The glide values 0, 0.3 and 0.4 select POLY, P-LEGATO and P-GLIDE, as the display test below
    // confirms.
    const Case cases[] = {
        { "POLY", 0.0f, false, false },
        { "P-LEGATO", 0.3f, false, true },
        { "P-GLIDE", 0.4f, true, true },
    };

    for (const auto& c : cases)
    {
        // Each mode gets a fresh table and synth, so the fixture's model stays untouched. Note 40
        // is played and released first, to give a previous pitch to glide from.
        ProgramTable programs = JX10::makePrograms();
        programs.setValue (0, 3, c.glide);
        JX10 synth (programs);
        renderModel (synth, { noteOn (40, 100), noteOff (40) }, 64);

        // Examined one sample after each note-on, before the glide has moved far.
        auto startsGliding = [&] (int note) {
            juce::MidiBuffer midi;
            midi.addEvent (noteOn (note, 100), 0);
            float left[1], right[1];
            synth.renderBlock (left, right, 1, midi);

            for (int v = 0; v < JX10::numVoices; ++v)
                if (synth.getVoice (v).note == note)
                    return std::abs (synth.getVoice (v).period / synth.getVoice (v).targetPeriod - 1.0f) > 0.01f;

            ADD_FAILURE() << "note " << note << " has no voice";
            return false;
        };

        EXPECT_EQ (startsGliding (52), c.firstGlides) << c.name;
        EXPECT_EQ (startsGliding (59), c.secondGlides) << c.name;
    }
}

TEST_F (JX10Fixture, TooShortHalfCyclesAreLoweredByOctaves)
{
    // Notes 127 and 120 are the highest tested; both voices must end up with a target period of at
    // least 3 samples, with and without detune.
    renderModel (model, { noteOn (127, 100), noteOn (120, 100) }, 256);

    for (int v = 0; v < 2; ++v)
    {
        EXPECT_GE (model.getVoice (v).targetPeriod, 3.0f);
        EXPECT_GE (model.getVoice (v).targetPeriod * model.getVoice (v).detune, 3.0f);
    }

    // Note 127's half-cycle is below 3 samples at 44100 Hz: one octave down.
    const float natural = 44100.0f * std::pow (1.0594631f, -23.376f - 1.0f - 24.0f) * std::exp (-0.05776226505f * 127.0f);
    ASSERT_LT (natural, 3.0f);
    EXPECT_NEAR (model.getVoice (0).targetPeriod, 2.0f * natural, 1.0e-3f);
}

TEST_F (JX10Fixture, TheFortyFirstNoteEventOfABlockIsDropped)
{
    std::vector<juce::MidiMessage> messages;
    // The note-offs fill the whole queue, so the note-on that follows must be dropped. The result
    // is silence with no voice in use.
    for (int i = 0; i < JX10::maxQueuedNotes; ++i)
        messages.push_back (noteOff (30));
    messages.push_back (noteOn (69, 100));

    const auto out = renderModel (model, messages, 4096);
    EXPECT_EQ (rmsOf (out, 0, out.size()), 0.0);
    EXPECT_EQ (model.getVoice (0).note, 0);
    EXPECT_EQ (model.getActiveVoices(), 0);
}

TEST_F (JX10Fixture, ProgramChangesInsideTheTableOnly)
{
    // Program 45 lies outside the table and is ignored, leaving program 0 current; program 13 is
    // taken.
    renderModel (model, { juce::MidiMessage::programChange (1, 45) }, 64);
    EXPECT_EQ (table.getCurrent(), 0);
    renderModel (model, { juce::MidiMessage::programChange (1, 13) }, 64);
    EXPECT_EQ (table.getCurrent(), 13);
}

TEST_F (JX10Fixture, VelocityVcfOffFixesFilterAndLevelButNotTheGain)
{
    // Parameter 10 at 0 switches velocity to the filter off; the display test shows "OFF" at 0.04.
    set (10, 0.0f);
    renderModel (model, { noteOn (60, 20), noteOn (64, 120) }, 256);
    // Velocities 20 and 120 must give the same oscillator level and a cutoff tied only to the
    // period, yet each voice still stores its velocity divided by 127.
    EXPECT_EQ (model.getVoice (0).osc1Level, model.getVoice (1).osc1Level);
    EXPECT_NEAR (model.getVoice (0).cutoffRoot * model.getVoice (0).targetPeriod, 1.0f, 1.0e-5f);
    EXPECT_NEAR (model.getVoice (0).velocity, 20.0f / 127.0f, 1.0e-6f);
    EXPECT_NEAR (model.getVoice (1).velocity, 120.0f / 127.0f, 1.0e-6f);
}

TEST (JX10, NamesAndDisplays)
{
    EXPECT_EQ (JX10::parameterName (3), "Glide   ");
    EXPECT_EQ (JX10::parameterName (22), "Octave  ");
    // Index 23 is past the last name and gives an empty string.
    EXPECT_EQ (JX10::parameterName (23), "");

    struct Case
    {
        int index;
        float value;
        const char* text;
    };

    const Case cases[] = {
        { 0, 1.0f, "  50:50" }, { 1, 0.5f, "0" }, { 1, 0.25f, "-12" }, { 3, 0.0f, "POLY    " }, { 3, 0.3f, "P-LEGATO" },
        { 3, 0.4f, "P-GLIDE " }, { 3, 0.55f, "MONO    " }, { 3, 0.8f, "M-LEGATO" }, { 3, 1.0f, "M-GLIDE " },
        { 5, 0.5f, "0.00" }, { 10, 0.04f, "   OFF  " }, { 10, 1.0f, "100" }, { 19, 4.0f / 7.0f, "1.000" },
        { 20, 0.25f, "PWM  50" }, { 20, 1.0f, "    100" }, { 22, 0.5f, "0" }, { 22, 0.0f, "-2" }, { 23, 0.5f, "0.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (JX10::parameterDisplay (c.index, c.value), c.text) << c.index << " " << c.value;
}
} // namespace corvane
