/*
 * Tests how the program starts from a broken settings file. Each unreadable case is written into a
 * fresh user folder, and a controller is built and destroyed. The test then checks that the run
 * fell back to defaults and logged where the old file went. It also checks that the file's bytes
 * or folder were kept unchanged under the .bad name, and that a parseable file is left behind. A
 * second test feeds 400 mangled variants of a valid file straight to the set-aside and open steps,
 * asserting only that neither crashes.
 */
#include "Application/ControllerFixture.h"
#include "Application/SettingsFile.h"
#include "Support/InputMangler.h"

#include <random>

namespace corvane
{
namespace
{
using SettingsTest = test::ControllerFixture;

// Uses the string's full length, so the embedded zero bytes of the binary and gzip cases are kept.
juce::MemoryBlock bytesOf (const std::string& text) { return { text.data(), text.size() }; }
} // namespace

TEST_F (SettingsTest, AnUnreadableFileIsKeptAsideAndTheRunStartsEmpty)
{
    const std::string valid = "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"midiinputchannel\" val=\"5\"/>\n</PROPERTIES>\n";
    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
        bool folder = false;
    };
    const Case cases[] = {
        { "malformed", bytesOf ("<PROPERTIES><VALUE name=\"patch\" val=\"x\"></PROPERTIES>") },
        { "wrong root", bytesOf ("<SETTINGS><VALUE name=\"midiinputchannel\" val=\"5\"/></SETTINGS>") },
        { "binary", bytesOf (std::string ("PROP\x01\x00\x00\x00\x05\x00\x00\x00patch", 17)) },
        { "gzip", bytesOf (std::string ("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8)) },
        { "100,000 deep", bytesOf ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 100000).toStdString()) },
        { "5 MiB", bytesOf ("<PROPERTIES>" + std::string (5 * 1024 * 1024, ' ') + "</PROPERTIES>") },
        { "empty", {} },
        { "directory", {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from an empty folder, so a .bad file from an earlier case cannot push
        // the kept name to a numbered one.
        userFolder().deleteRecursively();
        ASSERT_TRUE (userFolder().createDirectory());
        if (c.folder)
            ASSERT_TRUE (settingsFile().getChildFile ("inside").createDirectory());
        else if (c.content.isEmpty())
            ASSERT_TRUE (settingsFile().create()); // replaceWithData would delete the file
        else
            ASSERT_TRUE (settingsFile().replaceWithData (c.content.getData(), c.content.getSize()));

        {
            auto controller = make();
            // Channel 0 and patch Rhodes are the defaults; the malformed and wrong-root cases hold
            // channel 5, which must not be read.
            EXPECT_EQ (controller->getMidiInputChannel(), 0);
            EXPECT_EQ (controller->getSettingsFile().getValue ("patch"), "Rhodes");
        }
        const auto keptAs = userFolder().getChildFile ("Corvane.settings.bad");
        EXPECT_TRUE (logLines().contains ("Settings file unreadable, kept as: " + keptAs.getFullPathName()));
        if (c.folder)
            EXPECT_TRUE (keptAs.getChildFile ("inside").isDirectory());
        else
        {
            juce::MemoryBlock kept;
            keptAs.loadFileAsData (kept);
            // (the framework compares two empty blocks through a null pointer)
            EXPECT_TRUE (kept.getSize() == c.content.getSize() && (kept.isEmpty() || kept == c.content));
        }
        // The next run has a good file again.
        EXPECT_TRUE (juce::parseXML (settingsFile()) != nullptr);
    }

    // A second bad file does not overwrite the first one kept.
    ASSERT_TRUE (settingsFile().replaceWithText ("not xml"));
    // Building and dropping a controller runs the start-up check once; the first .bad file still
    // exists, so the new one is kept as .bad(2).
    make().reset();
    EXPECT_EQ (userFolder().getChildFile ("Corvane.settings.bad(2)").loadFileAsString(), "not xml");

    ASSERT_TRUE (settingsFile().replaceWithText (valid));
    auto controller = make();
    EXPECT_EQ (controller->getMidiInputChannel(), 5);
    // A readable file is used as it is, and nothing is set aside.
    EXPECT_FALSE (userFolder().getChildFile ("Corvane.settings.bad(3)").exists());
}

TEST_F (SettingsTest, MangledFilesNeverCrashTheStart)
{
    const std::string original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"audiosystem\">\n    <DEVICESETUP deviceType=\"Manual\"/>\n  </VALUE>\n"
                                 "  <VALUE name=\"patch\" val=\"Rhodes\"/>\n  <VALUE name=\"inputgain\" val=\"0.7\"/>\n"
                                 "</PROPERTIES>\n";
    std::mt19937 random (5);
    ASSERT_TRUE (userFolder().createDirectory());
    for (int round = 0; round < 400; ++round)
    {
        const auto data = test::mangle (original, round, random, "<VALUE><x>");
        ASSERT_TRUE (settingsFile().replaceWithData (data.data(), data.size()));
        // Each round exercises only the set-aside step and a plain open. A kept copy is deleted
        // each round, so later rounds again use the unnumbered name.
        const auto keptAs = SettingsFile::setAsideIfUnreadable (settingsFile());
        juce::PropertiesFile opened (SettingsFile::optionsFor ("Corvane"));
        opened.getValue ("patch");
        if (keptAs != juce::File())
            keptAs.deleteFile();
    }
}
} // namespace corvane
