/*
 * Tests for the MIDI Machine script editor, run through ScriptEditorFixture. Each test opens the
 * editor, drives it with clicks, document edits and timer ticks, and then checks the script file
 * on disk, the console, the machine in slot 0 and where the children sit. Script output reaches
 * the console only after an audio block has run and the editor's timer has fired, so tests that
 * print pair runBlock() with timerCallback(). The default script's expected bytes are kept here
 * and compared with both the saved file and the editor's document.
 */
#include "Gui/Editors/ScriptEditorFixture.h"

#include "Application/ModuleList.h"
#include "Gui/CloseButton.h"
#include "Gui/Editors/VSTEditorViewport.h"
#include "Gui/HelpComponent.h"
#include "Gui/Panels/TWMidiKeyboardComponent.h"
#include "Patches/FactoryScripts.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using test::ScriptEditorFixture;
using MidiMachineModeTest = ScriptEditorFixture;

/** Lines 1-21 of a new script with their own line ends, written out here
    rather than taken from the program. */
std::string templateBytes()
{
    // The mix of "\r\n" and "\n" is part of the expectation: the editor must keep each line end
    // exactly as written. The leading "\r\n" makes the first line empty. The link line is built
    // from midiMachinesPageAddress, so the link parsed by OnStart can be checked against the same
    // value.
    return std::string ("\r\n"
                        "my_parameter_1 = 50\r\n"
                        "my_parameter_2 = 1\r\n"
                        "\n"
                        "function OnNote(channel, pitch, velocity)\n"
                        "\t-- for any note played, send out the exact same note\n"
                        "\tNote(channel, pitch, velocity)\n"
                        "end\r\n"
                        "\n"
                        "function OnFrame(notes)\n"
                        "end\n"
                        "\n"
                        "function OnStart(info)\n"
                        "\t-- assign a description to be displayed in the header\n"
                        "\tinfo.description = \"Midi Machine can do *anything you want* as long as its in the midi domain\"\n"
                        "\tinfo.link = \"")
           + midiMachinesPageAddress
           + "\"\n"
             "\n"
             "\t-- create widgets in the user interface\n"
             "\tKnob(\"my_parameter_1\", 0, 0,100,1)\n"
             "\tList(\"my_parameter_2\", 1, \"option 1\",\"option 2\",\"option 3\")\n"
             "end\n"
             "\n";
}

TEST_F (MidiMachineModeTest, OpeningWithoutTheDefaultScriptCreatesAndRunsIt)
{
    // The section list must hand out a MidiMachineMode named "Midi Machine". It is destroyed and
    // the default script deleted before open(), so opening has to create the file from scratch.
    auto section = sections.createScriptEditor (*mainWindow, *controller);
    ASSERT_NE (dynamic_cast<MidiMachineMode*> (section.get()), nullptr) << "the program's script editor";
    EXPECT_EQ (section->getName(), "Midi Machine");
    section.reset();
    script ("My MIDI Machine").deleteFile();

    auto& editor = open();
    // On disk the script ends with one extra zero byte after the template, while the editor's
    // document holds the template alone.
    EXPECT_EQ (bytesOf (script ("My MIDI Machine")), templateBytes() + std::string (1, '\0'));
    EXPECT_EQ (editor.getDocument().getAllContent().toStdString(), templateBytes());
    EXPECT_EQ (editor.getConsole().getText(), "Running...");
    // A newly created script is run at once: the machine exists, it is slot 0's processor, and its
    // OnStart description fills the header labels.
    ASSERT_NE (editor.getMachine(), nullptr);
    EXPECT_EQ (controller->getSlotProcessor (0).get(), editor.getMachine());
    EXPECT_EQ (editor.getNameLabel().getText(), "My MIDI Machine");
    EXPECT_EQ (editor.getDescriptionLabel().getText(),
               "Midi Machine can do *anything you want* as long as its in the midi domain");
    EXPECT_EQ (editor.getLinkButton().getButtonText(), midiMachinesPageAddress);
    // The link button shows the address as its text but carries no URL.
    EXPECT_TRUE (editor.getLinkButton().getURL().isEmpty()) << "the framework must never open the link itself";

    // The Interface tab shows the knob and the list the script declared.
    click (editor.getInterfaceTab());
    // The view exists only while a machine runs, hence the null check. Showing it hides the code
    // editor and disables Apply.
    auto* view = editor.getInterfaceView();
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->isVisible());
    EXPECT_FALSE (editor.getCodeEditor().isVisible());
    EXPECT_FALSE (editor.getApplyButton().isEnabled());
    EXPECT_GT (view->getNumSections(), 0);
    juce::StringArray names;
    editor.getMachine()->getParameterNames (names);
    EXPECT_EQ (names, juce::StringArray ({ "my_parameter_1", "my_parameter_2" }));
    click (editor.getScriptTab());
    EXPECT_FALSE (view->isVisible());
    EXPECT_TRUE (editor.getCodeEditor().isVisible());
}

TEST_F (MidiMachineModeTest, ASyntaxErrorOnLineTwelveLeavesTheSlotEmptyAndNoView)
{
    // Eleven valid assignments followed by "if then" put the syntax error on the twelfth script
    // line, which the console message must name at its start.
    juce::String text;
    for (int line = 1; line <= 11; ++line)
        text << "x" << line << " = " << line << "\n";
    text << "if then\n";
    put ("Broken", text);
    auto& editor = open();
    // The default script still runs here, so a view exists before the broken script is chosen. The
    // checks after the click show that the failure removes the view along with the slot's
    // processor.
    ASSERT_NE (editor.getInterfaceView(), nullptr);

    clickScript (editor, "Broken");
    EXPECT_TRUE (editor.getConsole().getText().startsWith ("Line 12: ")) << editor.getConsole().getText();
    EXPECT_FALSE (controller->getSlot (0).hasProcessor());
    EXPECT_EQ (editor.getMachine(), nullptr);
    EXPECT_EQ (editor.getInterfaceView(), nullptr);
    // Neither a tab switch nor a resize, which lays the children out again, may build a view while
    // no machine runs.
    click (editor.getInterfaceTab());
    editor.setSize (editor.getWidth(), editor.getHeight() - 10);
    EXPECT_EQ (editor.getInterfaceView(), nullptr);
}

TEST_F (MidiMachineModeTest, PrintedLinesReachTheConsoleNewestFirstWithoutColourWords)
{
    put ("Printer", "n = 0\n"
                    "function OnFrame(notes)\n"
                    "  n = n + 1\n"
                    "  if n == 1 then Print(\"blue 5\") Print(\"RED x\") Print(\"greenery\") Print(\"plain\") end\n"
                    "  if n == 2 then for i = 1, 7 do Print(\"line \" .. i) end end\n"
                    "end\n");
    auto& editor = open();
    clickScript (editor, "Printer");
    EXPECT_EQ (editor.getConsole().getText(), "Running...");
    editor.timerCallback();
    EXPECT_EQ (editor.getConsole().getText(), "Running...") << "no block ran yet";

    runBlock();
    editor.timerCallback();
    // Traced: "blue 5" becomes " 5", "RED x" becomes " x", "greenery" becomes "ery", and "plain"
    // is unchanged. Newest first, they read plain, ery, x, 5.
    EXPECT_EQ (editor.getConsole().getText(), "plain\nery\n x\n 5");

    runBlock();
    editor.timerCallback();
    EXPECT_EQ (editor.getConsole().getText(), "line 7\nline 6\nline 5\nline 4\nline 3\nline 2");
}

TEST_F (MidiMachineModeTest, PanicEndsAHeldNoteAndTheMachinesEchoInTheNextBlock)
{
    auto& editor = open();
    ASSERT_NE (editor.getMachine(), nullptr);
    // The default script echoes each incoming note, so this note-on reaches the output through the
    // machine.
    ASSERT_TRUE (controller->sendNote (40, 100));
    const auto started = played();
    EXPECT_TRUE (juce::String (started).contains ("Note on E1")) << started;

    // Panic must send the note-off without starting anything new. A further played() must be
    // empty, so the echo does not start the note again in the next block.
    click (editor.getPanicButton());
    const auto ended = played();
    EXPECT_TRUE (juce::String (ended).contains ("Note off E1")) << ended;
    EXPECT_FALSE (juce::String (ended).contains ("Note on")) << ended;
    EXPECT_EQ (played(), "") << "nothing is left sounding";
}

TEST_F (MidiMachineModeTest, TheElevenHelpPagesSitOnTheirChildren)
{
    auto& editor = open();
    click (editor.getInterfaceTab());
    // Creating the help component while the Interface tab is active switches back to the Script
    // tab.
    std::unique_ptr<HelpComponent> help (editor.createHelpComponent (0));
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getTitle(), "MIDI Machine, Interactive Help Pages");
    EXPECT_TRUE (editor.getScriptTab().getToggleState());
    EXPECT_TRUE (editor.getCodeEditor().isVisible());

    // Each help page id is paired with the child it covers. The rectangles are in main window
    // coordinates, so each child's bounds are converted with getLocalArea before comparing.
    const std::pair<int, juce::Component*> pages[] = {
        { 79, &editor.getInterfaceTab() }, { 80, &editor.getScriptTab() },   { 81, &editor.getApplyButton() },
        { 82, &editor.getPanicButton() },  { 83, &editor.getNewButton() },   { 84, &editor.getRenameButton() },
        { 85, &editor.getDeleteButton() }, { 86, &editor.getCodeEditor() },  { 87, &editor.getFileList() },
        { 88, &editor.getConsole() },      { 89, &editor.getKeyboard() },
    };
    const auto* rectangles = editor.getHelpRectangles();
    ASSERT_NE (rectangles, nullptr);
    EXPECT_EQ (rectangles->size(), 11u);
    for (const auto& [id, child] : pages)
    {
        ASSERT_EQ (rectangles->count (id), 1u) << id;
        EXPECT_EQ (rectangles->at (id), mainWindow->getLocalArea (child, child->getLocalBounds())) << id;
    }
}

TEST_F (MidiMachineModeTest, ChildrenSitWhereTheLayoutPutsThem)
{
    auto& editor = open();
    editor.setBounds (0, 0, 1000, 600);
    // At 1000 by 600 the row is 26 and u = 26 / 6 = 4. So m = (1000 - 44) / 10 = 95, tabY = 30,
    // top = 60, keys = 78, column = 66, listX = 1000 - 198 - 4 = 798, and editorHeight = 600 - 60
    // - 104 - 78 - 8 = 350.
    const int row = editor.getRowHeight(), u = row / 6, w = 1000, h = 600;
    ASSERT_EQ (row, 26);
    const int m = (w - 11 * u) / 10;
    const int tabY = row + u, top = tabY + row + u, keys = 3 * row;
    const int column = w / 15, listX = w - 3 * column - u;
    const int editorHeight = h - top - 4 * row - keys - 2 * u;
    using R = juce::Rectangle<int>;
    // Fractions are truncated: the close button sits at x = (int) (1000 - 49.4) = 950, y = 10,
    // size 39. The first tab sits at (int) 237.5 + 12 = 249, and each further tab is m + u = 99 to
    // the right.
    const std::pair<juce::Component*, R> expected[] = {
        { &editor.getCloseButton(), R ((int) (w - 1.9 * row), (int) (0.4 * row), (int) (1.5 * row), (int) (1.5 * row)) },
        { &editor.getDescriptionLabel(), R (2 * u, 0, w - 2 * (u + row), row) },
        { &editor.getNameLabel(), R (2 * u, (int) (0.9 * row), 2 * m, (int) (1.5 * row)) },
        { &editor.getRenameField(), R (2 * u, (int) (1.1 * row), 2 * m, row) },
        { &editor.getInterfaceTab(), R ((int) (2.5 * m) + 3 * u, tabY, m, row) },
        { &editor.getScriptTab(), R ((int) (2.5 * m) + 3 * u + (m + u), tabY, m, row) },
        { &editor.getApplyButton(), R ((int) (2.5 * m) + 3 * u + 2 * (m + u), tabY, m, row) },
        { &editor.getPanicButton(), R ((int) (2.5 * m) + 3 * u + 3 * (m + u), tabY, m, row) },
        { &editor.getLinkButton(), R ((int) (0.7 * w), row + u / 2, (int) (0.3 * w) - 2 * row, row) },
        { &editor.getRenameButton(), R (listX, top, column, row) },
        { &editor.getNewButton(), R (listX + column, top, column, row) },
        { &editor.getDeleteButton(), R (listX + 2 * column, top, column, row) },
        { &editor.getFileList(), R (listX, top + row + u, 3 * column, h - keys - u - (top + row + u)) },
        { &editor.getCodeEditor(), R (u, top, listX - 2 * u, editorHeight) },
        { &editor.getConsole(), R (u, top + editorHeight + u, listX - 2 * u, 4 * row) },
        { editor.getInterfaceView(), R (3 * u, top + 3 * u, w - 2 * (m + u) - 5 * u, h - keys - 5 * u - (top + 3 * u)) },
        { &editor.getKeyboard(), R (0, h - keys, w, keys) },
    };
    for (const auto& [child, bounds] : expected)
    {
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getBounds(), bounds) << child->getName() << " " << child->getComponentID();
    }
    EXPECT_EQ (editor.getFileList().getHeaderHeight(), row);
    // File list rows are (int) (0.8 * 26) = 20 high.
    EXPECT_EQ (editor.getFileList().getRowHeight(), (int) (0.8 * row));
    EXPECT_EQ (editor.getFileList().getHeader().getColumnName (1), "  Files");
}

TEST_F (MidiMachineModeTest, AfterClosingAScriptSavedUnderANewNameIsOfferedAndKeepsRunning)
{
    auto& editor = open();
    // The edit makes the document differ from the default, so the renamed file's content shows the
    // edit was saved under the new name.
    editor.getDocument().insertText (0, "-- mine\n");
    rename (editor, "Renamed");
    ASSERT_EQ (slotModuleName(), "Renamed");
    EXPECT_EQ (controller->getPluginListForSlot (0).findByName ("Renamed"), nullptr) << "not offered before closing";

    // Closing deletes the editor. Only then is the new name offered in the slot's list and the old
    // one dropped, while the slot keeps running the renamed script.
    click (editor.getCloseButton());
    EXPECT_EQ (mode(), nullptr) << "the close button deletes the editor";
    EXPECT_NE (controller->getPluginListForSlot (0).findByName ("Renamed"), nullptr);
    EXPECT_EQ (controller->getPluginListForSlot (0).findByName ("My MIDI Machine"), nullptr);
    EXPECT_EQ (slotModuleName(), "Renamed");
    EXPECT_TRUE (juce::String (bytesOf (script ("Renamed"))).startsWith ("-- mine\n"));
}
} // namespace
} // namespace corvane
