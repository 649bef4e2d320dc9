/*
 * Drives the MIDI-machine script editor through the fixture's main component and checks what ends
 * up on disk. Each test writes scripts with put, opens the editor over them, and then clicks,
 * renames, deletes or applies. It then compares the file bytes with saved(), which adds the single
 * zero byte the program writes after the text. The ScriptFileText tests pin down the decoding that
 * loading relies on: the text ends at the first zero, a leading byte order mark is dropped, and
 * bytes that are not well-formed UTF-8 are read as Latin-1. One test makes a save fail by running
 * it in a child process under a file size limit.
 */
#include "Gui/Editors/ScriptEditorFixture.h"

#include "Engine/Platform/AtomicFileWriter.h"
#include "Patches/FactoryScripts.h"
#include "Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace corvane
{
namespace
{
using test::ScriptEditorFixture;

// Adds a folder beside the scripts folder, under the fixture's data home, so that links can point
// outside the scripts folder.
class ScriptEditorTest : public ScriptEditorFixture
{
protected:
    void SetUp() override
    {
        ScriptEditorFixture::SetUp();
        outside = dataHome.getChildFile ("Outside");
        ASSERT_TRUE (outside.createDirectory());
    }

    // Makes `at` a symbolic link to `target`. The test stops if the call fails, for example when
    // `at` already exists.
    static void link (const juce::File& target, const juce::File& at)
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    }

    juce::File outside;
};

TEST (ScriptFileTextTest, OnlyWellFormedUtf8IsTakenAsUtf8)
{
    // Each case pairs raw bytes with whether they count as UTF-8. strlen gives the length, so no
    // case may contain a zero byte.
    const std::pair<const char*, bool> cases[] = {
        { "plain ascii", true },
        { "\xe2\x82\xac and \xf0\x9f\x8e\xb8", true }, // euro sign and a four-byte character
        { "caf\xc3\xa9", true },
        { "caf\xe9", false },                          // Latin-1
        { "\xc0\xaf", false },                         // overlong "/"
        { "\xe0\x80\xaf", false },                     // overlong in three bytes
        { "\xed\xa0\x80", false },                     // a surrogate
        { "\xf4\x90\x80\x80", false },                 // above U+10FFFF
        { "\xe2\x82", false },                         // cut short at the end
        { "\xe2\x28\xa1", false },                     // a lead byte followed by no continuation
        { "\x80", false },                             // a continuation without a lead
    };
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ (ScriptFileText::isValidUtf8 (bytes, std::strlen (bytes)), valid) << bytes;
}

TEST (ScriptFileTextTest, DecodesUpToTheFirstZeroWithoutTheByteOrderMark)
{
    // The zero ends the text. Subtracting one from sizeof drops only the array's own terminator,
    // so the bytes after the embedded zero are still passed in.
    const char withZero[] = "x = 1\0garbage";
    EXPECT_EQ (ScriptFileText::decode (withZero, sizeof (withZero) - 1), "x = 1");
    const char marked[] = "\xef\xbb\xbfy = 2";
    EXPECT_EQ (ScriptFileText::decode (marked, sizeof (marked) - 1), "y = 2");
    // A byte that cannot start valid UTF-8 is read as the Latin-1 letter of that value, so the
    // result equals the same letter written properly in UTF-8.
    EXPECT_EQ (ScriptFileText::decode ("caf\xe9", 4), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    // A lead byte at the very end is a Latin-1 letter, never a read past the end.
    EXPECT_EQ (ScriptFileText::decode ("a\xf0", 2), juce::String (juce::CharPointer_UTF8 ("a\xc3\xb0")));
}

// Besides the four scripts put here, the list shows the template script the editor creates on
// open. The linked folder's script appears under the link's name, while the loop link and the
// writer's temporary file are left out. The order ignores case, so alpha comes before Beta, yet
// indexOf matches paths exactly.
TEST_F (ScriptEditorTest, ListsEveryScriptBelowTheFolderSortedByItsRelativePath)
{
    put ("Zeta", "z = 1");
    put ("alpha", "a = 1");
    put ("Beta", "b = 1");
    put ("Helpers/Scales", "s = 1");
    ASSERT_TRUE (outside.getChildFile ("Far.lua").replaceWithText ("f = 1"));
    link (outside, folder().getChildFile ("Linked"));
    link (folder(), folder().getChildFile ("Helpers/Loop")); // back to an ancestor: never followed
    // A write in progress: the atomic writer's temporary file of a script.
    const auto temporary = AtomicFileWriter::temporaryFileFor (script ("Gamma"));
    ASSERT_TRUE (temporary.replaceWithText ("g = 1"));

    auto& editor = open();
    EXPECT_EQ (rows (editor), juce::StringArray ({ "alpha", "Beta", "Helpers/Scales", "Linked/Far", "My MIDI Machine", "Zeta" }));
    // Listed through the link, as the path the user put it under.
    EXPECT_EQ (editor.getFiles()[3].getFullPathName(), folder().getChildFile ("Linked/Far.lua").getFullPathName());
    EXPECT_EQ (editor.indexOf (script ("beta")), -1) << "paths compare exactly";
    EXPECT_EQ (editor.indexOf (script ("Beta")), 1);
}

TEST_F (ScriptEditorTest, SwitchingFilesSavesTheEditedTextBeforeTheNextLoads)
{
    put ("A", "a = 1\n");
    put ("B", "b = 2\n");
    auto& editor = open();
    clickScript (editor, "A");
    // Appending at the end keeps the first line and adds a second, so the saved file must hold
    // both lines.
    editor.getDocument().insertText (editor.getDocument().getNumCharacters(), "a = 3\n");

    // Clicking another row first writes A to disk and then loads B into the same document.
    clickScript (editor, "B");
    EXPECT_EQ (bytesOf (script ("A")), saved ("a = 1\na = 3\n")) << "exactly one zero byte ends the file";
    EXPECT_EQ (editor.getDocument().getAllContent(), "b = 2\n");
    EXPECT_EQ (selectedName (editor), "B");
    EXPECT_EQ (editor.getFileList().getSelectedRow(), editor.indexOf (script ("B")));
}

TEST_F (ScriptEditorTest, LatinOneAndRandomBytesLoadAndSaveAsUtf8)
{
    // Latin-1 bytes with a CRLF line end. Loading must turn the letters into UTF-8 and keep the
    // CR.
    const char latinBytes[] = "-- caf\xe9 na\xefve\r\nx = 1";
    ASSERT_TRUE (script ("Latin").replaceWithData (latinBytes, sizeof (latinBytes) - 1));
    juce::Random random (60);
    juce::MemoryBlock noise (4096);
    // Every byte is between 1 and 255, so the only zero in the block is the one set below.
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (1 + random.nextInt (255));
    noise[3000] = 0; // what follows the first zero is not part of the text
    ASSERT_TRUE (script ("Noise").replaceWithData (noise.getData(), noise.getSize()));
    const char markedBytes[] = "\xef\xbb\xbfm = 1";
    ASSERT_TRUE (script ("Marked").replaceWithData (markedBytes, sizeof (markedBytes) - 1));

    auto& editor = open();
    clickScript (editor, "Latin");
    const juce::String latin (juce::CharPointer_UTF8 ("-- caf\xc3\xa9 na\xc3\xafve\r\nx = 1"));
    EXPECT_EQ (editor.getDocument().getAllContent(), latin);
    clickScript (editor, "Noise");
    const auto noiseText = editor.getDocument().getAllContent();
    // Random bytes are not well-formed UTF-8, so the 3000 bytes before the zero are read as one
    // character each.
    EXPECT_EQ (noiseText.length(), 3000);
    clickScript (editor, "Marked");
    EXPECT_EQ (editor.getDocument().getAllContent(), "m = 1");
    // Each click away from a script saves it, so by this point all three files have been
    // rewritten.
    clickScript (editor, "Latin");

    EXPECT_EQ (bytesOf (script ("Latin")), saved (latin));
    const auto noiseBytes = bytesOf (script ("Noise"));
    EXPECT_EQ (noiseBytes, saved (noiseText));
    // The last byte is the zero terminator, so it is left out of the UTF-8 check.
    EXPECT_TRUE (ScriptFileText::isValidUtf8 (noiseBytes.data(), noiseBytes.size() - 1));
    EXPECT_EQ (bytesOf (script ("Marked")), saved ("m = 1"));
}

// Opening and leaving each factory script and the template must not change a single byte. These
// files already hold exactly what a save would write.
TEST_F (ScriptEditorTest, TheTemplateAndTheDefaultScriptsSaveBackByteForByte)
{
    controller->installDefaultMidiMachines();
    std::map<juce::String, std::string> before;
    for (const auto& name : FactoryScripts::getNames())
        before[name] = bytesOf (script (name));
    // A shorter list here would make the loop below check fewer scripts than the full factory set.
    ASSERT_EQ (before.size(), 14u);

    auto& editor = open();
    EXPECT_EQ (bytesOf (script ("My MIDI Machine")), saved (MidiMachineMode::getTemplate()));
    for (const auto& name : FactoryScripts::getNames())
        clickScript (editor, name);
    clickScript (editor, "My MIDI Machine");
    mainWindow->deleteMainContent(); // saves the last one

    for (const auto& [name, bytes] : before)
        EXPECT_EQ (bytesOf (script (name)), bytes) << name;
    EXPECT_EQ (bytesOf (script ("My MIDI Machine")), saved (MidiMachineMode::getTemplate()));
}

//==============================================================================
TEST_F (ScriptEditorTest, RenamingMovesTheTextOrChangesNothing)
{
    // lands is the path the renamed file should have. errorBox says whether an Error box must be
    // waiting. escape closes the field with Escape instead of Return.
    struct Case
    {
        const char* name;
        const char* lands; // relative path of the new file, "" when nothing is renamed
        bool errorBox;
        bool escape = false;
    };
    // Names inside the folder rename the script and create folders as needed. Taken names and the
    // empty name change nothing and show no box. Paths that lead outside the scripts folder change
    // nothing and raise an error.
    const Case cases[] = {
        { "B", "B.lua", false },
        { "Helpers/New", "Helpers/New.lua", false },
        { "Fresh/Deeper/C", "Fresh/Deeper/C.lua", false },
        { "Taken", "", false },
        { "Helpers/H", "", false },
        { "../x", "", true },
        { "/x", "", true },
        { "a/../../x", "", true },
        { "Out/x", "", true }, // through a link to a folder outside
        { "", "", false },
        { "Escaped", "", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a new main component and fresh folders, so earlier cases leave
        // nothing behind. The Out link is made again because its folder was deleted.
        makeWindow();
        folder().deleteRecursively();
        outside.deleteRecursively();
        ASSERT_TRUE (outside.createDirectory());
        put ("A", "a = 1");
        put ("Taken", "t = 1");
        put ("Helpers/H", "h = 1");
        link (outside, folder().getChildFile ("Out"));
        auto& editor = open();
        clickScript (editor, "A");
        // The document now differs from the file. A successful rename must carry the edited text,
        // and a refused one must leave the file as it was.
        editor.getDocument().replaceAllContent ("a = 2");

        if (c.escape)
        {
            click (editor.getRenameButton());
            editor.getRenameField().setText (c.name, true);
            editor.textEditorEscapeKeyPressed (editor.getRenameField());
        }
        else
        {
            rename (editor, c.name);
        }
        EXPECT_FALSE (editor.getRenameField().isVisible());
        EXPECT_EQ (pendingBoxTitle(), c.errorBox ? "Error" : "");
        // An empty lands means no rename. A keeps its old bytes, the edits stay unsaved in the
        // document, and none of the refused targets was created.
        if (juce::String (c.lands).isNotEmpty())
        {
            const auto target = folder().getChildFile (c.lands);
            EXPECT_EQ (bytesOf (target), saved ("a = 2"));
            EXPECT_FALSE (script ("A").exists());
            EXPECT_EQ (editor.getSelectedFile(), target);
            EXPECT_EQ (slotModuleName(), target.getFileNameWithoutExtension()) << "the renamed script runs";
        }
        else
        {
            EXPECT_EQ (bytesOf (script ("A")), saved ("a = 1"));
            EXPECT_EQ (selectedName (editor), "A");
            EXPECT_EQ (editor.getDocument().getAllContent(), "a = 2");
            EXPECT_EQ (bytesOf (script ("Taken")), saved ("t = 1"));
            // Each path here is one that a refused name could have produced.
            for (const auto& stray : { folder().getParentDirectory().getChildFile ("x.lua"), juce::File ("/x.lua"),
                                       outside.getChildFile ("x.lua"), script ("Escaped") })
                EXPECT_FALSE (stray.exists()) << stray.getFullPathName();
        }
    }
}

// While the rename field is open, any other action must close it without renaming, so the typed
// name never applies to a different file.
TEST_F (ScriptEditorTest, AnOpenRenameFieldRenamesNoOtherFile)
{
    enum class Action { clickOther, newScript, deleteScript };
    for (const auto action : { Action::clickOther, Action::newScript, Action::deleteScript })
    {
        SCOPED_TRACE ((int) action);
        mainWindow->deleteMainContent();
        folder().deleteRecursively();
        put ("A", "a = 1");
        put ("B", "b = 1");
        auto& editor = open();
        clickScript (editor, "A");
        click (editor.getRenameButton());
        editor.getRenameField().setText ("Z", true);

        if (action == Action::clickOther)
            clickScript (editor, "B");
        else
            click (action == Action::newScript ? editor.getNewButton() : editor.getDeleteButton());

        EXPECT_FALSE (editor.getRenameField().isVisible());
        EXPECT_FALSE (script ("Z").exists());
        EXPECT_TRUE (script ("B").exists());
        // Only the delete action removes A, the selected script.
        EXPECT_EQ (script ("A").exists(), action != Action::deleteScript);
        // A later Return has nothing left to rename.
        editor.textEditorReturnKeyPressed (editor.getRenameField());
        EXPECT_FALSE (script ("Z").exists());
    }
}

TEST_F (ScriptEditorTest, ApplyWithTheFieldOpenOnATakenNameLeavesNoInterfaceView)
{
    // A's script creates a knob when it starts, so selecting it builds an interface view.
    put ("A", "function OnStart(info)\n Knob(\"k\", 0, 0, 10, 1)\nend\n");
    put ("B", "b = 1");
    auto& editor = open();
    clickScript (editor, "A");
    ASSERT_NE (editor.getInterfaceView(), nullptr);
    click (editor.getRenameButton());
    editor.getRenameField().setText ("B", true);

    // Apply with a taken name in the field closes the field and leaves no interface view. The
    // module in slot 0 stays the one named A, and switching tabs or resizing must not build the
    // view again.
    click (editor.getApplyButton());
    EXPECT_FALSE (editor.getRenameField().isVisible());
    EXPECT_EQ (editor.getInterfaceView(), nullptr);
    EXPECT_EQ (slotModuleName(), "A");
    click (editor.getInterfaceTab());
    editor.setSize (editor.getWidth() - 10, editor.getHeight());
    EXPECT_EQ (editor.getInterfaceView(), nullptr);

    // The same Apply on a free name renames, and the renamed script shows its widgets.
    click (editor.getScriptTab());
    click (editor.getRenameButton());
    editor.getRenameField().setText ("C", true);
    click (editor.getApplyButton());
    EXPECT_TRUE (script ("C").exists());
    EXPECT_FALSE (script ("A").exists());
    ASSERT_NE (editor.getInterfaceView(), nullptr);
    EXPECT_EQ (editor.getNameLabel().getText(), "C");
}

//==============================================================================
TEST_F (ScriptEditorTest, AWriteCutShortLeavesTheFileTheTextAndTheSelection)
{
    const juce::String old ("-- the saved version\n");
    put ("A", old);
    put ("B", "b = 1");
    auto& editor = open();
    clickScript (editor, "A");
    // Forty lines make the text far larger than the 100-byte file size limit set below, so saving
    // A cannot complete.
    juce::String longer;
    for (int i = 0; i < 40; ++i)
        longer << "print(\"line " << i << "\")\n";
    editor.getDocument().replaceAllContent (longer);

    // Each failed check sets its own bit in faults, and the exit code carries the bits back, so
    // zero means every check held.
    const auto outcome = test::ChildProcess::run ([&]
    {
        std::signal (SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the process
        // The limit is set inside the callback, so only the code run there is bound by it.
        const rlimit limit { 100, 100 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        clickScript (editor, "B");
        int faults = 0;
        faults |= selectedName (editor) != "A" ? 1 : 0;
        faults |= editor.getDocument().getAllContent() != longer ? 2 : 0;
        faults |= pendingBoxTitle() != "Error" ? 4 : 0;
        faults |= editor.getFileList().getSelectedRow() != editor.indexOf (script ("A")) ? 8 : 0;
        mainWindow->closeOverlays();
        click (editor.getCloseButton());
        faults |= mode() != &editor ? 16 : 0; // the close button stays open on a failed save
        ::_exit (faults);
    });
    ASSERT_TRUE (outcome.exited) << outcome.describe();
    EXPECT_EQ (outcome.exitCode, 0);
    // The failed save must leave A's earlier bytes in place.
    EXPECT_EQ (bytesOf (script ("A")), saved (old));
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 3)
        << "A, B and My MIDI Machine: no temporary file left";
}

// A path through a plain file cannot become a folder, so the rename fails with an Error box and
// changes nothing.
TEST_F (ScriptEditorTest, ARenameIntoAFolderThatIsAFileChangesNothing)
{
    put ("A", "a = 1");
    ASSERT_TRUE (folder().getChildFile ("Plain").replaceWithText ("a file, not a folder"));
    auto& editor = open();
    clickScript (editor, "A");
    editor.getDocument().replaceAllContent ("a = 2");

    rename (editor, "Plain/x");
    EXPECT_EQ (pendingBoxTitle(), "Error");
    EXPECT_EQ (bytesOf (script ("A")), saved ("a = 1"));
    EXPECT_EQ (selectedName (editor), "A");
    EXPECT_EQ (editor.getDocument().getAllContent(), "a = 2");
}

//==============================================================================
TEST_F (ScriptEditorTest, DeletingSelectsTheFirstRemainingScriptAndTheLastLeavesAllEmpty)
{
    put ("A", "a = 1");
    put ("B", "b = 1");
    auto& editor = open();
    clickScript (editor, "B");

    // Deleting the selected script B selects A, the first remaining row, loads it and runs it in
    // slot 0.
    click (editor.getDeleteButton());
    EXPECT_FALSE (script ("B").exists());
    EXPECT_EQ (selectedName (editor), "A");
    EXPECT_EQ (editor.getDocument().getAllContent(), "a = 1");
    EXPECT_EQ (slotModuleName(), "A");

    // The second click deletes A and the third deletes the template created on open, which empties
    // the list.
    click (editor.getDeleteButton());
    click (editor.getDeleteButton());
    EXPECT_TRUE (editor.getFiles().isEmpty());
    // With no scripts left, Apply must change nothing, so the same checks run both before and
    // after it.
    for (const bool applied : { false, true })
    {
        if (applied)
            click (editor.getApplyButton());
        EXPECT_EQ (editor.getSelectedFile(), juce::File());
        EXPECT_EQ (editor.getDocument().getAllContent(), "");
        EXPECT_EQ (editor.getConsole().getText(), "") << "nothing runs, so nothing says it does";
        EXPECT_FALSE (controller->getSlot (0).hasProcessor());
        EXPECT_EQ (editor.getInterfaceView(), nullptr);
    }
}

TEST_F (ScriptEditorTest, NewBesideTheDefaultNameNumbersItAndRunsIt)
{
    // Opening creates the template under the default name, so New finds that name taken and adds
    // (2) to it.
    auto& editor = open();
    ASSERT_TRUE (script ("My MIDI Machine").exists());
    click (editor.getNewButton());
    const auto second = folder().getChildFile ("My MIDI Machine(2).lua");
    EXPECT_EQ (bytesOf (second), saved (MidiMachineMode::getTemplate()));
    EXPECT_EQ (editor.getSelectedFile(), second);
    EXPECT_EQ (slotModuleName(), "My MIDI Machine(2)");
    EXPECT_EQ (editor.getConsole().getText(), "Running...");
}
} // namespace
} // namespace corvane
