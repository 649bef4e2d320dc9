/*
 * Checks how the controller of test::PatchFixture saves patches: which names are refused, the
 * order and contents of the keys written, which keys a hosted plug-in changes, and what remains on
 * disk when a write fails or the saving process is killed. The helpers keysOf and valueOf parse a
 * saved file back as XML, so the tests read the file's text rather than the controller's state.
 * The failure tests run savePatch inside test::ChildProcess, so a file-size limit or SIGKILL
 * affects only the child, and the parent then inspects the file and the patch list. Every test
 * calls start before using controller.
 */
#include "Application/ModuleFactory.h"
#include "Application/PatchFixture.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace corvane
{
namespace
{
using PatchSavingTest = test::PatchFixture;

// Tag names of the root's children in file order; an empty list when the file does not parse.
juce::StringArray keysOf (const juce::File& file)
{
    juce::StringArray keys;
    if (auto xml = juce::parseXML (file))
        for (auto* child : xml->getChildIterator())
            keys.add (child->getTagName());
    return keys;
}

juce::String valueOf (const juce::File& file, const juce::String& key)
{
    if (auto xml = juce::parseXML (file))
        if (auto* child = xml->getChildByName (key))
            return child->getStringAttribute ("value");
    return "<none>";
}
} // namespace

TEST_F (PatchSavingTest, ReservedNamesAreRefusedAndOthersSaved)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    // Empty, reserved and clashing names must each be refused without creating a file.
    for (const auto* name : { "", "DEFAULT", "default", "test piano", "Test 1" })
    {
        EXPECT_FALSE (controller->savePatch (name)) << name;
        EXPECT_FALSE (patchFile (name).exists()) << name;
    }
    // "Rhodes" saves although it names a built-in patch; loading that name still gives the
    // built-in rack.
    for (const auto* name : { "Test1", "Rhodes" })
        EXPECT_TRUE (controller->savePatch (name)) << name;
    EXPECT_TRUE (controller->getPatchList().contains ("Test1"));
}

TEST_F (PatchSavingTest, SavingKeepsTheTextsOrderIsRepeatableAndLeavesTheCurrentName)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    ASSERT_TRUE (controller->savePatch ("Copy"));
    const auto keys = keysOf (patchFile ("Copy"));
    // Only the first twelve keys are compared; they fix the order in which saving writes the
    // patch.
    EXPECT_EQ (juce::StringArray (keys.begin(), 12),
               juce::StringArray ({ "instrument-gain", "instrument-32", "instrument-64", "velocity-tone", "tool",
                                    "description", "midimachine2", "midimachine2-state", "instrument-state-32",
                                    "instrument-state-64", "reverb", "reverb-state" }));
    // Saving under another name leaves the current patch name and the settings entry unchanged.
    EXPECT_EQ (controller->getCurrentPatchName(), "Rhodes");
    EXPECT_EQ (controller->getSettingsFile().getValue ("patch"), "Rhodes");

    const auto first = patchFile ("Copy").loadFileAsString();
    ASSERT_TRUE (controller->savePatch ("Copy"));
    // Saving again with nothing changed must produce exactly the same text.
    EXPECT_EQ (patchFile ("Copy").loadFileAsString(), first);

    // Name-only cabinets: the empty slot writes the name and no state.
    EXPECT_EQ (valueOf (patchFile ("Copy"), "amp-cabinet"), "");
    EXPECT_EQ (valueOf (patchFile ("Copy"), "amp-cabinet-state"), "<none>");
    EXPECT_EQ (valueOf (patchFile ("Copy"), "reverb"), "Reverb");
    EXPECT_NE (valueOf (patchFile ("Copy"), "reverb-state"), "");
    EXPECT_EQ (valueOf (patchFile ("Copy"), "amp-32"), "");
    EXPECT_EQ (valueOf (patchFile ("Copy"), "amp-state-64"), "");

    // The loaded copy gives the same rack.
    const auto saved = rack();
    ASSERT_TRUE (controller->loadPatch ("Copy"));
    EXPECT_EQ (rack(), saved);
}

TEST_F (PatchSavingTest, AHostedPlugInWritesOnlyThisBuildsKeys)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Test Piano"));
    // The macro holds the path of a test plug-in bundle; each plugin format scans it, and exactly
    // one description must be found.
    const juce::File fixture (CORVANE_GAIN_FIXTURE_BUNDLE);
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : controller->getEngine()->getPluginFormats().getFormats())
        format->findAllTypesForFile (found, fixture.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    // The free function loadModule returns an error text, and empty means the module was placed in
    // slot 5.
    ASSERT_EQ (loadModule (controller->getSlot (5), *controller->getEngine(), *found[0], {}, 12), "");

    ASSERT_TRUE (controller->savePatch ("Hosted"));
    EXPECT_EQ (valueOf (patchFile ("Hosted"), "instrument-64"), "GainFixture (VST3)");
    EXPECT_EQ (valueOf (patchFile ("Hosted"), "instrument-32"), "MDA Piano");
    // The hosted plug-in goes under the -64 keys, while the -32 keys keep the MDA Piano and its
    // own state.
    EXPECT_NE (valueOf (patchFile ("Hosted"), "instrument-state-32"), valueOf (patchFile ("Hosted"), "instrument-state-64"));
}

TEST_F (PatchSavingTest, AFailedWriteLeavesTheOldFileAsItWas)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Test Piano"));
    ASSERT_TRUE (controller->savePatch ("Piano"));
    const auto before = patchFile ("Piano").loadFileAsString();
    // The description is changed so that the attempted save would have to rewrite the file.
    controller->setPatchDescription ("changed");

    // Root writes through any folder permission: a file-size limit makes the write fail.
    auto outcome = test::ChildProcess::run ([&]
    {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // child, so savePatch can report it.
        std::signal (SIGXFSZ, SIG_IGN);
        // Soft and hard file-size limits of 512 bytes.
        const rlimit limit { 512, 512 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        // Exit code 0 means savePatch reported failure, which the parent expects.
        _exit (controller->savePatch ("Piano") ? 1 : 0);
    });
    ASSERT_TRUE (outcome.exited) << outcome.describe();
    EXPECT_EQ (outcome.exitCode, 0);
    EXPECT_EQ (patchFile ("Piano").loadFileAsString(), before);
    // No temporary ".part" name may remain among the listed patches after the failed write.
    EXPECT_EQ (controller->getPatchList (true).joinIntoString ("|").contains (".part"), false);
}

TEST_F (PatchSavingTest, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Test Piano"));
    ASSERT_TRUE (controller->savePatch ("Alternating"));
    std::mt19937 random (44);
    for (int round = 0; round < 12; ++round)
    {
        // The child keeps saving with alternating descriptions until it is killed in the middle of
        // its work.
        test::ChildProcess child ([&]
        {
            for (int i = 0;; ++i)
            {
                controller->setPatchDescription (i % 2 == 0 ? "first" : "second");
                controller->savePatch ("Alternating");
            }
        });
        ::usleep ((useconds_t) (2000 + random() % 20000));
        child.sendSignal (SIGKILL);
        child.wait();

        const auto description = valueOf (patchFile ("Alternating"), "description");
        // "The built-in Piano." is the description from the first save of Test Piano; any of the
        // three values shows a whole, readable file.
        EXPECT_TRUE (description == "first" || description == "second" || description == "The built-in Piano.") << description;
        for (const auto& name : controller->getPatchList (true))
            EXPECT_FALSE (name.contains (".part")) << name;
    }
}
} // namespace corvane
