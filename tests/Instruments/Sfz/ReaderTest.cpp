/*
 * Checks the SFZ reader. parse feeds text, without a trailing terminator, to a Reader that fills a
 * Sound, and the tests then read the Sound's regions, errors and warnings. The cases cover tag and
 * opcode errors with their line numbers, note names, group defaults, integer saturation,
 * sample-path resolution, missing files, and fuzzed or cut-off input.
 */
#include "Instruments/Sfz/Reader.h"
#include "Instruments/Sfz/Sound.h"
#include "Instruments/Sfz/SfzFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::sfzero
{
namespace
{
struct Parsed
{
    Sound::Ptr sound;
    // Region i of the parsed sound, dereferenced without a check, so callers first assert the
    // region count.
    const Region& region (int i) const { return *sound->regionAt (i); }
};

Parsed parse (const std::string& text, const juce::File& sfzFile = juce::File ("/tmp/sfz-reader/test.sfz"))
{
    // The Sound is created with the given file, which sample paths are resolved against.
    Parsed p { new Sound (sfzFile) };
    Reader reader (*p.sound);
    // A copy without a terminator, so that a read past the end shows under the address sanitizer.
    std::vector<char> bytes (text.begin(), text.end());
    reader.parseText (bytes.data(), bytes.size());
    return p;
}

struct ReaderCase
{
    const char* text;
    int regions;
    // Expected error and warning texts, in the order the reader reports them.
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

TEST (SfzReader, ReadsTheSubsetAndReportsEverythingElseWithItsLine)
{
    const std::vector<ReaderCase> cases = {
        { "<region> sample=a.wav", 1, {}, {} },
        { "lokey=1\n<region> sample=a.wav", 1, { "Setting a parameter outside a region or group (line 1)." }, {} },
        { "<reg> <region> sample=a.wav\n<> <global>\n<region>\n", 2, { "Illegal tag (line 1).", "Illegal tag (line 2).", "Illegal tag (line 2)." }, {} },
        { "<region> sample=a.wav\r\n<region\r\n<region>", 1, { "Unterminated tag (line 2)." }, {} },
        { "<region> lokey=1 <region>", 1, { "Unterminated tag (line 1)." }, {} },
        { "<region> sample=a.wav\r\rlokey", 1, { "Malformed parameter (line 3)." }, {} },
        { "<region> lokey=", 1, { "Malformed parameter (line 1)." }, {} },
        { "<region> sample=", 1, { "Malformed parameter (line 1)." }, {} },
        { "<region> sample= \n", 1, { "Empty sample path (line 1)." }, {} },
        { "sample=a.wav", 0, { "Adding sample outside a group or region (line 1)." }, {} },
        { "<region> default_path=x/", 1, { "\"default_path\" outside of <control> tag (line 1)." }, {} },
        { "<control> foo=1 sample=x\n<region> sample=a.wav", 1, {}, { "unsupported opcode: foo (in <control>)", "unsupported opcode: sample (in <control>)" } },
        { "<region> loop_mode=loop_sustain\n<region> loop_mode=loop_sustain cutoff=1 cutoff=2", 2, {}, { "unsupported opcode: loop_mode=loop_sustain", "unsupported opcode: cutoff" } },
        { "// comment <region>\n/ one slash is enough\n<region> sample=a.wav // trailing", 1, {}, {} },
        { "<region> sample=a=b.wav lokey=1", 1, { "Empty sample path (line 1)." }, { "unsupported opcode: a" } },
        { "<region> lokey=12", 1, {}, {} },
        { "\r\n\r\n\n<region> bogus", 1, { "Malformed parameter (line 4)." }, {} },
    };

    for (const auto& c : cases)
    {
        const auto p = parse (c.text);
        SCOPED_TRACE (c.text);
        EXPECT_EQ (p.sound->getNumRegions(), c.regions);
        std::vector<std::string> errors, warnings;
        for (auto& e : p.sound->getErrors())
            errors.push_back (e.toStdString());
        for (auto& w : p.sound->getWarnings())
            warnings.push_back (w.toStdString());
        EXPECT_EQ (errors, c.errors);
        EXPECT_EQ (warnings, c.warnings);
    }
}

TEST (SfzReader, KeysAcceptNumbersAndNoteNames)
{
    // Note names take an optional sharp or flat and an octave with c4 at 60, so c-1 is 0 and G9 is
    // 127; plain numbers pass through unchanged.
    const std::vector<std::pair<const char*, int>> keys = {
        { "c#4", 61 }, { "d4", 62 }, { "C4", 60 }, { "a3", 57 }, { "bb3", 58 }, { "c-1", 0 }, { "60", 60 }, { "G9", 127 },
    };
    for (const auto& [text, note] : keys)
    {
        const auto p = parse (std::string ("<region> lokey=") + text);
        EXPECT_EQ (p.region (0).lokey, note) << text;
    }
    // key sets lokey, hikey and pitch_keycenter together.
    const auto k = parse ("<region> key=60");
    EXPECT_EQ (k.region (0).lokey, 60);
    EXPECT_EQ (k.region (0).hikey, 60);
    EXPECT_EQ (k.region (0).pitch_keycenter, 60);
}

TEST (SfzReader, FillsRegionsFromGroupDefaultsAndOpcodes)
{
    // The first group's volume, lovel and trigger carry into its regions; the second, empty group
    // starts again from the defaults.
    const auto p = parse ("<group> volume=-6 lovel=10 trigger=release\n"
                          "<region> sample=a.wav hivel=100 group=2 off_by=3 offset=5 end=900 loop_mode=one_shot\n"
                          "<region> sample=b.wav trigger=legato end=-1 end=100 pan=-50.5 amp_veltrack=0 tune=-20 transpose=12\n"
                          "<group>\n"
                          "<region> ampeg_attack=0.1 ampeg_start=50 ampeg_vel2release=2 ampeg_sustain=40 loop_start=10 loop_end=20 "
                          "pitch_keytrack=0 bend_up=100 bend_down=-300 trigger=first\n");
    ASSERT_EQ (p.sound->getNumRegions(), 3);
    const auto& a = p.region (0);
    EXPECT_FLOAT_EQ (a.volume, -6.0f);
    EXPECT_EQ (a.lovel, 10);
    EXPECT_EQ (a.hivel, 100);
    EXPECT_EQ (a.trigger, Region::release);
    EXPECT_EQ (a.group, 2);
    EXPECT_EQ (a.off_by, 3);
    EXPECT_EQ (a.offset, 5);
    EXPECT_EQ (a.end, 900);
    EXPECT_EQ (a.loop_mode, Region::oneShot);

    const auto& b = p.region (1);
    EXPECT_EQ (b.trigger, Region::legato);
    EXPECT_TRUE (b.negativeEnd); // stays silent for good, whatever end follows
    EXPECT_EQ (b.end, 100);
    EXPECT_FLOAT_EQ (b.pan, -50.5f);
    EXPECT_FLOAT_EQ (b.amp_veltrack, 0.0f);
    EXPECT_EQ (b.tune, -20);
    EXPECT_EQ (b.transpose, 12);
    // Different files give different sample objects.
    EXPECT_NE (a.sample, b.sample);

    const auto& c = p.region (2);
    EXPECT_EQ (c.sample, nullptr);
    EXPECT_FLOAT_EQ (c.volume, 0.0f); // a new group starts from the defaults
    EXPECT_EQ (c.lovel, 0);
    EXPECT_FLOAT_EQ (c.ampeg.attack, 0.1f);
    EXPECT_FLOAT_EQ (c.ampeg.start, 50.0f);
    EXPECT_FLOAT_EQ (c.ampeg.sustain, 40.0f);
    EXPECT_FLOAT_EQ (c.ampegVelocity.release, 2.0f);
    EXPECT_EQ (c.loop_start, 10);
    EXPECT_EQ (c.loop_end, 20);
    EXPECT_EQ (c.pitch_keytrack, 0);
    EXPECT_EQ (c.bend_up, 100);
    EXPECT_EQ (c.bend_down, -300);
    EXPECT_EQ (c.trigger, Region::first);
}

TEST (SfzReader, IntegersReadAsTheCLibraryDoesButSaturate)
{
    // The leading number is taken as the C library takes it, so 12abc reads as 12 and x as 0, and
    // values out of range saturate at the field's limits.
    const auto p = parse ("<region> lokey=12abc hivel=+7 transpose=-3x tune=x offset=99999999999999999999999 "
                          "loop_start=-99999999999999999999999 pitch_keytrack=99999999999 group=4294967297\n"
                          "<region> hikey=9"); // a text that ends in a digit
    ASSERT_EQ (p.sound->getNumRegions(), 2);
    const auto& r = p.region (0);
    EXPECT_EQ (r.lokey, 12);
    EXPECT_EQ (r.hivel, 7);
    EXPECT_EQ (r.transpose, -3);
    EXPECT_EQ (r.tune, 0);
    EXPECT_EQ (r.offset, std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (r.loop_start, std::numeric_limits<juce::int64>::min());
    EXPECT_EQ (r.pitch_keytrack, std::numeric_limits<int>::max());
    // 4294967297 is 2^32 + 1, so keeping only the low 32 bits leaves 1.
    EXPECT_EQ (r.group, 1); // a 64-bit value stored in 32 bits
    EXPECT_EQ (p.region (1).hikey, 9);
}

TEST (SfzReader, PathsKeepTheirBlanksOnlyAtTheEndOfTheLine)
{
    // A path that runs to the end of the line keeps its inner blank and loses the trailing ones.
    const auto whole = parse ("<region> sample=piano C4.wav  \n");
    ASSERT_NE (whole.region (0).sample, nullptr);
    EXPECT_EQ (whole.region (0).sample->getDisplayName(), "piano C4.wav");

    // When another opcode follows, the path stops at the first blank, and the leftover C4.wav is a
    // malformed parameter; lokey is still read.
    const auto cut = parse ("<region> sample=piano C4.wav lokey=60\n");
    ASSERT_NE (cut.region (0).sample, nullptr);
    EXPECT_EQ (cut.region (0).sample->getDisplayName(), "piano");
    EXPECT_EQ (cut.sound->getErrors(), juce::StringArray ("Malformed parameter (line 1)."));
    EXPECT_EQ (cut.region (0).lokey, 60);
}

TEST (SfzReader, SamplePathsResolveAgainstTheFileAndTheDefaultPath)
{
    const juce::File sfz ("/tmp/sfz-reader/inst/test.sfz");
    // default_path is relative to the .sfz file's folder, and backslashes act as separators. An
    // empty <control> clears the default path, so ../c.wav resolves from the file's own folder.
    const auto p = parse ("<control> default_path=Samples/ <region> sample=a.wav\n"
                          "<region> sample=a.wav\n"
                          "<control> default_path=..\\shared\\ <region> sample=sub\\b.wav\n"
                          "<control>\n<region> sample=../c.wav\n",
                          sfz);
    ASSERT_EQ (p.sound->getNumRegions(), 4);
    EXPECT_EQ (p.region (0).sample->getFile(), juce::File ("/tmp/sfz-reader/inst/Samples/a.wav"));
    EXPECT_EQ (p.region (0).sample, p.region (1).sample); // one file, one sample
    EXPECT_EQ (p.region (2).sample->getFile(), juce::File ("/tmp/sfz-reader/shared/sub/b.wav"));
    EXPECT_EQ (p.region (3).sample->getFile(), juce::File ("/tmp/sfz-reader/c.wav"));
    // Four regions but three distinct files.
    EXPECT_EQ (p.sound->getNumSamples(), 3);
}

TEST (SfzReader, MissingFileGivesOneErrorAndNoRegions)
{
    Sound::Ptr sound = new Sound (juce::File ("/nonexistent/none.sfz"));
    sound->readDefinition();
    EXPECT_EQ (sound->getNumRegions(), 0);
    EXPECT_EQ (sound->getErrors(), juce::StringArray ("Couldn't read \"/nonexistent/none.sfz\""));

    // A directory in place of the file also gives exactly one error.
    test::SfzFolder folder; // a folder where a file is expected
    Sound::Ptr directory = new Sound (folder.folder);
    directory->readDefinition();
    EXPECT_EQ (directory->getErrors().size(), 1);
}

TEST (SfzReader, RandomAndTruncatedTextsNeverReadPastTheEnd)
{
    const std::string sample = "<control> default_path=S/\r\n<group> lovel=1 key=c#4\n<region> sample=piano C4.wav lokey=60 "
                               "loop_mode=one_shot // x\r<region> sample=b=c end=-1 ampeg_release=0.5\n";
    // Parses every prefix of the sample text, from empty to whole, so that each tag and opcode is
    // cut at every byte.
    for (size_t n = 0; n <= sample.size(); ++n)
        parse (sample.substr (0, n));

    // A fixed seed keeps the 300 fuzzed texts the same on every run. Each round replaces 8 bytes
    // with characters from the alphabet and cuts the text at a random length.
    juce::Random random (42);
    const char alphabet[] = "<>=/ \t\r\nregionsamplgrupkyc#b0123456789-.";
    for (int round = 0; round < 300; ++round)
    {
        std::string text (sample);
        for (int flips = 0; flips < 8; ++flips)
            text[(size_t) random.nextInt ((int) text.size())] = alphabet[random.nextInt ((int) sizeof (alphabet) - 1)];
        text.resize ((size_t) random.nextInt ((int) text.size() + 1));
        parse (text);
    }
    // Passes as long as nothing crashed; a read past the end shows up under the address sanitizer.
    SUCCEED();
}
} // namespace
} // namespace corvane::sfzero
