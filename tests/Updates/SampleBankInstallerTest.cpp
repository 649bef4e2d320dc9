/*
 * Tests the installer that unpacks a downloaded ZIP into a bank folder under SampleBanks, keeping
 * the archive in a Temp folder. A fixture builds a small tree, with two banks and a file beside
 * them, in a fresh temporary folder. Each test installs one archive and then checks the whole
 * tree. A good archive replaces its bank wholesale, while a bad file name, a hostile or damaged
 * archive, or a failed exchange leaves the old banks as they were. A last test feeds truncated and
 * bit-flipped archives straight to the ZIP reader and checks that nothing lands outside its
 * folder.
 */
#include "Updates/SampleBankInstaller.h"
#include "Updates/ZipFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

namespace corvane
{
namespace
{
using test::treeOf;
using test::ZipMaker;
using Outcome = SampleBankInstaller::Outcome;

// The SampleBanks tree after SetUp, as treeOf lists it: relative paths in case-sensitive sorted
// order, each folder before its contents.
const juce::StringArray oldBanks { "Grand", "Grand/Grand.sfz", "Grand/samples", "Grand/samples/old.ogg", "Upright",
                                   "Upright/Upright.sfz" };

// A replacement for Grand with an explicit folder entry and samples/new.ogg in place of old.ogg,
// so a merge rather than a replacement would show up as both files.
juce::MemoryBlock newGrand()
{
    return ZipMaker::make ({ { "Grand.sfz", "<region> sample=samples/new.ogg" }, { "samples/", "" },
                             { "samples/new.ogg", "new" } });
}

/** "Temp" and "SampleBanks" (the banks "Grand" and "Upright") with a file
    beside them, in a temporary folder of its own. */
class SampleBankInstallerTest : public ::testing::Test
{
protected:
    // create() makes the missing parent folders, so these calls build both banks. Giving old.ogg
    // content lets the listing show whether it survived.
    void SetUp() override
    {
        ASSERT_TRUE (temp.createDirectory());
        ASSERT_TRUE (banks.getChildFile ("Grand/Grand.sfz").create());
        ASSERT_TRUE (banks.getChildFile ("Grand/samples/old.ogg").create());
        ASSERT_TRUE (banks.getChildFile ("Grand/samples/old.ogg").replaceWithText ("old"));
        ASSERT_TRUE (banks.getChildFile ("Upright/Upright.sfz").create());
        ASSERT_TRUE (outside.replaceWithText ("outside"));
    }

    void TearDown() override { root.deleteRecursively(); }

    // Runs one installer over the fixture's folders and collects its log lines in log. The
    // exchange step defaults to the installer's own move, so a test can substitute one that fails.
    SampleBankInstaller::Result install (const juce::String& fileName, const juce::MemoryBlock& zip,
                                         juce::int64 maxBytes = ZipReply::defaultMaxUnpackedBytes,
                                         SampleBankInstaller::Exchange exchange = SampleBankInstaller::moveIntoPlace)
    {
        SampleBankInstaller installer (temp, banks, maxBytes, [this] (const juce::String& line) { log.add (line); },
                                       std::move (exchange));
        return installer.install (fileName, zip);
    }

    /** The banks as set up, the file beside them untouched, and in "Temp" no more than `archive`. */
    void expectOldBanksWhole (const juce::String& archive, const juce::String& context)
    {
        EXPECT_EQ (treeOf (banks), oldBanks) << context;
        EXPECT_EQ (outside.loadFileAsString(), "outside") << context;
        // Builds the full expected listing of root: the outside file, both top folders, each old
        // bank path under SampleBanks, and the archive if it was kept. sort(false) is
        // case-sensitive, matching treeOf, so "SampleBanks" precedes "Temp" and "outside.txt"
        // comes last.
        juce::StringArray expected { "outside.txt", "SampleBanks", "Temp" };
        for (const auto& path : oldBanks)
            expected.add ("SampleBanks/" + path);
        if (archive.isNotEmpty())
            expected.add ("Temp/" + archive);
        expected.sort (false);
        EXPECT_EQ (treeOf (root), expected) << context;
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("banks-" + juce::Uuid().toString()); // unique across ctest's processes
    const juce::File temp = root.getChildFile ("Temp"), banks = root.getChildFile ("SampleBanks"),
                     outside = root.getChildFile ("outside.txt");
    juce::StringArray log;
};

// True only when stat succeeds and any execute bit (mask 0111) is set.
bool isExecutable (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0111) != 0;
}
} // namespace

// A good archive replaces Grand wholesale: old.ogg is gone rather than merged, Upright is
// untouched, the archive stays in Temp byte for byte, no file is executable, and nothing is
// logged.
TEST_F (SampleBankInstallerTest, ABankIsReplacedWholeAndItsArchiveStays)
{
    const auto zip = newGrand();
    const auto result = install ("Grand.zip", zip);
    ASSERT_EQ (result.outcome, Outcome::installed) << log.joinIntoString ("\n");
    EXPECT_EQ (treeOf (banks), juce::StringArray ({ "Grand", "Grand/Grand.sfz", "Grand/samples", "Grand/samples/new.ogg",
                                                    "Upright", "Upright/Upright.sfz" }));
    EXPECT_EQ (banks.getChildFile ("Grand/samples/new.ogg").loadFileAsString(), "new");
    EXPECT_EQ (treeOf (temp), juce::StringArray ("Grand.zip"));
    juce::MemoryBlock kept;
    ASSERT_TRUE (temp.getChildFile ("Grand.zip").loadFileAsData (kept));
    EXPECT_EQ (kept, zip);
    for (const auto& path : treeOf (root))
        EXPECT_FALSE (root.getChildFile (path).existsAsFile() && isExecutable (root.getChildFile (path))) << path;
    EXPECT_TRUE (log.isEmpty()) << log.joinIntoString ("\n");
}

// The bank name is the file name with its ".zip" ending dropped; a name without that ending is
// used whole. Names that are empty, start with "~", hold a backslash, or leave an empty stem or
// one ending in a dot are refused with a single log line, and nothing is written.
TEST_F (SampleBankInstallerTest, TheFileNameDecidesTheBankOrNothingHappens)
{
    struct Case
    {
        const char* fileName;
        const char* bank; // null: refused, nothing written
    };
    const Case cases[] = {
        { "Grand.Deluxe.zip", "Grand.Deluxe" },
        { "Fretless", "Fretless" },
        { ".zip", nullptr },        // no bank name: "SampleBanks" itself would be replaced
        { "~Grand.zip", nullptr },  // the framework reads a leading "~" as a home folder
        { "Grand..zip", nullptr },
        { "a\\b.zip", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases)
    {
        log.clear();
        const auto result = install (c.fileName, newGrand());
        if (c.bank == nullptr)
        {
            EXPECT_EQ (result.outcome, Outcome::refusedName) << c.fileName;
            expectOldBanksWhole ({}, c.fileName);
            EXPECT_EQ (log.size(), 1) << c.fileName;
            continue;
        }
        EXPECT_EQ (result.outcome, Outcome::installed) << c.fileName;
        EXPECT_EQ (result.destination, banks.getChildFile (c.bank)) << c.fileName;
        EXPECT_TRUE (banks.getChildFile (c.bank).getChildFile ("samples/new.ogg").existsAsFile()) << c.fileName;
        EXPECT_TRUE (temp.getChildFile (c.fileName).existsAsFile()) << c.fileName;
        // Removes this case's bank and archive so the next case starts from the set-up tree.
        banks.getChildFile (c.bank).deleteRecursively();
        temp.getChildFile (c.fileName).deleteFile();
    }
}

// Each archive is refused as broken, with exactly one log line naming the reason, and the old
// banks survive. Most are caught while being checked in memory and never reach Temp. The two whose
// declared sizes lie are caught only while unpacking, after the archive was saved, so Temp still
// holds it.
TEST_F (SampleBankInstallerTest, HostileOrBrokenArchivesLeaveTheOldBankWhole)
{
    // One entry of 64 MiB (64 << 20 bytes) of zeros, 64 times the 1 MiB limit passed to install
    // below.
    const auto sixtyFourMiB = ZipMaker::zeros ("Grand.sfz", size_t (64) << 20);
    struct Case
    {
        const char* name;
        juce::MemoryBlock zip;
        bool archiveKept; // refused after the check in memory, while unpacking
        const char* reason;
    };
    const Case cases[] = {
        { "not a ZIP archive", juce::MemoryBlock ("<html>busy</html>", 17), false, "not a ZIP" },
        { "an empty archive", ZipMaker::make ({}), false, "not a ZIP" },
        { "a link entry", ZipMaker::link (root, "link.sfz", outside), false, "is a link" },
        { "a name leading out", ZipMaker::make ({ { "Grand.sfz", "" }, { "../x", "x" } }), false, "leads out" },
        { "a name leading out further in", ZipMaker::make ({ { "a/../../../outside.txt", "x" } }), false, "leads out" },
        { "an absolute name", ZipMaker::make ({ { outside.getFullPathName(), "x" } }), false, "leads out" },
        { "a home-folder name", ZipMaker::make ({ { "~/x", "x" } }), false, "leads out" },
        { "a drive letter", ZipMaker::make ({ { "C:/x", "x" } }), false, "leads out" },
        { "64 MiB declared", sixtyFourMiB, false, "declare more than 1048576 bytes" },
        { "declared 1 byte, 64 MiB inside", ZipMaker::withSizesOfOneByte (sixtyFourMiB, false, true), true, "unpack to more than 1048576 bytes" },
        { "all sizes declared 1 byte", ZipMaker::withSizesOfOneByte (sixtyFourMiB, true, true), true, "is damaged" },
    };
    for (const auto& c : cases)
    {
        log.clear();
        // The limit is 1 << 20 = 1048576 bytes, the number the expected reasons quote.
        const auto result = install ("Grand.zip", c.zip, juce::int64 (1) << 20);
        EXPECT_EQ (result.outcome, Outcome::brokenArchive) << c.name;
        expectOldBanksWhole (c.archiveKept ? "Grand.zip" : "", c.name);
        EXPECT_EQ (log.size(), 1) << c.name;
        EXPECT_TRUE (log[0].startsWith ("Sample bank Grand.zip refused: ") && log[0].contains (c.reason)) << c.name << ": " << log[0];
        // Removes the archive left by the cases that keep it, so the next case's expected tree
        // holds.
        temp.getChildFile ("Grand.zip").deleteFile();
    }
}

// A damaged entry body is caught only while unpacking, so the archive stays in Temp, the old bank
// stays, and the log names the entry.
TEST_F (SampleBankInstallerTest, ACorruptEntryKeepsTheOldBank)
{
    juce::MemoryBlock text;
    for (int i = 0; i < 4000; ++i)
        text.append (juce::String (i * 7919 % 1000).toRawUTF8(), 3);
    auto zip = ZipMaker::make ({ { "Grand.sfz", text.toString() } });
    // The deflated data start after the local header (30 bytes and the name).
    for (size_t i = 40; i < 60; ++i)
        static_cast<juce::uint8*> (zip.getData())[i] ^= 0x5a;
    const auto result = install ("Grand.zip", zip);
    EXPECT_EQ (result.outcome, Outcome::brokenArchive);
    expectOldBanksWhole ("Grand.zip", "corrupt");
    EXPECT_EQ (log, juce::StringArray ("Sample bank Grand.zip refused: the entry \"Grand.sfz\" is damaged"));
}

// The exchange step is offered the freshly unpacked folder, which lies in Temp. When it returns
// false the outcome is cannotReplace, the old bank stays, and Temp ends up empty: neither the
// unpacked folder nor the archive is left.
TEST_F (SampleBankInstallerTest, AnOldBankThatCannotBeReplacedStaysAndTheArchiveGoes)
{
    juce::File offered;
    const auto result = install ("Grand.zip", newGrand(), ZipReply::defaultMaxUnpackedBytes,
                                 [&offered] (const juce::File& fresh, const juce::File&)
                                 {
                                     offered = fresh;
                                     return false;
                                 });
    EXPECT_EQ (result.outcome, Outcome::cannotReplace);
    EXPECT_EQ (result.destination, banks.getChildFile ("Grand"));
    EXPECT_EQ (offered.getParentDirectory(), temp);
    expectOldBanksWhole ({}, "not replaced");
}

// A plain file standing where the bank folder goes is replaced by the new bank.
TEST_F (SampleBankInstallerTest, ABankWhereAFileStandsReplacesTheFile)
{
    ASSERT_TRUE (banks.getChildFile ("Fretless").replaceWithText ("a file in the bank's place"));
    ASSERT_EQ (install ("Fretless.zip", newGrand()).outcome, Outcome::installed);
    EXPECT_TRUE (banks.getChildFile ("Fretless/Grand.sfz").existsAsFile());
    EXPECT_EQ (treeOf (temp), juce::StringArray ("Fretless.zip"));
}

//==============================================================================
/** Truncated and bit-flipped archives: whatever the reader makes of them,
    nothing is written outside the folder it unpacks into. */
TEST (ZipReplyFuzz, DamagedArchivesStayInTheirFolder)
{
    // A fresh folder per run; keep.txt, beside the unpack folder "new", is the file that must
    // survive every input.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zipfuzz-" + juce::Uuid().toString());
    const auto folder = root.getChildFile ("new");
    ASSERT_TRUE (root.createDirectory());
    ASSERT_TRUE (root.getChildFile ("keep.txt").replaceWithText ("keep"));

    // 200 lines of bank description, so the archive is long enough to give many truncation points
    // and flip targets.
    juce::String sfz;
    for (int i = 0; i < 200; ++i)
        sfz << "<region> sample=samples/" << i << ".ogg lokey=" << i % 128 << "\n";
    const auto valid = ZipMaker::make ({ { "Bank.sfz", sfz }, { "samples/", "" }, { "samples/a.ogg", "OggS fake data" },
                                         { "samples/deep/b.ogg", juce::String::repeatedString ("b", 3000) } });

    // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
    std::mt19937 random (20261215);
    // Unpacks only what the reader accepts (at least one entry and no refusal under a 1 MiB
    // limit). It then asserts that root holds only keep.txt, "new" and paths inside it, that none
    // is a symbolic link, and that keep.txt is unchanged, and finally clears "new" for the next
    // input.
    const auto check = [&] (const juce::MemoryBlock& damaged, const juce::String& what)
    {
        ZipReply zip (damaged);
        if (zip.getNumEntries() > 0 && zip.findRefusal (folder, juce::int64 (1) << 20).isEmpty())
            zip.unpackTo (folder, juce::int64 (1) << 20);
        for (const auto& path : treeOf (root))
        {
            const auto file = root.getChildFile (path);
            ASSERT_TRUE (path == "keep.txt" || path == "new" || file.isAChildOf (folder)) << what << ": " << path;
            ASSERT_FALSE (file.isSymbolicLink()) << what << ": " << path;
        }
        ASSERT_EQ (root.getChildFile ("keep.txt").loadFileAsString(), "keep") << what;
        folder.deleteRecursively();
    };

    // Each length step is 1 plus a sixteenth of the current length: 0, 1, ... 16, 18, 20, ... 32,
    // 35. Short prefixes are all tried and longer ones are sampled.
    for (size_t length = 0; length < valid.getSize(); length += 1 + length / 16)
        check (juce::MemoryBlock (valid.getData(), length), "truncated to " + juce::String ((int) length));

    for (int round = 0; round < 150; ++round)
    {
        auto damaged = valid;
        auto* bytes = static_cast<juce::uint8*> (damaged.getData());
        // Each round flips between 1 and 4 single bits at random offsets in a copy of the valid
        // archive.
        const int flips = 1 + (int) (random() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[random() % damaged.getSize()] ^= (juce::uint8) (1u << (random() % 8));
        check (damaged, "flip round " + juce::String (round));
    }
    root.deleteRecursively();
}
} // namespace corvane
