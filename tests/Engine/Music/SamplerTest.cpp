/*
 * Drives Sampler end to end: a fixture adds ten voices at 44.1 kHz, the test sets sounds and sends
 * notes, wheel, pedal or MIDI buffers, then renders stereo output in 256-sample blocks. Results
 * are judged by estimated frequency, RMS level, exact sample values and active voice counts. The
 * cases cover pitch from note and wheel, velocity and side gains, which sound a note picks,
 * stealing the oldest voice, release and non-looping ends, the sustain pedal, sample-accurate
 * MIDI, and steady rendering without heap allocations.
 */
#include "Engine/Music/Sampler.h"
#include "Engine/Music/SampleBank.h"
#include "Engine/Music/SamplerVoice.h"

#include "Engine/TestSounds.h"
#include "Engine/ZeroCrossings.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane
{
namespace
{
constexpr double rate = 44100.0;

/** One second of a 440 Hz sine: a whole number of cycles, so a seamless whole-sample loop. */
Sampler::Sound::Ptr loopedA440 (int channel = 0)
{
    // 44100 samples at 440 Hz hold exactly 440 cycles, so with the loop running from 0 to
    // numSamples the last sample leads smoothly into the first; rootKey 69 makes note 69 play at
    // the recorded 440 Hz.
    auto* sound = new test::FloatTestSound (test::sineSamples (44100, 440.0, rate));
    sound->rootKey = 69;
    sound->loopStart = 0;
    sound->loopEnd = sound->numSamples;
    sound->channel = channel;
    return sound;
}

struct SamplerFixture
{
    explicit SamplerFixture (int voices = 10)
    {
        // Ten voices by default; the stealing test relies on this count, since its eleventh note
        // finds every voice busy.
        for (int i = 0; i < voices; ++i)
            sampler.addVoice (std::make_unique<Sampler::Voice> (rate));
        sampler.setCurrentPlaybackSampleRate (rate);
    }

    /** Renders n samples (in blocks of 256) and returns them. */
    juce::AudioBuffer<float> render (int n, float left = 1.0f, float right = 1.0f)
    {
        juce::AudioBuffer<float> out (2, n);
        out.clear();
        juce::AudioBuffer<float> block (2, 256);
        const juce::MidiBuffer noMidi;

        // The last block is shortened to what remains: n = 22050 gives 86 full blocks (22016
        // samples) and one of 34. The block is cleared before each call so that it starts from
        // silence, and only the first len samples of it are copied out.
        for (int done = 0; done < n; done += 256)
        {
            const int len = std::min (256, n - done);
            block.clear();
            sampler.renderNextBlock (block, noMidi, len, left, right);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, done, block, c, 0, len);
        }
        return out;
    }

    Sampler sampler;
};

double frequencyOf (const juce::AudioBuffer<float>& b, int channel = 0, int skip = 4410)
{
    // Skipping the first 4410 samples, 0.1 s, keeps the note's onset out of the frequency
    // estimate.
    return test::estimateFrequency (b.getReadPointer (channel, skip), b.getNumSamples() - skip, rate);
}

double tailRms (const juce::AudioBuffer<float>& b, int channel, int from)
{
    // RMS of one channel from sample from to the end of the buffer.
    return test::rms (b.getReadPointer (channel, from), b.getNumSamples() - from);
}
} // namespace

TEST (Sampler, PitchFollowsNoteAndWheel)
{
    struct Case
    {
        int note;
        int wheel;
        double hz;
    };
    // The wheel spans 6 semitones each way around centre 8192: 16383 is the top, 0 the bottom, and
    // 8192 + 1365 is 1365/8192 of 6 semitones, just under one semitone up. Notes 57 and 53 lie 12
    // and 16 semitones below root 69, giving 220 Hz and 440 × 2^(-16/12) ≈ 174.614 Hz; 40000 lies
    // past the top and gives the same result as 16383.
    const Case cases[] = {
        { 69, 8192, 440.0 },
        { 57, 8192, 220.0 },
        { 53, 8192, 174.614 },
        { 69, 16383, 440.0 * std::pow (2.0, 6.0 / 12.0) }, // the wheel's full 6 semitones
        { 69, 0, 440.0 * std::pow (2.0, -6.0 / 12.0) },
        { 69, 8192 + 1365, 440.0 * std::pow (2.0, 1365.0 / 8192.0 * 6.0 / 12.0) },
        { 69, 40000, 440.0 * std::pow (2.0, 6.0 / 12.0) }, // clamped to the wheel's range
    };

    for (const auto& c : cases)
    {
        SamplerFixture f;
        f.sampler.setSounds ({ loopedA440() });
        // The wheel is moved before the note starts, and both output sides are checked to within
        // 0.2 % of the expected frequency.
        f.sampler.handlePitchWheel (1, c.wheel);
        f.sampler.noteOn (1, c.note, 1.0f);
        const auto out = f.render (22050);
        EXPECT_NEAR (frequencyOf (out, 0), c.hz, c.hz * 0.002) << "note " << c.note << " wheel " << c.wheel;
        EXPECT_NEAR (frequencyOf (out, 1), c.hz, c.hz * 0.002) << "note " << c.note << " wheel " << c.wheel;
    }
}

TEST (Sampler, VelocityIsALinearGainAndGainsScaleTheSides)
{
    SamplerFixture loud, soft;
    auto sound = loopedA440();
    sound->loopEnd = 0; // no random start heads: both renders read the same samples
    for (auto* f : { &loud, &soft })
        f->sampler.setSounds ({ sound });

    loud.sampler.noteOn (1, 69, 1.0f);
    soft.sampler.noteOn (1, 69, 0.5f);
    const auto a = loud.render (8820, 1.0f, 0.25f);
    const auto b = soft.render (8820, 1.0f, 0.25f);

    // Levels are compared from sample 2205 on, after the attack: velocity 0.5 against 1.0 halves
    // the RMS, and a right gain of 0.25 against a left gain of 1.0 gives a quarter of the level.
    EXPECT_NEAR (tailRms (b, 0, 2205) / tailRms (a, 0, 2205), 0.5, 1e-4);
    EXPECT_NEAR (tailRms (a, 1, 2205) / tailRms (a, 0, 2205), 0.25, 1e-4);
}

TEST (Sampler, OneChannelSoundFeedsBothSides)
{
    SamplerFixture f;
    auto sound = loopedA440();
    sound->loopEnd = 0;
    f.sampler.setSounds ({ sound });
    f.sampler.noteOn (1, 69, 1.0f);
    const auto out = f.render (4410);

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
    EXPECT_GT (tailRms (out, 0, 441), 0.1);
}

TEST (Sampler, NoteOnTakesTheLastAddedSoundThatAnswersTheChannel)
{
    SamplerFixture f;
    auto any = loopedA440 (0);
    auto third = loopedA440 (3);
    auto softOnly = loopedA440 (0);
    softOnly->lowVelocity = 1;
    softOnly->highVelocity = 40;
    f.sampler.setSounds ({ any, third, softOnly });

    struct Case
    {
        int channel;
        float velocity;
        const Sampler::Sound* expected;
    };
    // Velocity 1.0 is 127, which softOnly refuses: channel 1 then gets any, since third answers
    // only channel 3, and channel 3 gets third, the later of the two that apply. At velocity 0.2,
    // 25 of 127, softOnly applies and, as the last added, wins on any channel.
    const Case cases[] = {
        { 1, 1.0f, any.get() },
        { 3, 1.0f, third.get() },
        { 3, 0.2f, softOnly.get() }, // velocity 25 of 127
        { 2, 0.2f, softOnly.get() },
    };

    for (const auto& c : cases)
    {
        // Stopping every note without tail-off clears the previous case, so exactly one voice is
        // active afterwards and the test expects it to be voice 0.
        f.sampler.allNotesOff (false);
        f.sampler.noteOn (c.channel, 60, c.velocity);
        ASSERT_EQ (f.sampler.getNumActiveVoices(), 1);
        EXPECT_EQ (f.sampler.getVoice (0)->getSound(), c.expected) << "channel " << c.channel;
    }

    // A channel-3 sound alone answers only channel 3.
    SamplerFixture g;
    g.sampler.setSounds ({ third });
    g.sampler.noteOn (1, 60, 1.0f);
    g.sampler.noteOn (16, 60, 1.0f);
    // Notes on channels 1 and 16 find no sound, start no voice and leave the output silent.
    EXPECT_EQ (g.sampler.getNumActiveVoices(), 0);
    EXPECT_LT (tailRms (g.render (1024), 0, 0), 1e-9);
    g.sampler.noteOn (3, 60, 1.0f);
    EXPECT_EQ (g.sampler.getNumActiveVoices(), 1);
}

TEST (Sampler, EleventhNoteTakesTheOldestVoice)
{
    SamplerFixture f;
    f.sampler.setSounds ({ loopedA440() });

    // Ten notes fill all ten voices, with a short render after each so that their start times
    // differ.
    for (int n = 0; n < 10; ++n)
    {
        f.sampler.noteOn (1, 40 + n, 1.0f);
        f.render (64);
    }
    ASSERT_EQ (f.sampler.getNumActiveVoices(), 10);

    f.sampler.noteOn (1, 80, 1.0f);
    EXPECT_EQ (f.sampler.getNumActiveVoices(), 10);
    // Note 80 takes voice 0, which held note 40, the earliest started; the other nine voices keep
    // notes 41 to 49.
    EXPECT_EQ (f.sampler.getVoice (0)->getNote(), 80);
    for (int v = 1; v < 10; ++v)
        EXPECT_EQ (f.sampler.getVoice (v)->getNote(), 40 + v);
}

TEST (Sampler, ReleasedNoteFallsSilentWithinTheRelease)
{
    SamplerFixture f;
    f.sampler.setSounds ({ loopedA440() });
    f.sampler.noteOn (1, 69, 1.0f);
    f.render (4410);

    f.sampler.noteOff (1, 69, true);
    EXPECT_EQ (f.sampler.getNumActiveVoices(), 1); // still releasing
    // At 44.1 kHz the 0.1 s release lasts 4410 samples, so the first 441 samples are still
    // audible, and after 512 more the voice has been freed and its output is silent.
    const auto release = f.render (4410 + 512);    // the default release is 0.1 s
    EXPECT_GT (test::rms (release.getReadPointer (0), 441), 0.05);
    EXPECT_EQ (f.sampler.getNumActiveVoices(), 0);
    EXPECT_LT (test::rms (release.getReadPointer (0, 4410), 512), 1e-6);

    // Without release the voice is free at once.
    f.sampler.noteOn (1, 69, 1.0f);
    f.render (256);
    f.sampler.noteOff (1, 69, false);
    EXPECT_EQ (f.sampler.getNumActiveVoices(), 0);
}

TEST (Sampler, SoundWithoutLoopEndsItsVoice)
{
    SamplerFixture f;
    // 2000 samples with no loop, since loopEnd defaults to 0: after 1024 rendered samples the note
    // still plays, and after 3072 the end of the sound has passed and its voice is free.
    auto* shortSound = new test::FloatTestSound (test::sineSamples (2000, 440.0, rate));
    shortSound->rootKey = 69;
    f.sampler.setSounds ({ shortSound });
    f.sampler.noteOn (1, 69, 1.0f);
    f.render (1024);
    EXPECT_EQ (f.sampler.getNumActiveVoices(), 1);
    f.render (2048);
    EXPECT_EQ (f.sampler.getNumActiveVoices(), 0);
}

TEST (Sampler, SustainPedalHoldsReleasedKeysUntilLifted)
{
    SamplerFixture f;
    f.sampler.setSounds ({ loopedA440() });
    juce::MidiBuffer midi;
    // Note on at sample 0, pedal down (controller 64, value 127) at 10, note off at 20, all on
    // channel 2 within one block; the off arrives while the pedal is down, so the voice keeps
    // playing unreleased.
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 64, 127), 10);
    midi.addEvent (juce::MidiMessage::noteOff (2, 60), 20);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    f.sampler.renderNextBlock (block, midi, 256, 1.0f, 1.0f);
    EXPECT_TRUE (f.sampler.isSustained (2));
    EXPECT_EQ (f.sampler.getNumActiveVoices(), 1);
    EXPECT_FALSE (f.sampler.getVoice (0)->isReleased());

    // Lifting the pedal on channel 2 releases the note that it had held.
    f.sampler.handleSustainPedal (2, false);
    EXPECT_TRUE (f.sampler.getVoice (0)->isReleased());

    // A rate change stops everything and clears the pedals.
    f.sampler.handleSustainPedal (2, true);
    f.sampler.noteOn (2, 62, 1.0f);
    f.sampler.setCurrentPlaybackSampleRate (48000.0);
    EXPECT_EQ (f.sampler.getNumActiveVoices(), 0);
    EXPECT_FALSE (f.sampler.isSustained (2));
}

TEST (Sampler, MidiActsAtItsSamplePosition)
{
    SamplerFixture f;
    auto sound = loopedA440();
    sound->loopEnd = 0;
    f.sampler.setSounds ({ sound });
    juce::MidiBuffer midi;
    // The note starts at sample 100, so the first 100 samples of the block must stay at zero and
    // the 156 after them must sound.
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 100);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    f.sampler.renderNextBlock (block, midi, 256, 1.0f, 1.0f);

    EXPECT_EQ (block.getMagnitude (0, 0, 100), 0.0f);
    EXPECT_GT (block.getMagnitude (0, 100, 156), 0.0f);
}

TEST (Sampler, SteadyStateAllocatesNothing)
{
    SamplerFixture f;
    f.sampler.setSounds ({ loopedA440(), loopedA440 (2) });
    juce::AudioBuffer<float> block (2, 1500);
    const juce::MidiBuffer noMidi;
    f.sampler.noteOn (1, 60, 1.0f);
    f.sampler.renderNextBlock (block, noMidi, 1500, 1.0f, 1.0f);

    // Allocations are counted only from here on; the sounds, voices, buffers and the first render
    // all come before. The loop then mixes notes on channels 1 to 3 (channel 2 picks the channel-2
    // sound), wheel moves, full renders and releases with tail-off.
    test::AllocationCounter counter;
    for (int i = 0; i < 20; ++i)
    {
        f.sampler.noteOn (1 + i % 3, 40 + i, 0.8f);
        f.sampler.handlePitchWheel (1, 9000 + i);
        block.clear();
        f.sampler.renderNextBlock (block, noMidi, 1500, 0.7f, 0.7f);
        f.sampler.noteOff (1 + i % 3, 40 + i, true);
    }
    f.sampler.allNotesOff (true);
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace corvane
