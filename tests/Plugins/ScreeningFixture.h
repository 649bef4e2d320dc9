#pragma once

#include "Engine/Platform/ProductIdentity.h"
#include "Plugins/PluginScanner.h"
#include "Plugins/ScreeningList.h"
#include "Support/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace corvane::test
{
/** A scratch folder of its own per test process, holding the data home (the
    user folder and its "Plugins64") and a stage of plug-in folders; the
    product identity set as the program sets it, so the program answers the
    handshake. Fixture bundles are staged as links named like them, so that
    paths never depend on where the build lives. */
class ScreeningFixture : public ::testing::Test
{
protected:
    juce::File scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("screening-" + juce::Uuid().toString());
    juce::File dataHome = scratch.getChildFile ("data");
    juce::File stage = scratch.getChildFile ("stage");
    std::unique_ptr<ScopedDataHome> scopedHome;

    void SetUp() override
    {
        ASSERT_TRUE (dataHome.createDirectory());
        ASSERT_TRUE (stage.createDirectory());
        scopedHome = std::make_unique<ScopedDataHome> (dataHome);
        setProductIdentity (20, "Corvane", "1.2.1", false, "Standalone");
    }

    void TearDown() override
    {
        scopedHome.reset();
        scratch.deleteRecursively();
    }

    static juce::File program() { return juce::File (CORVANE_PROGRAM_PATH); }
    static juce::File gainFixture() { return juce::File (CORVANE_GAIN_FIXTURE_BUNDLE); }
    /** "Abort", "Hang" or "NoFactory". */
    static juce::File failingBundle (const juce::String& name)
    {
        return juce::File (CORVANE_SCREENING_BUNDLES).getChildFile (name + ".vst3");
    }

    juce::File pluginsFolder() const { return dataHome.getChildFile ("Vennor/Plugins64"); }

    /** A link in the stage (or a folder under it) named like the target. */
    juce::File stageLink (const juce::File& target, const juce::String& subFolder = {})
    {
        auto folder = subFolder.isEmpty() ? stage : stage.getChildFile (subFolder);
        EXPECT_TRUE (folder.createDirectory());
        const auto link = folder.getChildFile (target.getFileName());
        EXPECT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        return link;
    }

    /** An empty folder that the VST3 search takes for a bundle. */
    juce::File stageFolder (const juce::String& relativePath)
    {
        const auto folder = stage.getChildFile (relativePath);
        EXPECT_TRUE (folder.createDirectory());
        return folder;
    }

    /** An executable shell script in the scratch folder. */
    juce::File script (const juce::String& name, const juce::String& body)
    {
        const auto file = scratch.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
        EXPECT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0755), 0);
        return file;
    }

    /** A script that answers the handshake as the program does and screens nothing. */
    juce::File silentWorker() { return script ("silent-worker", "[ \"$1\" = version ] && echo 'VERSION Corvane 1.2.1 64'\nexit 0"); }

    PluginScanner::Options stageOnly() const
    {
        PluginScanner::Options options;
        options.pluginFolders = stage.getFullPathName();
        options.defaultFolders = "";
        // The built program answers the handshake; a busy machine must not make it look broken.
        options.handshakeLimitMs = 60000;
        return options;
    }

    static juce::StringArray popAll (PluginScanner& scanner)
    {
        juce::StringArray lines;
        for (juce::String line; scanner.getLines().pop (line) != 0;)
            lines.add (line);
        return lines;
    }

    /** Drains the lines while the scan's thread runs (at most limitMs), then the rest. */
    static juce::StringArray drainUntilDone (PluginScanner& scanner, int limitMs = 120000)
    {
        juce::StringArray lines;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        while (scanner.isThreadRunning() && juce::Time::getMillisecondCounter() < deadline)
        {
            lines.addArray (popAll (scanner));
            juce::Thread::sleep (5);
        }
        EXPECT_FALSE (scanner.isThreadRunning()) << "the scan did not end";
        lines.addArray (popAll (scanner));
        return lines;
    }

    /** Processes whose parent is this one, zombies included (read from /proc). */
    static juce::StringArray childProcesses()
    {
        juce::StringArray children;
        const auto self = juce::String (::getpid());
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*",
                                                                 juce::File::findDirectories))
        {
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            // "pid (name) state ppid ...": the name may hold blanks and brackets.
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
            if (fields.size() > 2 && fields[2] == self)
                children.add (stat.upToLastOccurrenceOf (")", true, false));
        }
        return children;
    }

    static juce::String couldNotOpen (const juce::String& id)
    {
        return "... Error: " + id + " could not be opened. Are you sure it's a 64bit plugin? and it's correctly installed?";
    }
};
} // namespace corvane::test
