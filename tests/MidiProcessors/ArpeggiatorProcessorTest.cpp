/*
 * Tests ScaleModeTable lookups and ArpeggiatorProcessor: step timing from tempo and block length,
 * the figure it plays for a struck key, its clock and repeat behaviour, its parameter texts,
 * ranges and layout, and loading of shorter state. MachineRig feeds strikes, releases and
 * controllers to the processor one block at a time and returns the output as text lines.
 * noteLinesOver keys the note lines by block index, so expected figures read as block times. All
 * timing is counted in blocks of frameMs.
 */
#include "MidiProcessors/ArpeggiatorProcessor.h"
#include "MidiProcessors/MachineRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace corvane
{
using test::Lines;
using test::MachineRig;

namespace
{
using A = ArpeggiatorProcessor;

// This is the length in milliseconds of a 256-sample block at 44100 Hz, about 5.8.
constexpr float frameMs = 256.0f / 44100.0f * 1000.0f;

/** Runs blocks and lists each note-on or note-off line with its block index. */
std::multimap<int, std::string> noteLinesOver (MachineRig& rig, int blocks, int firstBlock = 0)
{
    // A multimap keeps several lines that fall in the same block. firstBlock lets a later call
    // continue the numbering.
    std::multimap<int, std::string> lines;
    for (int b = 0; b < blocks; ++b)
        for (const auto& line : rig.noteBlock())
            lines.emplace (firstBlock + b, line);
    return lines;
}
} // namespace

TEST (ScaleModeTable, DegreesAndQualities)
{
    // 40 mod 12 is 4, the pitch class E, which is degree index 2 of C Ionian. 42 is F#, outside
    // the scale, so it returns -1.
    EXPECT_EQ (ScaleModeTable::degreeOfPitchClass (40, 0, 0), 2); // E in C Ionian
    EXPECT_EQ (ScaleModeTable::degreeOfPitchClass (42, 0, 0), -1);
    EXPECT_EQ (ScaleModeTable::degreeOfPitchClass (57, 9, 8), 0); // A in A Harmonic
    // A negative note still maps to pitch class 9, the tonic A.
    EXPECT_EQ (ScaleModeTable::degreeOfPitchClass (-3, 9, 0), 0);
    EXPECT_EQ (ScaleModeTable::buildTriadQualities (8)[0], ScaleModeTable::minor);
    EXPECT_EQ (ScaleModeTable::buildTriadQualities (0), (ScaleModeTable::TriadQualities { 0, 1, 1, 0, 0, 1, 2 }));
    EXPECT_EQ (ScaleModeTable::buildTriadQualities (5), (ScaleModeTable::TriadQualities { 1, 2, 0, 1, 1, 0, 0 }));
    EXPECT_STREQ (ScaleModeTable::modeName (4), "Mixolydian");
    EXPECT_EQ (ScaleModeTable::chordInterval (ScaleModeTable::diminished, 5), 18);
}

TEST (Arpeggiator, TimingOfTheDefaultFigure)
{
    // 86 blocks of about 5.8 ms come to roughly 500 ms, one beat at 120 BPM. The four steps fall
    // near quarters of that cycle: 21.5 rounds to 22 and 64.6 rounds to 65.
    const auto t = A::timingFor (120, 4, frameMs);
    EXPECT_TRUE (t.running);
    EXPECT_EQ (t.cycle, 86);
    EXPECT_EQ (t.stepTimes[0], 0);
    EXPECT_EQ (t.stepTimes[1], 22);
    EXPECT_EQ (t.stepTimes[2], 43);
    EXPECT_EQ (t.stepTimes[3], 65);

    // A zero tempo, or a block length of zero or infinity, stops the figure.
    EXPECT_FALSE (A::timingFor (0, 4, frameMs).running);
    EXPECT_FALSE (A::timingFor (120, 4, 0.0f).running);
    EXPECT_FALSE (A::timingFor (120, 4, std::numeric_limits<float>::infinity()).running);
    // 1024 samples at 6000 Hz are longer than a sixteenth at 200 BPM: still one block per cycle.
    EXPECT_EQ (A::timingFor (200, 1, 1024.0f / 6000.0f * 1000.0f).cycle, 1);
    // Even an absurdly short block gives a positive cycle.
    EXPECT_GT (A::timingFor (1, 6, 1.0e-30f).cycle, 0);
}

TEST (Arpeggiator, PlaysTheTriadOfTheDegreeOneStepAtATimeAndEndsItWithThePlayedNote)
{
    A arp;
    // With the clock off, the figure starts on the strike.
    arp.setMasterClock (false);
    MachineRig rig (arp, frameMs);

    rig.strike (1, 40, 90.0f);
    const auto lines = noteLinesOver (rig, 86);
    const std::multimap<int, std::string> expected {
        { 0, "on 1 64 90" }, { 22, "on 1 67 90" }, { 43, "on 1 71 90" }, { 65, "on 1 76 90" }
    };
    EXPECT_EQ (lines, expected);

    rig.release (1, 40);
    // The release ends all four notes in one block.
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 64", "off 1 67", "off 1 71", "off 1 76" }));
}

TEST (Arpeggiator, OutOfKeyNotesPlayNothingAndThePlayedNotesDoNotPass)
{
    A arp;
    MachineRig rig (arp, frameMs);
    rig.strike (1, 42, 90.0f);
    rig.controller (1, 7, 50);
    // The controller passes through, but the out-of-key note itself is not output.
    EXPECT_EQ (rig.block(), (Lines { "cc 1 7 50" }));
    EXPECT_TRUE (noteLinesOver (rig, 100).empty());
    EXPECT_EQ (arp.degreeOfPitchClass (42), -1);
}

TEST (Arpeggiator, HarmonicModeOnAGivesAMinorTriadOnTheTonic)
{
    A arp;
    arp.setParameter (A::tonicParameter, 9.0f / 11.0f);
    arp.setParameter (A::modeParameter, 1.0f);
    arp.setParameter (A::stepsParameter, 0.4f); // 3 steps
    arp.setMasterClock (false);
    EXPECT_EQ (arp.getParameterText (A::tonicParameter), "A");
    EXPECT_EQ (arp.getParameterText (A::modeParameter), "Harmonic");
    MachineRig rig (arp, frameMs);

    rig.strike (1, 45, 90.0f);
    const auto lines = noteLinesOver (rig, 60);
    // A (45) gives A C E starting at 69, so the figure is a minor triad.
    const std::multimap<int, std::string> expected { { 0, "on 1 69 90" }, { 22, "on 1 72 90" }, { 43, "on 1 76 90" } };
    EXPECT_EQ (lines, expected);
}

TEST (Arpeggiator, WithoutRepeatAFigurePlaysOnceWithRepeatAgain)
{
    for (bool repeat : { false, true })
    {
        SCOPED_TRACE (repeat);
        A arp;
        arp.setParameter (A::repeatParameter, repeat ? 1.0f : 0.0f);
        arp.setParameter (A::masterClockParameter, 0.0f);
        arp.setParameter (A::stepsParameter, 0.0f); // 1 step
        MachineRig rig (arp, frameMs);
        rig.strike (1, 40, 90.0f);
        const auto cycle = A::timingFor (120, 1, frameMs).cycle;
        const auto lines = noteLinesOver (rig, 2 * cycle + 1);
        // Without repeat only the first note sounds. With repeat, each new cycle ends the previous
        // note and restarts it in the same block.
        std::multimap<int, std::string> expected { { 0, "on 1 64 90" } };
        if (repeat)
        {
            expected.emplace (cycle, "off 1 64");
            expected.emplace (cycle, "on 1 64 90");
            expected.emplace (2 * cycle, "off 1 64");
            expected.emplace (2 * cycle, "on 1 64 90");
        }
        EXPECT_EQ (lines, expected);
    }
}

TEST (Arpeggiator, WithTheClockANewNoteSoundsAtOnceOnlyEarlyInTheCycle)
{
    const int early = 5;  // 29 ms into the cycle
    const int late = 20;  // 116 ms
    for (int idle : { early, late })
    {
        SCOPED_TRACE (idle);
        A arp;
        MachineRig rig (arp, frameMs);
        // These blocks run with the clock on before anything is struck, putting the strike idle
        // blocks into the cycle.
        noteLinesOver (rig, idle);
        rig.strike (1, 40, 90.0f);
        const auto lines = noteLinesOver (rig, 22 - idle + 1, idle);
        // Step two at block 22 sounds in both cases. Only the early strike also sounds at once.
        std::multimap<int, std::string> expected { { 22, "on 1 67 90" } };
        if (idle == early)
            expected.emplace (idle, "on 1 64 90");
        EXPECT_EQ (lines, expected);
    }
}

TEST (Arpeggiator, OlderFourFloatStateSwitchesRepeatAndClockOff)
{
    A source;
    source.setParameter (A::tonicParameter, 2.0f / 11.0f);
    source.setParameter (A::bpmParameter, 0.5f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    // 24 bytes is six floats.
    ASSERT_EQ (state.getSize(), 24u);

    A old;
    // The first 16 bytes, four floats, restore tonic and tempo and turn repeat and clock off.
    old.setStateInformation (state.getData(), 16);
    EXPECT_EQ (old.getTonic(), 2);
    EXPECT_EQ (old.getBpm(), 100);
    EXPECT_EQ (old.getParameterText (A::repeatParameter), "No");
    EXPECT_EQ (old.getParameterText (A::masterClockParameter), "Don't Sync");

    A ignored;
    // A 20-byte state is ignored, leaving the defaults.
    ignored.setStateInformation (state.getData(), 20);
    EXPECT_EQ (ignored.getTonic(), 0);
    EXPECT_EQ (ignored.getParameterText (A::repeatParameter), "Yes");
    EXPECT_EQ (ignored.getParameterText (A::masterClockParameter), "Sync");
}

TEST (Arpeggiator, ParameterRangesAndLayout)
{
    A arp;
    struct Case
    {
        int index;
        double step;
        bool stepped;
    };
    for (const auto& c : { Case { 0, 1.0 / 11.0, true }, Case { 1, 0.125, true }, Case { 2, 0.2, true },
                           Case { 3, 1.0 / 200.0, false }, Case { 4, 1.0, true }, Case { 5, 1.0, true } })
    {
        double minimum, maximum, step;
        bool stepped;
        arp.getParameterRange (c.index, minimum, maximum, step, stepped);
        EXPECT_DOUBLE_EQ (step, c.step) << c.index;
        EXPECT_EQ (stepped, c.stepped) << c.index;
    }
    std::vector<int> layout;
    arp.getParameterLayout (6, layout);
    // The layout is asked for with 6 and returns the parameters with -2 entries between pairs.
    EXPECT_EQ (layout, (std::vector<int> { 0, 1, -2, 2, 3, -2, 4, 5 }));
    arp.setParameter (A::stepsParameter, 1.0f);
    EXPECT_EQ (arp.getSteps(), 6);
    EXPECT_EQ (arp.getParameterText (A::bpmParameter), "120");
}

TEST (Arpeggiator, GuardsHighNotesStandingTempoAndBlocksLongerThanTheFigure)
{
    {
        // E at 100: 124 and 127 sound, the tones above the keyboard are dropped.
        A arp;
        arp.setMasterClock (false);
        arp.setRepeat (false);
        MachineRig rig (arp, frameMs);
        rig.strike (1, 100, 90.0f);
        // 100 + 24 = 124 and 127 fit within MIDI. The figure's notes above 127 are not sent.
        const std::multimap<int, std::string> expected { { 0, "on 1 124 90" }, { 22, "on 1 127 90" } };
        EXPECT_EQ (noteLinesOver (rig, 90), expected);
    }
    {
        A arp;
        arp.setParameter (A::bpmParameter, 0.0f);
        MachineRig rig (arp, frameMs);
        rig.strike (1, 40, 90.0f);
        // A tempo value of 0 leaves the struck note silent.
        EXPECT_TRUE (noteLinesOver (rig, 50).empty());
    }
    {
        A arp;
        arp.setParameter (A::bpmParameter, 1.0f);
        arp.setParameter (A::stepsParameter, 0.0f);
        MachineRig rig (arp, 1024.0f / 6000.0f * 1000.0f);
        rig.strike (1, 40, 90.0f);
        // Blocks longer than the cycle restart the single-step figure every block, with the off
        // and the new on in the same block.
        EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 64 90" }));
        EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 64", "on 1 64 90" }));
    }
}
} // namespace corvane
