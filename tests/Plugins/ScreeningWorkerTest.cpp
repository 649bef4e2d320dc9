/*
 * Tests screenNextEntry, which reads the id/path pairs of "screening.txt" from the plugins folder
 * and takes the first id that has no result file. It creates that result empty, then, if the id's
 * prefix names a format and the path suits it, asks that format for types and writes the last one.
 * Fake formats record each call and the result files present at that moment. The last test runs
 * the built program's "scan" against a crashing bundle.
 */
#include "Plugins/ScreeningFormats.h"
#include "Plugins/ScreeningFixture.h"
#include "Plugins/ScreeningWorker.h"

namespace corvane
{
namespace
{
/** A format that finds a given number of types in any file it is asked about,
    and notes each file it was asked about and the result files ("name:size")
    at that moment. */
class CountingFormat : public juce::AudioPluginFormat
{
public:
    CountingFormat (juce::String formatName, int typesPerFile, juce::File resultsFolder)
        : name (std::move (formatName)), types (typesPerFile), folder (std::move (resultsFolder))
    {
    }

    // The asked list grows with every call. The results snapshot is rebuilt on each call, so it
    // shows only the folder as the last call saw it.
    juce::StringArray asked, resultsWhenAsked;

    juce::String getName() const override { return name; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& found, const juce::String& file) override
    {
        asked.add (file);
        resultsWhenAsked.clear();
        for (const auto& result : folder.findChildFiles (juce::File::findFiles, false, "*.txt"))
            if (result.getFileName() != "screening.txt")
                resultsWhenAsked.add (result.getFileName() + ":" + juce::String (result.getSize()));
        // The snapshot is sorted so comparisons do not depend on directory order.
        resultsWhenAsked.sort (false);
        for (int i = 1; i <= types; ++i)
        {
            auto* d = found.add (new juce::PluginDescription());
            d->name = "Type" + juce::String (i);
            d->pluginFormatName = name;
            d->fileOrIdentifier = file;
        }
    }
    bool fileMightContainThisPluginType (const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override { return id; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

private:
    // Instances can never be created; only type listing is exercised.
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        callback (nullptr, "not a real format");
    }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    juce::String name;
    int types;
    juce::File folder;
};

class ScreeningWorkerTest : public test::ScreeningFixture
{
protected:
    juce::File folder;
    juce::OwnedArray<juce::AudioPluginFormat> formats;
    CountingFormat* fake = nullptr;
    CountingFormat* vst3 = nullptr;

    void SetUp() override
    {
        ScreeningFixture::SetUp();
        folder = pluginsFolder();
        ASSERT_TRUE (folder.createDirectory());
        // formats owns both fakes, and the raw pointers keep access to their records. Fake is
        // added before VST3.
        fake = static_cast<CountingFormat*> (formats.add (new CountingFormat ("Fake", 2, folder)));
        vst3 = static_cast<CountingFormat*> (formats.add (new CountingFormat ("VST3", 1, folder)));
    }

    void writeList (const juce::String& text) { ASSERT_TRUE (folder.getChildFile ("screening.txt").replaceWithText (text, false, false, nullptr)); }
    juce::String screen() { return screenNextEntry (folder, formats, 0); }
    juce::String result (const juce::String& id) { return folder.getChildFile (id + ".txt").loadFileAsString(); }

    /** Every file of the folder with its contents and modification time. */
    juce::StringArray snapshot()
    {
        juce::StringArray files;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            files.add (f.getFileName() + "|" + f.loadFileAsString() + "|" + juce::String (f.getLastModificationTime().toMilliseconds()));
        files.sort (false);
        return files;
    }
};
} // namespace

// With no list file, nothing is created. With every entry done, the folder is unchanged down to
// modification times and no format is asked.
TEST_F (ScreeningWorkerTest, WithoutAListOrWithEveryEntryDoneItTouchesNothing)
{
    EXPECT_EQ (screen(), "No screening information");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    writeList ("Fake_a\r\n/p/a\r\nFake_b\r\n/p/b\r\n");
    ASSERT_TRUE (folder.getChildFile ("Fake_a.txt").replaceWithText ("done"));
    ASSERT_TRUE (folder.getChildFile ("Fake_b.txt").create());
    const auto before = snapshot();
    EXPECT_EQ (screen(), "Success");
    EXPECT_EQ (snapshot(), before);
    EXPECT_TRUE (fake->asked.isEmpty());
}

TEST_F (ScreeningWorkerTest, OneRunScreensTheFirstEntryWithoutAResultAndKeepsTheLastType)
{
    // LF, CR and CR LF all end lines here. The trailing id with no path line is not an entry.
    writeList ("Fake_a\n/p/a\rFake_b\r\n/p/b\r\nFake_odd");
    ASSERT_TRUE (folder.getChildFile ("Fake_a.txt").create());

    EXPECT_EQ (screen(), "");
    EXPECT_EQ (fake->asked, juce::StringArray ("/p/b"));
    // Fake_b.txt already exists empty when the format is asked, so an entry whose scan crashes
    // still counts as done.
    EXPECT_EQ (fake->resultsWhenAsked, juce::StringArray ("Fake_a.txt:0", "Fake_b.txt:0"));
    juce::PluginDescription last;
    last.name = "Type2";
    last.pluginFormatName = "Fake";
    last.fileOrIdentifier = "/p/b";
    // The fake finds two types, and only the last, Type2, is written.
    EXPECT_EQ (result ("Fake_b"), makeDescriptionDocument (last));

    // The odd last line is no entry.
    EXPECT_EQ (screen(), "Success");
    EXPECT_FALSE (folder.getChildFile ("Fake_odd.txt").exists());
}

// The second listing of the id finds the result made by the first run, so "/p/two" is never
// screened.
TEST_F (ScreeningWorkerTest, AnIdListedTwiceIsScreenedOnceForItsFirstFile)
{
    writeList ("Fake_x\r\n/p/one\r\nFake_x\r\n/p/two\r\n");
    EXPECT_EQ (screen(), "");
    EXPECT_EQ (screen(), "Success");
    EXPECT_EQ (fake->asked, juce::StringArray ("/p/one"));
}

// The VST3 format is asked only for a path that ends in ".vst3" and exists (a
// bundle is a folder on Linux); an id of no format's name leaves the result empty.
TEST_F (ScreeningWorkerTest, WhichFormatIsAskedFollowsTheIdAndThePath)
{
    const auto bundle = stageFolder ("Real.vst3");
    const auto library = stage.getChildFile ("Real.so");
    ASSERT_TRUE (library.create());
    const std::tuple<const char*, juce::String, bool> cases[] = {
        { "VST3_Real", bundle.getFullPathName(), true },
        { "VST3_Lib", library.getFullPathName(), false },
        { "VST3_Gone", stage.getChildFile ("Gone.vst3").getFullPathName(), false },
        { "Other_Real", bundle.getFullPathName(), false },
        { "vst3_Lower", bundle.getFullPathName(), false },
    };
    for (const auto& [id, path, asked] : cases)
    {
        SCOPED_TRACE (id);
        vst3->asked.clear();
        writeList (juce::String (id) + "\r\n" + path + "\r\n");
        EXPECT_EQ (screen(), "");
        EXPECT_EQ (vst3->asked.size(), asked ? 1 : 0);
        EXPECT_TRUE (folder.getChildFile (juce::String (id) + ".txt").existsAsFile());
        EXPECT_EQ (result (id).isEmpty(), ! asked);
    }
    EXPECT_TRUE (fake->asked.isEmpty());
}

// The program's "scan" ends quietly when the plug-in crashes it: exit code 0
// and the result file left empty.
TEST_F (ScreeningWorkerTest, TheProgramSurvivesACrashingPluginWithAnEmptyResult)
{
    const auto crashing = stageLink (failingBundle ("Abort"));
    writeList ("VST3_Abort\r\n" + crashing.getFullPathName() + "\r\n");

    // The real program runs as a child with the "scan" argument and uses the list written above.
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { program().getFullPathName(), "scan" }, 0));
    ASSERT_TRUE (child.waitForProcessToFinish (120000)); // a hang's bound only
    // Exit code 0 with a zero-size result means the crash is absorbed and the entry still counts
    // as done.
    EXPECT_EQ (child.getExitCode(), 0u);
    EXPECT_TRUE (folder.getChildFile ("VST3_Abort.txt").existsAsFile());
    EXPECT_EQ (folder.getChildFile ("VST3_Abort.txt").getSize(), 0);
}
} // namespace corvane
