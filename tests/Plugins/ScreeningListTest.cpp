/*
 * Tests the screening list helpers. These turn plug-in names into legal ids, detect this product's
 * own plug-ins, and gather search folders into the pending id-to-file map and the "screening.txt"
 * list. They also pick the next entry without a result file, write description files in a fixed
 * byte format, and scan one file in process. Most tests run inside the fixture's data home and
 * inspect the plugins folder afterwards, byte for byte where the format matters.
 */
#include "Plugins/ScreeningFormats.h"
#include "Plugins/ScreeningList.h"
#include "Plugins/ScreeningFixture.h"
#include "Support/ScopedGuiForTests.h"

namespace corvane
{
namespace
{
using ScreeningListTest = test::ScreeningFixture;

// Raw bytes are compared so that line endings and encoding count, not just text.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    return block;
}

// The bytes of the text without a terminating null, matching what a file would hold.
juce::MemoryBlock utf8 (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

/** Reads a description file back; an empty description when it is none. */
juce::PluginDescription readDescription (const juce::File& file)
{
    juce::PluginDescription description;
    if (const auto element = juce::XmlDocument::parse (file))
    {
        EXPECT_TRUE (description.loadFromXml (*element));
    }
    return description;
}

// A description with every field filled. The manufacturer holds XML-special characters, so a round
// trip also tests escaping.
juce::PluginDescription describedPlugin (const juce::String& name, const juce::String& path)
{
    juce::PluginDescription d;
    d.name = d.descriptiveName = name;
    d.pluginFormatName = "VST3";
    d.category = "Fx|Dynamics";
    d.manufacturerName = "Maker & Sons <test>";
    d.version = "1.0.3";
    d.fileOrIdentifier = path;
    d.uniqueId = 0x1234abcd;
    d.isInstrument = false;
    d.numInputChannels = d.numOutputChannels = 2;
    d.lastFileModTime = juce::Time (2024, 1, 2, 3, 4);
    d.lastInfoUpdateTime = juce::Time (2024, 5, 6, 7, 8);
    return d;
}
} // namespace

// Everything but ASCII letters, digits and _ - + is dropped. "My Synth (x64)" loses its spaces and
// brackets to become "MySynthx64", and a name whose every character is dropped becomes empty.
TEST (ScreeningNames, LegalisingKeepsLettersDigitsAndUnderscoreMinusPlus)
{
    const std::pair<const char*, const char*> cases[] = {
        { "My Synth (x64)", "MySynthx64" },
        { "a.b c", "abc" },
        { "Plus+Minus-Under_", "Plus+Minus-Under_" },
        { "\xc3\x84\xc3\x96\xc3\x9c", "" },
        { "Caf\xc3\xa9 2", "Caf2" },
        { "", "" },
    };
    for (const auto& [text, legal] : cases)
        EXPECT_EQ (legaliseScreeningName (juce::String::fromUTF8 (text)), legal) << text;
}

// Without test names, product names from the list match anywhere in the path and only in their
// exact case. With test names given, the product list is not used. Each word of a test name must
// then appear somewhere, in any order: "Blue things/Deep" matches "Deep Blue", but "/x/Deep.vst3"
// lacks "Blue" and lowercase "deep blue" does not match.
TEST (ScreeningNames, OwnProductsAreFoundCaseSensitivelyAndWordsOfANameAnywhere)
{
    const juce::StringArray testNames { "Deep Blue", "Solo" };
    const std::tuple<const char*, bool, bool> cases[] = {
        // identifier, with the product list, with the test names
        { "/opt/Corvane Extras/Thing.vst3", true, false },
        { "/opt/corvane/Thing.vst3", false, false },
        { "/usr/lib/vst3/LarkspireVerb.vst3", true, false },
        { "/home/u/.vst3/Bellwyn.vst3", true, false },
        { "/x/Blue things/Deep.vst3", false, true },
        { "/x/Deep.vst3", false, false },
        { "/x/deep blue/Solo-ish.vst3", false, true },
        { "/x/deep blue.vst3", false, false },
    };
    for (const auto& [identifier, own, test] : cases)
    {
        EXPECT_EQ (isOwnProductPluginName (identifier), own) << identifier;
        EXPECT_EQ (isOwnProductPluginName (identifier, testNames), test) << identifier;
    }
}

// Several folders are searched here. "b/notes.txt/x" is not a bundle, and the folder named with
// "Corvane" is skipped while its lower-case twin is searched.
TEST_F (ScreeningListTest, PendingEntriesAndTheListFileFromSeveralFolders)
{
    const auto a = stage.getChildFile ("a"), b = stage.getChildFile ("b");
    for (const auto* path : { "a/Dup.vst3", "a/My Synth (x64).vst3", "a/case.vst3", "a/\xc3\x84\xc3\x96.vst3",
                              "b/CASE.vst3", "b/Dup.vst3", "b/\xc3\xa9\xc3\xa8.vst3", "b/notes.txt/x",
                              "Corvane Stuff/Skipped.vst3", "corvane lower/Kept.vst3" })
        stageFolder (juce::String::fromUTF8 (path));

    juce::StringPairArray pending;
    // The folder list is split on ';', and the empty item from ";;" adds nothing.
    const auto report = buildScreeningList (pending, a.getFullPathName() + ";;" + b.getFullPathName() + ";"
                                                         + stage.getChildFile ("Corvane Stuff").getFullPathName() + ";"
                                                         + stage.getChildFile ("corvane lower").getFullPathName(),
                                            "");

    // A repeated id (ignoring case) keeps its place and takes the later file.
    const auto path = [this] (const char* relative) { return stage.getChildFile (juce::String::fromUTF8 (relative)).getFullPathName(); };
    // Ids merge regardless of case: "case" and "CASE" become one key that keeps the first spelling
    // and takes b's file. Both names that legalise to empty share the key "VST3_".
    EXPECT_EQ (pending.getAllKeys(), juce::StringArray ("VST3_Dup", "VST3_MySynthx64", "VST3_case", "VST3_", "VST3_Kept"));
    EXPECT_EQ (pending.getAllValues(), juce::StringArray (path ("b/Dup.vst3"), path ("a/My Synth (x64).vst3"),
                                                          path ("b/CASE.vst3"), path ("b/\xc3\xa9\xc3\xa8.vst3"),
                                                          path ("corvane lower/Kept.vst3")));

    // The list file names every file found, in the order found, each line ended by CR LF.
    juce::String expected;
    // Unlike the map, the list keeps duplicates (eight pairs) and leaves out only the skipped
    // folder's bundle.
    for (const auto& [id, relative] : std::initializer_list<std::pair<const char*, const char*>> {
             { "VST3_Dup", "a/Dup.vst3" }, { "VST3_MySynthx64", "a/My Synth (x64).vst3" }, { "VST3_case", "a/case.vst3" },
             { "VST3_", "a/\xc3\x84\xc3\x96.vst3" }, { "VST3_CASE", "b/CASE.vst3" }, { "VST3_Dup", "b/Dup.vst3" },
             { "VST3_", "b/\xc3\xa9\xc3\xa8.vst3" }, { "VST3_Kept", "corvane lower/Kept.vst3" } })
        expected << id << "\r\n" << path (relative) << "\r\n";
    EXPECT_EQ (bytesOf (pluginsFolder().getChildFile ("screening.txt")), utf8 (expected));

    EXPECT_TRUE (report.contains ("  Skipping: " + path ("Corvane Stuff/Skipped.vst3")));
    EXPECT_TRUE (report.contains ("  Screening: " + path ("a/Dup.vst3")));
    // The first key comes back as next because no result file exists yet.
    EXPECT_EQ (nextUnscreenedEntry (pending).id, "VST3_Dup");
}

// The list file is written even when nothing is found, and it is then empty.
TEST_F (ScreeningListTest, NoCandidatesWriteAnEmptyListAndOfferNoEntry)
{
    stageFolder ("nothing here");
    juce::StringPairArray pending;
    buildScreeningList (pending, stage.getFullPathName(), "");
    EXPECT_EQ (pending.size(), 0);
    const auto list = pluginsFolder().getChildFile ("screening.txt");
    EXPECT_TRUE (list.existsAsFile());
    EXPECT_EQ (list.getSize(), 0);
    EXPECT_TRUE (nextUnscreenedEntry (pending).isEmpty());
}

// Building a list empties the plugins folder, files and subfolders alike. The link in it is
// removed, but the folder it leads to keeps its file.
TEST_F (ScreeningListTest, EveryScanStartsFromAnEmptyFolderAndLeavesWhatALinkThereLeadsTo)
{
    const auto outside = scratch.getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.txt").create());
    ASSERT_TRUE (pluginsFolder().getChildFile ("VST3_Old.txt").create());
    ASSERT_TRUE (pluginsFolder().getChildFile ("sub/VST3_Deeper.txt").create());
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                          pluginsFolder().getChildFile ("outside").getFullPathName().toRawUTF8()),
               0);

    juce::StringPairArray pending;
    buildScreeningList (pending, "", "");
    EXPECT_EQ (pluginsFolder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    EXPECT_TRUE (pluginsFolder().getChildFile ("screening.txt").existsAsFile());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
}

// The links to ".." and "/" are not followed. B.vst3 is found below sub even though it holds its
// own Contents folder.
TEST_F (ScreeningListTest, ALinkUpTheTreeIsNotFollowedAndEachBundleIsListedOnce)
{
    stageFolder ("A.vst3");
    stageFolder ("sub/B.vst3/Contents");
    ASSERT_EQ (::symlink ("..", stage.getChildFile ("sub/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/", stage.getChildFile ("sub/root").getFullPathName().toRawUTF8()), 0);

    juce::StringPairArray pending;
    buildScreeningList (pending, stage.getFullPathName(), "");
    EXPECT_EQ (pending.getAllKeys(), juce::StringArray ("VST3_A", "VST3_B"));
    // Two entries give four lines. Splitting after the final CR LF adds an empty fifth.
    EXPECT_EQ (juce::StringArray::fromLines (pluginsFolder().getChildFile ("screening.txt").loadFileAsString()).size(), 5);
}

// The map ignores case. Any result file, even an empty one or one named in another case such as
// "vst3_two.txt", marks its entry done.
TEST_F (ScreeningListTest, AnEntryIsDoneByItsResultFileEvenEmptyOrNamedInAnotherCase)
{
    juce::StringPairArray pending (true);
    pending.set ("VST3_One", "/p/One.vst3");
    pending.set ("VST3_Two", "/p/Two.vst3");
    pending.set ("VST3_Three", "/p/Three.vst3");
    ASSERT_TRUE (pluginsFolder().createDirectory());

    EXPECT_EQ (nextUnscreenedEntry (pending).id, "VST3_One");
    ASSERT_TRUE (pluginsFolder().getChildFile ("VST3_One.txt").create());
    EXPECT_EQ (nextUnscreenedEntry (pending).file, "/p/Two.vst3");
    ASSERT_TRUE (pluginsFolder().getChildFile ("vst3_two.txt").create());
    EXPECT_EQ (nextUnscreenedEntry (pending).id, "VST3_Three");
    ASSERT_TRUE (pluginsFolder().getChildFile ("VST3_Three.txt").replaceWithText ("x"));
    EXPECT_TRUE (nextUnscreenedEntry (pending).isEmpty());

    // Without the plugins folder, the returned entry carries an error text in its file field.
    ASSERT_TRUE (pluginsFolder().deleteRecursively());
    EXPECT_EQ (nextUnscreenedEntry (pending).file, "Error: plugin directory doesnt exist");
}

// The result is named by the legalised name, "Gain Fixture" becoming VST3_GainFixture. A file
// named by the legalised path ("pluginsGainFixturevst3") is removed.
TEST_F (ScreeningListTest, ADescriptionReplacesTheEntrysEmptyResultAndReadsBackTheSame)
{
    const auto folder = pluginsFolder();
    const auto description = describedPlugin ("Gain Fixture", "/plugins/Gain Fixture.vst3");
    const auto result = folder.getChildFile ("VST3_GainFixture.txt");
    const auto namedByPath = folder.getChildFile ("VST3_pluginsGainFixturevst3.txt");
    ASSERT_TRUE (result.create());
    ASSERT_TRUE (namedByPath.create());

    EXPECT_TRUE (writeDescriptionFile (folder, description));
    EXPECT_FALSE (namedByPath.exists());
    const auto text = result.loadFileAsString();
    // The fixed layout is an XML declaration, a blank line, then the PLUGIN element, with every
    // line ended by CR LF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PLUGIN "));
    EXPECT_TRUE (text.endsWith ("/>\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "a line not ended by CR LF";
    EXPECT_EQ (bytesOf (result), utf8 (makeDescriptionDocument (description)));
    // Reading the file back and writing it again gives the same document.
    EXPECT_EQ (makeDescriptionDocument (readDescription (result)), makeDescriptionDocument (description));
}

// The target is a folder with a file in it, so the write fails and the folder's content stays.
TEST_F (ScreeningListTest, AnUndeletableTargetIsNotReportedAsWritten)
{
    const auto folder = pluginsFolder();
    ASSERT_TRUE (folder.getChildFile ("VST3_GainFixture.txt/inside").create());
    EXPECT_FALSE (writeDescriptionFile (folder, describedPlugin ("GainFixture", "/p/GainFixture.vst3")));
    EXPECT_TRUE (folder.getChildFile ("VST3_GainFixture.txt/inside").existsAsFile());
}

// The older text is overwritten with the staged link's description. The failing bundle returns
// false and adds no file, leaving one child in the folder.
TEST_F (ScreeningListTest, ScanningOneFileWritesItsFirstTypeOverAnOlderFile)
{
    test::ScopedGuiForTests gui;
    const auto staged = stageLink (gainFixture());
    const auto noFactory = stageLink (failingBundle ("NoFactory"));
    const auto folder = pluginsFolder();
    const auto target = folder.getChildFile ("VST3_GainFixture.txt");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (target.replaceWithText ("an older description"));

    EXPECT_TRUE (scanSingleFile (folder, staged.getFullPathName()));
    const auto description = readDescription (target);
    EXPECT_EQ (description.name, "GainFixture");
    EXPECT_EQ (description.fileOrIdentifier, staged.getFullPathName());

    EXPECT_FALSE (scanSingleFile (folder, noFactory.getFullPathName()));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
} // namespace corvane
