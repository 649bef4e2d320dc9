/*
 * Tests the SFZ sampler module end to end by writing small instrument texts and audio files into a
 * temporary folder, loading them, and rendering blocks through `process`. The `render` helper
 * feeds MIDI only at the start of the first 256-sample block. The `frequencyOf`, `peakOf`, `cents`
 * and `decibels` helpers turn the output into pitch and level figures, and each test compares
 * these with values worked out from the region opcodes. Other tests call the synthesiser and its
 * voices directly to check voice counts, stealing, allocations and sample loading.
 */
#include "Instruments/Sfz/SFZSamplerSynth.h"
#include "Instruments/Sfz/SfzFixtures.h"
#include "Instruments/Sfz/Voice.h"
#include "Support/AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::test
{
namespace
{
// The output rate differs from the fixture's recording rate, so every test note is resampled.
constexpr double outputRate = 48000.0;
constexpr double fixtureRate = 22050.0;
constexpr float fixtureAmplitude = 0.5f;

/** A folder with a 3 s, 440 Hz sine recorded at 22050 Hz, and a module over an instrument text. */
struct SamplerFixture : SfzFolder
{
    SamplerFixture()
    {
        // Three seconds at 22050 Hz is 66150 frames, written as 32-bit samples.
        writeAudio ("sine.wav", sine (1, (int) (3 * fixtureRate), 440.0, fixtureRate, fixtureAmplitude), fixtureRate, 32);
    }

    std::unique_ptr<SFZSamplerSynth> load (const juce::String& regionText, double rate = outputRate)
    {
        // Each call rewrites inst.sfz, so one fixture can load a different instrument for every
        // case.
        auto module = std::make_unique<SFZSamplerSynth> (write ("inst.sfz", regionText), formats);
        module->prepare ((int) rate, 256);
        return module;
    }
};

/** Renders blocks of 256 samples with messages at the start of the first block. */
juce::AudioBuffer<float> render (SFZSamplerSynth& module, int samples, std::initializer_list<juce::MidiMessage> messages = {})
{
    // The output is cleared first, so any part not written by a block reads as silence.
    juce::AudioBuffer<float> out (2, samples);
    out.clear();
    VorlanFrame frame;
    juce::AudioBuffer<float> block (2, 256);
    bool first = true;
    for (int done = 0; done < samples; done += 256)
    {
        // The last block is shorter when the length is not a multiple of 256: 12000 samples give
        // 46 full blocks and a last one of 224.
        const int n = std::min (256, samples - done);
        // Passing true as the last argument keeps the existing allocation when the block shrinks,
        // and the block is reused as the module's output.
        block.setSize (2, n, false, false, true);
        frame.clearMidi();
        // Messages go only into the first block, and later blocks carry no MIDI, so a note keeps
        // sounding until a later call to render sends its note-off.
        if (first)
            for (const auto& m : messages)
                frame.addMidiEvent (m);
        first = false;
        module.process (block, frame);
        // Each block is copied out at its own offset before the next call overwrites it.
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, done, block, c, 0, n);
    }
    return out;
}

juce::MidiMessage on (int note, int velocity = 127, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

/** Frequency from the rising zero crossings of a channel's section, interpolated. */
double frequencyOf (const juce::AudioBuffer<float>& b, int channel, int from, int to, double rate)
{
    const float* x = b.getReadPointer (channel);
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // The crossing is placed by linear interpolation between the two samples: for -0.1
            // then 0.3, the fraction is 0.1 / 0.4 = 0.25, so t = (i - 1) + 0.25.
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (firstCrossing < 0.0)
                firstCrossing = t;
            lastCrossing = t;
            ++crossings;
        }
    // N crossings span N - 1 periods. At 48 kHz, 10 crossings 981.8 samples apart give 9 * 48000 /
    // 981.8 ≈ 440 Hz. Fewer than two crossings return 0.
    return crossings > 1 ? (crossings - 1) * rate / (lastCrossing - firstCrossing) : 0.0;
}

// A ratio of 2 gives 1200 cents and a ratio of 1 gives 0, so the tests allow one cent either way.
double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }

// This is the largest absolute sample in the range [from, to).
float peakOf (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    return b.getMagnitude (channel, from, to - from);
}

// A ratio of 0.5 gives about -6.02 dB.
double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

// The level of the fixture through the module at pan 0, before the velocity curve and the 1 dB cut.
const double fullLevel = SFZSamplerSynth::outputGain * fixtureAmplitude * std::sqrt (0.5);
} // namespace

// Each case measures from 2400 samples (50 ms at 48 kHz) to the end of half a second, which leaves
// the attack out.
TEST (SFZSamplerSynth, PlaysTheKeyCentreAtItsPitchAndTracksKeysTransposeAndWheel)
{
    SamplerFixture f;
    struct Case
    {
        const char* region;
        std::initializer_list<juce::MidiMessage> messages;
        double hz;
    };
    // Note 81 is 12 keys above the centre, so it plays 880 Hz. With tune=-50, note 70 is +100 - 50
    // = +50 cents. The pitch wheel at 16383 or 0 bends by +2 or -2 semitones.
    const Case cases[] = {
        { "<region> sample=sine.wav pitch_keycenter=69", { on (69) }, 440.0 },
        { "<region> sample=sine.wav pitch_keycenter=69", { on (81) }, 880.0 },
        { "<region> sample=sine.wav pitch_keycenter=69 transpose=12", { on (69) }, 880.0 },
        { "<region> sample=sine.wav pitch_keycenter=69 pitch_keytrack=0", { on (50) }, 440.0 },
        { "<region> sample=sine.wav pitch_keycenter=69 tune=-50", { on (70) }, 440.0 * std::pow (2.0, 0.5 / 12.0) },
        { "<region> sample=sine.wav pitch_keycenter=69", { juce::MidiMessage::pitchWheel (1, 16383), on (69) }, 440.0 * std::pow (2.0, 2.0 / 12.0) },
        { "<region> sample=sine.wav pitch_keycenter=69", { juce::MidiMessage::pitchWheel (1, 0), on (69) }, 440.0 * std::pow (2.0, -2.0 / 12.0) },
    };
    for (const auto& c : cases)
    {
        // Every case gets a fresh module, so no voice from an earlier case can sound.
        auto module = f.load (c.region);
        const auto out = render (*module, 24000, c.messages);
        SCOPED_TRACE (c.region);
        EXPECT_NEAR (cents (frequencyOf (out, 0, 2400, 24000, outputRate), c.hz), 0.0, 1.0);
    }
}

TEST (SFZSamplerSynth, PlaysTheNotesOfTheFrame)
{
    SamplerFixture f;
    auto module = f.load ("<region> sample=sine.wav pitch_keycenter=69");
    // These frames carry notes and not MIDI events: the note is added to the frame and the frame
    // is aged before each block.
    VorlanFrame frame;
    juce::AudioBuffer<float> block (2, 256);
    frame.addMidiMessage (on (69)); // a new note of the frame
    float peak = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        frame.ageNotes();
        module->process (block, frame);
        // Only the last block's peak is kept, so this is the level after about 107 ms of the held
        // note.
        peak = block.getMagnitude (0, 0, 256);
    }
    EXPECT_GT (peak, 0.5f);
    // Clearing the frame's notes is what the module treats as the note-off.
    frame.clearNotes();
    for (int b = 0; b < 20; ++b)
        module->process (block, frame); // the note-off releases over 10 ms
    EXPECT_EQ (block.getMagnitude (0, 0, 256), 0.0f);
}

TEST (SFZSamplerSynth, VelocityCurveVolumeAndPanSetTheLevel)
{
    SamplerFixture f;
    struct Case
    {
        const char* region;
        int velocity;
        double leftDb, rightDb; // against the fixture at full level, pan 0
    };
    const double minus = -1.0;
    // The velocity curve squares the velocity ratio: (64/127)² ≈ 0.254, which is about -11.9 dB,
    // and the 1 dB cut brings it to about -12.9 dB.
    const double half = 20.0 * std::log10 (64.0 * 64.0 / (127.0 * 127.0)) - 1.0;
    // A value below -500 marks a channel that must be exactly silent. A hard pan takes the left
    // channel to zero and raises the right by √2 (+3.01 dB) over the pan-0 gain of √0.5. A pan of
    // 250 is expected to act like 100.
    const Case cases[] = {
        { "<region> sample=sine.wav pitch_keycenter=69", 127, minus, minus },
        { "<region> sample=sine.wav pitch_keycenter=69", 64, half, half },
        { "<region> sample=sine.wav pitch_keycenter=69 amp_veltrack=0", 64, minus, minus },
        { "<region> sample=sine.wav pitch_keycenter=69 volume=-6", 127, -7.0, -7.0 },
        { "<region> sample=sine.wav pitch_keycenter=69 pan=100", 127, -1000.0, minus + decibels (std::sqrt (2.0)) },
        { "<region> sample=sine.wav pitch_keycenter=69 pan=250", 127, -1000.0, minus + decibels (std::sqrt (2.0)) },
    };
    for (const auto& c : cases)
    {
        auto module = f.load (c.region);
        const auto out = render (*module, 12000, { on (69, c.velocity) });
        SCOPED_TRACE (c.region + juce::String (" velocity ") + juce::String (c.velocity));
        const double expected[] = { c.leftDb, c.rightDb };
        for (int ch = 0; ch < 2; ++ch)
        {
            const double peak = peakOf (out, ch, 2400, 12000);
            // Silent channels are compared exactly, because a peak of 0 has no level in decibels.
            if (expected[ch] < -500.0)
                EXPECT_EQ (peak, 0.0);
            else
                EXPECT_NEAR (decibels (peak / fullLevel), expected[ch], 0.05);
        }
    }

    // A velocity below 1/127 is silent.
    // (MIDI bytes cannot carry it: the synthesiser is called directly.)
    auto module = f.load ("<region> sample=sine.wav");
    // 0.004 is below 1/127 ≈ 0.0079, the smallest velocity a MIDI byte can carry.
    module->getSynth().noteOn (1, 60, 0.004f);
    EXPECT_EQ (render (*module, 4096).getMagnitude (0, 4096), 0.0f);
    // The note still takes a voice while it stays silent. Whichever end of the voice list the
    // synthesiser picks, one of these two is active.
    EXPECT_TRUE (module->getSynth().getVoice (SFZSamplerSynth::numVoices - 1)->isVoiceActive()
                 || module->getSynth().getVoice (0)->isVoiceActive());
}

TEST (SFZSamplerSynth, EnvelopeAttackRisesFromItsStartAndReleaseFallsAbout80Db)
{
    SamplerFixture f;
    {
        // A constant sample shows the envelope itself.
        juce::AudioBuffer<float> dc (1, 44100);
        for (int i = 0; i < dc.getNumSamples(); ++i)
            dc.setSample (0, i, 0.25f);
        f.writeAudio ("dc.wav", dc, 44100.0, 32);
        // At 44.1 kHz the 0.1 s attack is 4410 samples, and ampeg_start=50 starts the envelope at
        // half level.
        auto module = f.load ("<region> sample=dc.wav ampeg_attack=0.1 ampeg_start=50 ampeg_hold=0.05", 44100.0);
        const auto out = render (*module, 8192, { on (60) });
        // This is the output of the constant 0.25 at full envelope: output gain, pan-0 gain and
        // the 1 dB cut.
        const double unit = SFZSamplerSynth::outputGain * 0.25 * std::sqrt (0.5) * std::pow (10.0, -1.0 / 20.0);
        EXPECT_NEAR (out.getSample (0, 0) / unit, 0.5, 1e-4);
        // Each sample of the attack adds 1/4410, the slope of a rise from zero over the whole
        // attack, even though the rise starts at 0.5.
        EXPECT_NEAR ((out.getSample (0, 1000) - out.getSample (0, 999)) / unit, 1.0 / 4410.0, 1e-5);
        // With that slope, the envelope reaches 1 halfway through the attack at sample 2205 and
        // keeps climbing until the attack ends.
        EXPECT_NEAR (out.getSample (0, 4409) / unit, 0.5 + 4409.0 / 4410.0, 1e-3); // rises past 1 ...
        EXPECT_NEAR (out.getSample (0, 4411) / unit, 1.0, 1e-4);                  // ... and jumps to 1 at the hold
    }
    {
        // At 48 kHz, the 0.5 s release lasts 24000 samples.
        auto module = f.load ("<region> sample=sine.wav pitch_keycenter=69 ampeg_release=0.5");
        auto playing = render (*module, 4800, { on (69) });
        const double before = peakOf (playing, 0, 2400, 4800);
        // This render continues the same voice, because the module keeps its state between calls.
        const auto released = render (*module, 26000, { off (69) });
        EXPECT_GT (peakOf (released, 0, 0, 480), before * 0.5);
        // The window runs from 22000 to 23000 samples, near the end of the release, where the
        // level must be more than 60 dB below the held note.
        const double late = peakOf (released, 0, 23000 - 1000, 23000); // 0.46..0.48 s into the release
        EXPECT_LT (decibels (late / before), -60.0);
        // At sample 24000 the release segment is over, so everything after 24100 must be exact
        // silence.
        EXPECT_EQ (peakOf (released, 0, 24100, 26000), 0.0f); // the voice ended with the segment
    }
    {
        // An attack shorter than one sample gives only finite samples.
        auto module = f.load ("<region> sample=sine.wav ampeg_attack=0.000001 ampeg_decay=1e-9 ampeg_release=1e-9");
        // At 48 kHz, 1e-6 s is 0.048 of a sample, so the per-sample step is large. The note-on and
        // note-off arrive in the same block.
        const auto out = render (*module, 2048, { on (60), off (60) });
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << i;
    }
}

TEST (SFZSamplerSynth, OneShotRestrikeGroupsAndReleaseTrigger)
{
    SamplerFixture f;
    {
        // In one_shot mode the note-off is ignored, and end=22049 limits playback to the first
        // 22050 frames of the file.
        auto module = f.load ("<region> sample=sine.wav loop_mode=one_shot end=22049");
        render (*module, 512, { on (69) });
        // The window from 20000 to 21000 samples lies far past any 10 ms release, so sound there
        // means the voice ignored the note-off.
        const auto afterOff = render (*module, 24000, { off (69) });
        EXPECT_GT (peakOf (afterOff, 0, 20000, 21000), 0.1f); // still playing to its end
    }
    {
        // A re-struck note fades the first over the fast release: two voices briefly, then one.
        auto module = f.load ("<region> sample=sine.wav pitch_keycenter=69");
        render (*module, 512, { on (69) });
        // 2048 samples at 48 kHz is about 43 ms, long enough for the fast release of the first
        // voice to finish.
        const auto again = render (*module, 2048, { on (69) });
        int active = 0;
        for (int i = 0; i < module->getSynth().getNumVoices(); ++i)
            active += module->getSynth().getVoice (i)->isVoiceActive() ? 1 : 0;
        EXPECT_EQ (active, 1);
        EXPECT_GT (peakOf (again, 0, 1024, 2048), 0.1f);
    }
    {
        // group/off_by: the new note's region silences the other within the fast release.
        auto module = f.load ("<region> sample=sine.wav key=60 group=1 off_by=1\n"
                              "<region> sample=sine.wav key=62 group=1 off_by=1\n", 44100.0);
        render (*module, 512, { on (60) });
        render (*module, 512, { on (62) }); // 440 samples at 44.1 kHz end the first voice
        int playing60 = 0, playing62 = 0;
        // Active voices are counted by note: a voice still on 60 would mean off_by did not silence
        // it.
        for (int i = 0; i < module->getSynth().getNumVoices(); ++i)
            if (module->getSynth().getVoice (i)->isVoiceActive())
                (module->getSynth().getVoice (i)->getCurrentlyPlayingNote() == 60 ? playing60 : playing62)++;
        EXPECT_EQ (playing60, 0);
        EXPECT_EQ (playing62, 1);
    }
    {
        // The release trigger plays at note-off with the velocity of the last note-on, with no attack region.
        auto module = f.load ("<region> sample=sine.wav pitch_keycenter=69 trigger=release");
        EXPECT_EQ (render (*module, 2048, { on (69, 100) }).getMagnitude (0, 2048), 0.0f);
        const auto out = render (*module, 4096, { off (69) });
        // (100/127)² ≈ 0.62, which is about -4.15 dB, and the 1 dB cut makes it about -5.15 dB.
        const double expectedDb = 20.0 * std::log10 (100.0 * 100.0 / (127.0 * 127.0)) - 1.0;
        EXPECT_NEAR (decibels (peakOf (out, 0, 1024, 4096) / fullLevel), expectedDb, 0.1);
        // The note-on velocity is remembered per key, and the release region uses it.
        EXPECT_EQ (module->getSynth().getNoteVelocity (69), 100);
    }
}

TEST (SFZSamplerSynth, LoopsAndOffsetsFollowTheRegionAndTheFile)
{
    SamplerFixture f;
    // 1000 samples of a constant with a file loop over 100..900.
    juce::AudioBuffer<float> dc (1, 1000);
    for (int i = 0; i < 1000; ++i)
        dc.setSample (0, i, 0.25f);
    // The file is written at the output rate, so note 60 on a region centred on 60 plays it at the
    // original speed, 1000 samples in all.
    f.writeAudio ("looped.wav", dc, 48000.0, 16, 100, 900);
    f.writeAudio ("plain.wav", dc, 48000.0, 16);

    struct Case
    {
        const char* region;
        bool soundsAfterTheEnd;
    };
    // The window from 2048 to 4096 lies past the one-shot length, so only a loop can sound there.
    // An empty loop (start = end) falls back to the file's loop where one exists, and a range
    // outside the sample counts as no loop.
    const Case cases[] = {
        { "<region> sample=looped.wav pitch_keycenter=60", true },                       // sample_loop uses the file's loop
        { "<region> sample=plain.wav pitch_keycenter=60", false },                       // none: plays once
        { "<region> sample=looped.wav loop_mode=no_loop", false },
        { "<region> sample=looped.wav loop_mode=loop_continuous loop_start=100 loop_end=100", true }, // file loop
        { "<region> sample=plain.wav loop_mode=loop_continuous loop_start=100 loop_end=100", false },
        { "<region> sample=plain.wav loop_mode=loop_continuous loop_start=10 loop_end=20", true },
        { "<region> sample=plain.wav loop_mode=loop_continuous loop_start=-50 loop_end=99999999", false },
        { "<region> sample=plain.wav offset=1000", false },                               // starts at the end: silent
        { "<region> sample=plain.wav offset=99999999999", false },
    };
    for (const auto& c : cases)
    {
        auto module = f.load (c.region);
        const auto out = render (*module, 4096, { on (60) });
        SCOPED_TRACE (c.region);
        // The level of 0.1 separates a sounding loop from a sample that has ended.
        EXPECT_EQ (peakOf (out, 0, 2048, 4096) > 0.1f, c.soundsAfterTheEnd);
    }
    // An offset at the end must give no sound at all, even at the very start of the note.
    auto silent = f.load ("<region> sample=plain.wav offset=1000");
    EXPECT_EQ (render (*silent, 512, { on (60) }).getMagnitude (0, 512), 0.0f);
}

TEST (SFZSamplerSynth, LoadsWavAndOggAndReportsSamplesItCannotLoad)
{
    SfzFolder f;
    // These files cover 16-bit mono, 24-bit stereo at a different rate, 32-bit float with a file
    // loop over 10..500, Ogg Vorbis and a file that is not audio.
    f.writeAudio ("mono16.wav", SfzFolder::sine (1, 1000, 440, 44100), 44100, 16);
    f.writeAudio ("stereo24.wav", SfzFolder::sine (2, 1000, 440, 48000), 48000, 24);
    f.writeAudio ("float.wav", SfzFolder::sine (1, 1000, 440, 44100), 44100, 32, 10, 500);
    f.writeAudio ("sound.ogg", SfzFolder::sine (2, 4000, 440, 44100), 44100);
    f.write ("unreadable.wav", "not audio");

    // Headers that ask for a billion frames, or nine channels, in a file of a few bytes.
    auto header = [] (int channels, juce::uint32 dataBytes) {
        // The lambda builds a 16-bit PCM RIFF header of 44 bytes with four zero bytes after it.
        // Its data size and channel count can be made to disagree with the file's real length.
        juce::MemoryOutputStream s;
        s.write ("RIFF", 4);
        s.writeInt (36 + (int) dataBytes);
        s.write ("WAVEfmt ", 8);
        s.writeInt (16);
        s.writeShort (1);
        s.writeShort ((short) channels);
        s.writeInt (44100);
        s.writeInt (44100 * 2 * channels);
        s.writeShort ((short) (2 * channels));
        s.writeShort (16);
        s.write ("data", 4);
        s.writeInt ((int) dataBytes);
        s.writeInt (0);
        return s.getMemoryBlock();
    };
    // Only 48 bytes are written, while the header claims 2,000,000,000 bytes of data. In nine.wav,
    // 9 channels declare 36 bytes of data that the file does not hold.
    f.folder.getChildFile ("huge.wav").replaceWithData (header (1, 2000000000u).getData(), 48);
    f.folder.getChildFile ("nine.wav").replaceWithData (header (9, 36).getData(), 48);

    const auto sfz = f.write ("inst.sfz",
                              "<region> sample=mono16.wav key=60\n<region> sample=stereo24.wav key=61\n"
                              "<region> sample=float.wav key=62\n<region> sample=sound.ogg key=63\n"
                              "<region> sample=mono16.wav key=64\n<region> sample=missing.wav key=65\n"
                              "<region> sample=unreadable.wav key=66\n<region> sample=huge.wav key=67\n"
                              "<region> sample=nine.wav key=68\n");
    SFZSamplerSynth module (sfz, f.formats);
    const auto* sound = module.getSound();
    ASSERT_NE (sound, nullptr);
    // Nine regions name eight distinct files: mono16.wav is used twice. Samples that failed to
    // load are still counted.
    EXPECT_EQ (sound->getNumSamples(), 8);
    // Regions naming the same file share one sample object.
    EXPECT_EQ (sound->regionAt (0)->sample, sound->regionAt (4)->sample);

    const auto* mono = sound->regionAt (0)->sample;
    ASSERT_NE (mono->getBuffer(), nullptr);
    EXPECT_EQ (mono->getLength(), 1000);
    // The buffer holds four frames past the length, and the last of them is zero.
    EXPECT_EQ (mono->getBuffer()->getNumSamples(), 1004);
    EXPECT_EQ (mono->getBuffer()->getSample (0, 1003), 0.0f);
    EXPECT_EQ (sound->regionAt (1)->sample->getBuffer()->getNumChannels(), 2);
    EXPECT_EQ (sound->regionAt (1)->sample->getSampleRate(), 48000.0);
    EXPECT_EQ (sound->regionAt (2)->sample->getLoopStart(), 10);
    EXPECT_EQ (sound->regionAt (2)->sample->getLoopEnd(), 500);
    // A file without a loop reports a loop end of 0.
    EXPECT_EQ (sound->regionAt (0)->sample->getLoopEnd(), 0);
    ASSERT_NE (sound->regionAt (3)->sample->getBuffer(), nullptr);
    // The Ogg length is checked only as a lower bound, since decoding may add frames.
    EXPECT_GE (sound->regionAt (3)->sample->getLength(), 4000);

    juce::StringArray errors (sound->getErrors());
    // The errors are sorted so the comparison does not depend on load order. Passing false means
    // the sort does not ignore case.
    errors.sort (false);
    EXPECT_EQ (errors, juce::StringArray ({ "Couldn't load sample \"huge.wav\"", "Couldn't load sample \"missing.wav\"",
                                            "Couldn't load sample \"nine.wav\"", "Couldn't load sample \"unreadable.wav\"" }));

    // The regions whose samples failed stay silent; the others play.
    module.prepare (48000, 256);
    // Keys 65 to 68 map to the four samples that failed to load.
    for (int note : { 65, 66, 67, 68 })
        EXPECT_EQ (render (module, 512, { on (note) }).getMagnitude (0, 512), 0.0f) << note;
    EXPECT_GT (render (module, 512, { on (61) }).getMagnitude (0, 512), 0.1f);
}

TEST (SFZSamplerSynth, DescribesItselfAndHasNoProgramsParametersOrState)
{
    // A module built from a path alone loads no sound; it only describes itself.
    SFZSamplerSynth catalogue ("/banks/Bass Guitar.sfz");
    EXPECT_EQ (catalogue.getName(), "Bass Guitar");
    EXPECT_EQ (catalogue.getDescriptiveName(), "SFZ Sampler");
    EXPECT_EQ (catalogue.getEditorKind(), EditorKind::samplerEditor);
    EXPECT_EQ (catalogue.getProgramName (0), "No programs");
    EXPECT_EQ (catalogue.getProgramName (5), "No programs");
    EXPECT_EQ (catalogue.getNumParameters(), 0);
    EXPECT_EQ (catalogue.getSound(), nullptr);
    // nameForPath keeps the file extension, while getName gives the name without it.
    EXPECT_EQ (SFZSamplerSynth::nameForPath ("https://example.invalid/banks/Upright.sfz"), "Upright.sfz");

    juce::PluginDescription d;
    catalogue.fillInPluginDescription (d);
    EXPECT_EQ (d.pluginFormatName, "SFZ");
    EXPECT_EQ (d.fileOrIdentifier, "/banks/Bass Guitar.sfz");
    EXPECT_EQ (d.category, "Synths");
    EXPECT_TRUE (d.isInstrument);

    SamplerFixture f;
    auto module = f.load ("<region> sample=sine.wav pitch_keycenter=69");
    const auto before = render (*module, 1024, { on (69) });
    juce::MemoryBlock state;
    module->getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);
    const char junk[37] = {};
    // Junk state and null state are both accepted, and the note that is already playing keeps
    // sounding.
    module->setStateInformation (junk, sizeof (junk));
    module->setStateInformation (nullptr, 0);
    EXPECT_GT (render (*module, 1024).getMagnitude (0, 1024), 0.1f);
}

TEST (SFZSamplerSynth, HundredAndTwentyNineNotesLeaveOneHundredAndTwentyEightVoicesWithoutAllocating)
{
    SamplerFixture f;
    auto module = f.load ("<region> sample=sine.wav lokey=0 hikey=127 pitch_keycenter=69");
    render (*module, 512); // warm up outside the counted section

    VorlanFrame frame;
    juce::AudioBuffer<float> block (2, 256);
    {
        AllocationCounter counter;
        // Nine rounds of 16 note-ons give 144: keys 0 to 127 on channel 1, then keys 0 to 15 again
        // on channel 2, more than the number of voices, so voices must be stolen.
        for (int round = 0; round < 9; ++round)
        {
            frame.clearMidi();
            for (int k = 0; k < 16; ++k)
            {
                const int note = (round * 16 + k) % 128;
                frame.addMidiEvent (juce::MidiMessage::noteOn (1 + (round * 16 + k) / 128, note, (juce::uint8) 100));
            }
            module->process (block, frame);
        }
        frame.clearMidi();
        frame.addMidiEvent (juce::MidiMessage::pitchWheel (1, 12000));
        module->process (block, frame);
        // The counter covers every note-on, the steals and the pitch-wheel retune, and none of
        // them may allocate.
        EXPECT_EQ (counter.allocations(), 0u);
    }
    int active = 0;
    for (int i = 0; i < module->getSynth().getNumVoices(); ++i)
        active += module->getSynth().getVoice (i)->isVoiceActive() ? 1 : 0;
    EXPECT_EQ (module->getSynth().getNumVoices(), SFZSamplerSynth::numVoices);
    // After stealing, every voice is still in use.
    EXPECT_EQ (active, SFZSamplerSynth::numVoices);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
}

TEST (SFZSamplerSynth, KeysFarOutsideMidiCannotMakeAVoiceReadOutsideItsSample)
{
    SamplerFixture f;
    // The key centres, keytrack and bend values are extreme, far outside the MIDI range, so the
    // pitch ratio is extreme too.
    for (const char* region : { "<region> sample=sine.wav pitch_keycenter=20000 pitch_keytrack=100000",
                                "<region> sample=sine.wav pitch_keycenter=-20000",
                                "<region> sample=sine.wav pitch_keycenter=60 pitch_keytrack=2147483647 bend_up=2147483647" })
    {
        auto module = f.load (region);
        const auto out = render (*module, 2048, { on (60), juce::MidiMessage::pitchWheel (1, 16383) });
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << region;
    }
}
} // namespace corvane::test

namespace corvane::test
{
TEST (SFZSamplerSynth, AStolenVoicePlaysTheRegionAssignedToIt)
{
    SamplerFixture f;
    f.writeAudio ("other.wav", SfzFolder::sine (1, 48000, 220.0, 48000.0), 48000.0);
    auto module = f.load ("<region> sample=sine.wav\n<region> sample=other.wav\n");
    auto& synth = module->getSynth();
    // Every note layers both regions, so numVoices / 2 notes fill all the voices.
    for (int note = 0; note < SFZSamplerSynth::numVoices / 2; ++note)
        synth.noteOn (1, note, 1.0f); // two layered regions each: every voice busy
    synth.noteOn (1, 100, 1.0f);

    // For each voice on note 100, this records 0 or 1 according to which region's pointer it
    // holds.
    std::vector<int> regionsOfTheNewNote;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<sfzero::Voice*> (synth.getVoice (i)); voice->getCurrentlyPlayingNote() == 100)
            regionsOfTheNewNote.push_back (voice->getRegion() == module->getSound()->regionAt (0) ? 0 : 1);
    // The framework steals the voice already playing the note for the second
    // layer: that voice must end up with the second region, not a looked-up first one.
    EXPECT_EQ (regionsOfTheNewNote, (std::vector<int> { 1 }));
}
} // namespace corvane::test
