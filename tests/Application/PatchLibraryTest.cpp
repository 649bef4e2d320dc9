/*
 * Exercises the controller's patch library through `PatchFixture`. The tests cover the sorted and
 * cached patch list, creating, renaming and deleting patch files, and which names count as user
 * patches or as taken. They also check that names reaching outside the patches folder are refused
 * by every operation.
 */
#include "Application/PatchFixture.h"
#include "Patches/PatchLibrary.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using PatchLibraryTest = test::PatchFixture;
} // namespace

// Built-ins and files appear together, sorted without regard to case. "Default" appears twice, as
// a built-in and as a file, and kind 10 adds "Test Piano". The dot file is left out.
TEST_F (PatchLibraryTest, TheListHoldsTheBuiltInsAndTheFilesInCaseInsensitiveOrder)
{
    const std::pair<int, juce::StringArray> editions[] = {
        { 20, { "a", "Default", "Default", "Rhodes", "sub/b", "Zed" } },
        { 10, { "a", "Default", "Default", "Rhodes", "sub/b", "Test Piano", "Zed" } },
    };
    for (const auto& [kind, expected] : editions)
    {
        start (kind);
        patches().deleteRecursively(); // the start wrote the edition's factory set
        for (const auto* name : { "a", "Zed", "sub/b", "Default", "Rhodes" })
            writePatch (name, {});
        writeText (".hidden", "<patch/>");
        EXPECT_EQ (controller->getPatchList (true), expected) << kind;
        // A list made before files appear is kept until a rescan.
        writePatch ("later", {});
        EXPECT_FALSE (controller->getPatchList().contains ("later"));
        EXPECT_TRUE (controller->getPatchList (true).contains ("later"));
        // The files and controller are dropped so the next kind starts from nothing.
        patches().deleteRecursively();
        controller.reset();
    }
}

// Passing false writes an empty patch tree and refuses an existing name. Passing true saves the
// current state and is refused wherever saving is, as for "Test 2".
TEST_F (PatchLibraryTest, CreateRenameAndDelete)
{
    start (20);
    EXPECT_TRUE (controller->createPatch ("Default", false));
    EXPECT_EQ (patchFile ("Default").loadFileAsString(), PatchFile::toText (PatchTree().getValueTree()));
    EXPECT_FALSE (controller->createPatch ("Default", false));
    // From the current state, saving's refusals apply.
    EXPECT_FALSE (controller->createPatch ("Test 2", true));
    EXPECT_TRUE (controller->createPatch ("Current", true));

    writePatch ("bass", { { "tool", "Keyboard" } });
    writePatch ("taken", {});
    EXPECT_TRUE (controller->renamePatch ("bass", "Bass"));  // names differ in case on this file system
    EXPECT_FALSE (patchFile ("bass").exists());
    EXPECT_TRUE (controller->renamePatch ("Bass", "Free"));
    EXPECT_TRUE (controller->getPatchList().contains ("Free"));
    EXPECT_FALSE (controller->renamePatch ("Free", "taken"));
    EXPECT_TRUE (patchFile ("Free").existsAsFile());
    EXPECT_FALSE (controller->renamePatch ("gone", "other"));
    EXPECT_FALSE (controller->renamePatch ("Free", "Free")); // the target is taken

    ASSERT_TRUE (controller->loadPatch ("Free"));
    ASSERT_TRUE (controller->deletePatch ("taken"));
    EXPECT_EQ (controller->getCurrentPatchName(), "Free");
    EXPECT_EQ (rack()[4], "Keyboard");
    // Deleting the loaded patch switches to "Default", and the patch's module leaves slot 4.
    ASSERT_TRUE (controller->deletePatch ("Free"));
    EXPECT_EQ (controller->getCurrentPatchName(), "Default");
    EXPECT_EQ (rack()[4], "");
    EXPECT_FALSE (controller->deletePatch ("Free"));
    EXPECT_FALSE (controller->getPatchList().contains ("Free"));
}

// Built-in names are not user patches in any case, and an unused name is one. "" stands for the
// current patch and counts as a user patch once a file patch has been loaded. `patchExists`
// matches built-ins in any case.
TEST_F (PatchLibraryTest, UserPatchesAndTakenNames)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    EXPECT_FALSE (controller->isUserPatch (""));
    for (const auto* name : { "default", "TEST PIANO", "rhodes" })
        EXPECT_FALSE (controller->isUserPatch (name)) << name;
    EXPECT_TRUE (controller->isUserPatch ("Mine"));
    writePatch ("Mine", {});
    ASSERT_TRUE (controller->loadPatch ("Mine"));
    EXPECT_TRUE (controller->isUserPatch (""));
    ASSERT_TRUE (controller->loadPatch (""));
    EXPECT_TRUE (controller->isUserPatch (""));

    EXPECT_TRUE (controller->patchExists ("TEST 123"));
    EXPECT_TRUE (controller->patchExists ("DeFault"));
    EXPECT_TRUE (controller->patchExists ("Mine"));
    EXPECT_FALSE (controller->patchExists ("Yours"));
}

// Empty, parent-relative, absolute and home-relative names all report as existing, so they are
// never offered as free. Every operation refuses them, and the sibling folder, the "mine" file and
// the current patch stay as they were.
TEST_F (PatchLibraryTest, NamesOutsideThePatchesFolderAreRefusedByEveryOperation)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    const auto sibling = patches().getSiblingFile ("Elsewhere");
    ASSERT_TRUE (sibling.createDirectory());
    ASSERT_TRUE (sibling.getChildFile ("x.vpatch").replaceWithText ("<patch/>"));
    writePatch ("mine", {});

    for (const auto* name : { "", "../x", "../Elsewhere/x", "a/../../x", "/abs", "~/x" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (controller->patchExists (name));
        EXPECT_FALSE (controller->savePatch (name));
        EXPECT_FALSE (controller->createPatch (name, false));
        EXPECT_FALSE (controller->createPatch (name, true));
        EXPECT_FALSE (controller->renamePatch ("mine", name));
        EXPECT_FALSE (controller->renamePatch (name, "copied"));
        EXPECT_FALSE (controller->deletePatch (name));
        // "" is skipped because loading "" succeeds, as the previous test shows.
        if (juce::String (name).isNotEmpty())
        {
            EXPECT_FALSE (controller->loadPatch (name));
        }
    }
    EXPECT_EQ (sibling.getChildFile ("x.vpatch").loadFileAsString(), "<patch/>");
    EXPECT_EQ (sibling.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (patchFile ("mine").existsAsFile());
    EXPECT_EQ (controller->getCurrentPatchName(), "Rhodes");

    // Subfolders inside the patches folder remain allowed for every operation.
    EXPECT_TRUE (controller->savePatch ("sub/x"));
    EXPECT_TRUE (patchFile ("sub/x").existsAsFile());
    EXPECT_TRUE (controller->loadPatch ("sub/x"));
    EXPECT_TRUE (controller->renamePatch ("sub/x", "sub/y"));
    EXPECT_TRUE (controller->deletePatch ("sub/y"));
    sibling.deleteRecursively();
}
} // namespace corvane
