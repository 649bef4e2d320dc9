/*
 * Tests for SamplerTrackRenderer. They walk a track's events into a MIDI schedule of note-on,
 * note-off and pitch-wheel entries, then render that schedule through the sampler to check pitch,
 * level, pan, mute, seek and bank replacement. The schedule is turned into strings of the form
 * "time kind channel/value", so each case compares a plain list. Audio is rendered in 10 ms blocks
 * of 441 samples, which assumes 44100 Hz. Every renderer uses the fixtures' looped 440 Hz sine
 * bank, and each test builds a fresh renderer because walking the events exhausts it.
 */
#include "Song/SamplerTrackRenderer.h"

#include "Engine/Music/SamplerVoice.h"
#include "Engine/ZeroCrossings.h"
#include "Song/SongMediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvane
{
namespace
{
// Formats one entry, for example "970 off 1/53". The value is the wheel position for pitch-wheel
// messages and the note number for the rest.
std::string describe (const MidiSchedule::Entry& e)
{
    const auto& m = e.message;
    // Any message that is not a note-on, note-off or pitch wheel is labelled "other", so
    // `filtered` never selects it by on, off or wheel.
    const std::string kind = m.isNoteOn() ? "on" : m.isNoteOff() ? "off" : m.isPitchWheel() ? "wheel" : "other";
    const int value = m.isPitchWheel() ? m.getPitchWheelValue() : m.getNoteNumber();
    return std::to_string (e.time) + " " + kind + " " + std::to_string (m.getChannel()) + "/" + std::to_string (value);
}

/** The schedule after walking every event of the track. */
std::vector<std::string> scheduleOf (SamplerTrackRenderer& renderer)
{
    // Keeps calling advanceTo with a position far past every test track until it returns false. By
    // then every event has been turned into schedule entries.
    while (renderer.advanceTo (1000000))
    {
    }
    std::vector<std::string> out;
    for (const auto& e : renderer.getSchedule().getEntries())
        out.push_back (describe (e));
    return out;
}

// Keeps entries whose kind word is surrounded by spaces, so " on " selects "0 on 1/40" but not the
// off entries.
std::vector<std::string> filtered (const std::vector<std::string>& all, const std::string& kind)
{
    std::vector<std::string> out;
    for (const auto& s : all)
        if (s.find (" " + kind + " ") != std::string::npos)
            out.push_back (s);
    return out;
}

// Maps bend units to a 14-bit wheel value centred on 8192, with 8191 steps for 12 units. Worked
// example: units 2 gives 2*8191/12 = 1365.17, which is floored after adding 0.5 to 1365, so the
// result is 9557.
int wheel (double units)
{
    return 8192 + (int) std::floor ((float) units * 8191.0f / 12.0f + 0.5f);
}

/** Renders ms of the track in 10 ms blocks from position from; returns the audio. */
juce::AudioBuffer<float> renderMs (SamplerTrackRenderer& r, int from, int ms)
{
    // Milliseconds that are not a multiple of 10 are dropped: renderMs(r, 0, 65) renders six
    // blocks.
    const int blocks = ms / 10;
    juce::AudioBuffer<float> out (2, blocks * 441), block (2, 441);
    for (int b = 0; b < blocks; ++b)
    {
        // Cleared on every pass so that nothing from the previous block ends up in this block's
        // copy.
        block.clear();
        // Each block starts 10 ms after the last one, so block b covers from + 10*b ms.
        r.render (block, from + b * 10, true, true, 1.0f);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, b * 441, block, c, 0, 441);
    }
    return out;
}
} // namespace

TEST (SamplerTrackRenderer, SchedulesNotesOfDueEvents)
{
    struct Case
    {
        const char* name;
        std::vector<TrackEvent> events;
        int bankChannel;
        std::vector<std::string> expected;
    };

    // String 2 fret 3 schedules note 53. Each note gets an off at its start before its on, then an
    // off 30 ms before the next beat, which is 970 for a beat at 1000. A channel-0 bank puts notes
    // on channel 1, while a channel-3 bank puts string 2 on channel 3. A string with no open note,
    // or a pitch above 127, schedules nothing. A 10 ms note is ended at 0 rather than at -20.
    const Case cases[] = {
        { "string 2 fret 3 on channel 1", { test::beat (0, { test::tabNote (2, 3) }), test::beat (1000) }, 0,
          { "0 off 1/53", "0 on 1/53", "970 off 1/53" } },
        { "a bank with channels: string + 1", { test::beat (0, { test::tabNote (2, 3) }), test::beat (1000) }, 3,
          { "0 off 3/53", "0 on 3/53", "970 off 3/53" } },
        { "string 9 has no open note", { test::beat (0, { test::tabNote (9, 0) }), test::beat (1000) }, 0, {} },
        { "pitch 140 is past MIDI", { test::beat (0, { test::tabNote (5, 76) }), test::beat (1000) }, 0, {} },
        { "a note of 10 ms ends no earlier than it starts", { test::beat (0, { test::tabNote (0, 0) }), test::beat (10) }, 0,
          { "0 off 1/40", "0 on 1/40", "0 off 1/40" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new renderer per case, because scheduleOf walks the track to its end.
        SamplerTrackRenderer renderer (test::trackOf (c.events), test::a440Bank (c.bankChannel));
        EXPECT_EQ (scheduleOf (renderer), c.expected);
    }
}

// Open strings 0 to 3 give notes 40, 45, 50 and 55. Each one starts 5 ms after the previous
// string, and each ends 970 ms after its own start.
TEST (SamplerTrackRenderer, StrummedChordStartsEachNote5msLaterAndEndsItByItsOwnLength)
{
    const auto chord = test::beat (0, { test::tabNote (0, 0), test::tabNote (1, 0), test::tabNote (2, 0), test::tabNote (3, 0) });
    SamplerTrackRenderer renderer (test::trackOf ({ chord, test::beat (1000) }), test::a440Bank());
    const auto all = scheduleOf (renderer);

    EXPECT_EQ (filtered (all, "on"), (std::vector<std::string> { "0 on 1/40", "5 on 1/45", "10 on 1/50", "15 on 1/55" }));

    std::vector<std::string> ends;
    // Drops the "0 off" entries sent before each note-on, so only the note ends are left. Only a
    // time of zero starts with "0 ".
    for (const auto& s : filtered (all, "off"))
        if (s.rfind ("0 ", 0) != 0)
            ends.push_back (s);
    EXPECT_EQ (ends, (std::vector<std::string> { "970 off 1/40", "975 off 1/45", "980 off 1/50", "985 off 1/55" }));
}

TEST (SamplerTrackRenderer, BendCurveBecomesPitchWheels)
{
    auto bent = test::tabNote (2, 3);
    bent.bends = std::map<int, int> { { 0, 0 }, { 6, 2 } };
    SamplerTrackRenderer renderer (test::trackOf ({ test::beat (0, { bent }), test::beat (1200) }), test::a440Bank());

    // The wheel starts at centre. Here the bend keys fall 100 ms apart, and values between keys
    // follow the linear wheel() mapping: key 3 gives wheel(1.0) = 8875.
    std::vector<std::string> expected { "0 wheel 1/8192" };
    for (int k = 1; k <= 5; ++k)
        expected.push_back (std::to_string (k * 100) + " wheel 1/" + std::to_string (wheel (2.0 * k / 6.0)));
    expected.push_back ("600 wheel 1/9557");
    EXPECT_EQ (filtered (scheduleOf (renderer), "wheel"), expected);

    // Bend values are file bytes up to 255: the wheel stops at its top.
    auto far = test::tabNote (2, 3);
    // Values 200 and 255 are far past the 12 units that span the wheel, so every entry is clamped
    // at 16383.
    far.bends = std::map<int, int> { { 0, 200 }, { 12, 255 }, { 13, 5 } };
    SamplerTrackRenderer clamped (test::trackOf ({ test::beat (0, { far }), test::beat (1200) }), test::a440Bank());
    const auto wheels = filtered (scheduleOf (clamped), "wheel");
    ASSERT_FALSE (wheels.empty());
    for (const auto& w : wheels)
        EXPECT_NE (w.find ("/16383"), std::string::npos) << w;
    EXPECT_EQ (wheels.back(), "1200 wheel 1/16383"); // key 13 is not used
}

TEST (SamplerTrackRenderer, NoteSoundsAtItsPitchAndBendsUpASemitone)
{
    // Note 53 should sound at 174.614 Hz. The first 100 ms (4410 samples) are skipped, and the
    // test allows 0.5 % error.
    SamplerTrackRenderer plain (test::trackOf ({ test::beat (0, { test::tabNote (2, 3) }), test::beat (1000) }), test::a440Bank());
    const auto out = renderMs (plain, 0, 400);
    EXPECT_NEAR (test::estimateFrequency (out.getReadPointer (0, 4410), out.getNumSamples() - 4410, 44100.0), 174.614, 174.614 * 0.005);

    // Bend 2 at key 12: the wheel ends at 9557, one semitone up.
    auto bent = test::tabNote (2, 3);
    bent.bends = std::map<int, int> { { 12, 2 } };
    SamplerTrackRenderer bender (test::trackOf ({ test::beat (0, { bent }), test::beat (1200) }), test::a440Bank());
    // This render only advances the renderer through the bend; its audio is discarded.
    renderMs (bender, 0, 1200);
    const auto end = renderMs (bender, 1200, 60); // the release after the note-off at 1170
    // A wheel offset of 8192 is counted as 6 semitones, so the offset 1365 gives just under one
    // semitone.
    const double expected = 174.614 * std::pow (2.0, 1365.0 / 8192.0 * 6.0 / 12.0);
    EXPECT_NEAR (test::estimateFrequency (end.getReadPointer (0), end.getNumSamples(), 44100.0), expected, expected * 0.005);
}

TEST (SamplerTrackRenderer, VolumeAndPanSetTheSides)
{
    // settings[3] is the volume and settings[4] the pan. Returns the RMS of one channel after the
    // first 100 ms.
    auto levelAt = [] (int volume, int pan, int channel) {
        auto track = test::trackOf ({ test::beat (0, { test::tabNote (2, 3) }), test::beat (1000) });
        track->settings[3] = (std::int16_t) volume;
        track->settings[4] = (std::int16_t) pan;
        SamplerTrackRenderer r (track, test::a440Bank());
        const auto out = renderMs (r, 0, 300);
        return test::rms (out.getReadPointer (channel, 4410), out.getNumSamples() - 4410);
    };

    // A linear volume gives 20*log10(64/127), which is about -5.95 dB, for volume 64 against 127.
    EXPECT_NEAR (20.0 * std::log10 (levelAt (64, 63, 0) / levelAt (127, 63, 0)), -5.95, 0.05);
    EXPECT_NEAR (levelAt (127, 63, 0), levelAt (127, 63, 1), 1e-3);
    // Pan 127 leaves channel 0 sounding and channel 1 exactly silent, while pan 63 gives both
    // sides the same level.
    EXPECT_GT (levelAt (127, 127, 0), 0.05);
    EXPECT_EQ (levelAt (127, 127, 1), 0.0);
}

TEST (SamplerTrackRenderer, BankGainScalesAndOneChannelSoundsFeedBothSides)
{
    // A one-channel sound at bank level 0.5. It must still fill both sides equally and give half
    // the RMS of the same sound at the default level.
    auto bank = test::a440Bank (0, 1);
    bank->level = 0.5f;
    auto track = test::trackOf ({ test::beat (0, { test::tabNote (2, 3) }), test::beat (1000) });
    track->settings[4] = 63;
    SamplerTrackRenderer half (track, bank);
    const auto out = renderMs (half, 0, 300);

    SamplerTrackRenderer full (track, test::a440Bank (0, 1));
    const auto reference = renderMs (full, 0, 300);

    const int n = out.getNumSamples() - 4410;
    EXPECT_NEAR (test::rms (out.getReadPointer (1, 4410), n), test::rms (out.getReadPointer (0, 4410), n), 1e-3);
    EXPECT_NEAR (test::rms (out.getReadPointer (0, 4410), n) / test::rms (reference.getReadPointer (0, 4410), n), 0.5, 0.01);
}

TEST (SamplerTrackRenderer, ChannelSoundAnswersOnlyItsString)
{
    // A channel-3 sound: string 2 plays on channel 3, string 0 on channel 1 finds no sound.
    SamplerTrackRenderer third (test::trackOf ({ test::beat (0, { test::tabNote (2, 3) }), test::beat (1000) }), test::a440Bank (3));
    // Peak over the first 100 ms of the left channel.
    EXPECT_GT (renderMs (third, 0, 100).getMagnitude (0, 0, 4410), 0.05f);

    SamplerTrackRenderer first (test::trackOf ({ test::beat (0, { test::tabNote (0, 3) }), test::beat (1000) }), test::a440Bank (3));
    EXPECT_EQ (renderMs (first, 0, 100).getMagnitude (0, 0, 4410), 0.0f);
}

TEST (SamplerTrackRenderer, MutedTrackPlaysItsMessagesButRendersNothing)
{
    auto track = test::trackOf ({ test::beat (0, { test::tabNote (2, 3) }), test::beat (1000) });
    track->muted = true;
    SamplerTrackRenderer r (track, test::a440Bank());
    juce::AudioBuffer<float> block (2, 441);
    block.clear();

    // Muted rendering returns false and leaves the block silent, yet the note-on still starts a
    // voice.
    EXPECT_FALSE (r.render (block, 0, true, true, 1.0f));
    EXPECT_EQ (block.getMagnitude (0, 441), 0.0f);
    EXPECT_EQ (r.getSampler().getNumActiveVoices(), 1);

    // 980 is past the note-off at 970, so the voice has been released even though nothing is
    // heard.
    EXPECT_FALSE (r.render (block, 980, true, true, 1.0f));
    EXPECT_TRUE (r.getSampler().getVoice (0)->isReleased());
}

TEST (SamplerTrackRenderer, StopReleasesEveryChannelAndEmptiesTheSchedule)
{
    // Chord on strings 0..3 with a channel-3 sound and an any-channel sound:
    // the voices play on channels 1..4.
    auto bank = test::a440Bank (3);
    // Adds a channel-0 sound next to the channel-3 one.
    bank->addSound (test::a440Sound (0));
    auto chord = test::beat (0, { test::tabNote (0, 0), test::tabNote (1, 0), test::tabNote (2, 0), test::tabNote (3, 0) });
    SamplerTrackRenderer r (test::trackOf ({ chord, test::beat (2000), test::beat (4000, { test::tabNote (2, 0) }), test::beat (5000) }), bank);
    ASSERT_TRUE (r.isPerChannel());

    // 100 ms is enough for all four strummed onsets (0 to 15 ms) to have started.
    renderMs (r, 0, 100);
    ASSERT_EQ (r.getSampler().getNumActiveVoices(), 4);
    ASSERT_GT (r.getSchedule().size(), 0);

    // The jump must release every voice and drop the pending note-offs, so that ones scheduled
    // before the jump cannot fire later.
    r.seek (3000); // the loop jumps
    juce::AudioBuffer<float> block (2, 441);
    block.clear();
    r.render (block, 3000, true, true, 1.0f);

    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE (r.getSampler().getVoice (v)->isReleased()) << "voice on channel " << r.getSampler().getVoice (v)->getChannel();
    EXPECT_EQ (r.getSchedule().size(), 0); // the old note-offs are gone

    // 200 ms after the jump every released voice has finished.
    renderMs (r, 3010, 200);
    EXPECT_EQ (r.getSampler().getNumActiveVoices(), 0);

    // The walk goes on from the jump: the note at 4000 still comes.
    renderMs (r, 4000, 20);
    EXPECT_EQ (r.getSampler().getNumActiveVoices(), 1);
}

TEST (SamplerTrackRenderer, NewBankReplacesTheSounds)
{
    SamplerTrackRenderer r (test::trackOf ({ test::beat (0, { test::tabNote (2, 3) }), test::beat (1000) }), test::a440Bank (0));
    // A bank holding only a channel-0 sound is not per-channel, while one holding a channel-5
    // sound is.
    EXPECT_FALSE (r.isPerChannel());

    auto bank = test::a440Bank (5);
    r.setSampleBank (bank);
    EXPECT_TRUE (r.isPerChannel());
    ASSERT_EQ (r.getSampler().getSounds().size(), 1u);
    // The sampler holds the bank's own sound pointer.
    EXPECT_EQ (r.getSampler().getSounds()[0], bank->sounds[0]);

    // A null bank leaves the sampler with no sounds.
    r.setSampleBank (nullptr);
    EXPECT_TRUE (r.getSampler().getSounds().empty());
}
} // namespace corvane
