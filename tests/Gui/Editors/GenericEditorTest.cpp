/*
 * Tests the generic parameter editor. The VSTEditorViewport lays a module's parameters out in
 * sections following the module's layout list, with a widget per parameter: ParameterSlider knobs,
 * ParameterTextLabel displays and ParameterFileBrowser path choosers. AudioProcessorEditorMode2
 * places that viewport under a top band and adds a program selector when there are programs. Each
 * test puts an EditorStub with chosen parameters and layout into slot 5, then checks bounds
 * together with the stub's recorded writes and the row counts it was asked for. FileChooserTest
 * adds a folder holding two files and a subfolder for the path-browsing tests.
 */
#include "Gui/Editors/EditorFixture.h"
#include "Engine/Processors/EditorKind.h"
#include "Gui/Editors/AudioProcessorEditorMode2.h"
#include "Gui/Editors/ParameterFileBrowser.h"
#include "Gui/Editors/ParameterSlider.h"
#include "Gui/Editors/ParameterTextLabel.h"
#include "Gui/Editors/VSTEditorViewport.h"
#include "Gui/TWProgramList.h"
#include "MidiProcessors/Lua/LuaMidiProcessor.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
using Parameter = EditorStub::Parameter;

class GenericEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        build();
    }

    // The viewport and the editor hold references to the window and the slot's module, so they go
    // before the fixture's TearDown.
    void TearDown() override
    {
        viewport.reset();
        editor.reset();
        EditorFixture::TearDown();
    }

    // Replaces slot 5's processor with a new stub that the slot owns. An empty layout makes the
    // stub fall back to the base class's layout.
    EditorStub& stub (std::vector<Parameter> parameters, std::vector<int> layout = {})
    {
        auto& module = put (5, "Stub", genericParameterEditor);
        module.parameters = std::move (parameters);
        module.layout = std::move (layout);
        return module;
    }

    // Replaces any earlier viewport; setting the size is what lays out the grid.
    VSTEditorViewport& makeViewport (EditorStub& module, int w = 300, int h = 300)
    {
        viewport = std::make_unique<VSTEditorViewport> (*window, module);
        viewport->setSize (w, h);
        return *viewport;
    }

    std::unique_ptr<VSTEditorViewport> viewport;
    std::unique_ptr<AudioProcessorEditorMode2> editor;
};

// Gives n sliders named "Knob 0", "Knob 1" and so on, each with the Parameter defaults: range 0 to
// 1, step 0.01, value 0.
std::vector<Parameter> knobs (int n)
{
    std::vector<Parameter> parameters;
    for (int i = 0; i < n; ++i)
        parameters.push_back ({ "Knob " + juce::String (i) });
    return parameters;
}
} // namespace

TEST_F (GenericEditorTest, TheGridFollowsTheLayoutList)
{
    struct Case
    {
        const char* name;
        std::vector<int> layout;
        std::vector<Parameter> parameters;
        int cell;
        std::vector<juce::Rectangle<int>> sections;
    };
    const Parameter text { "About", Parameterized::textField };
    // In these layouts, -2 splits the list into sections stacked one above the other (y 8 and
    // 157). Each -1 starts a new section beside the last. A run of two -1s leaves an empty section
    // of zero width between the two knobs.
    const std::vector<Case> cases {
        { "two lines of two", { 0, 1, -2, 2, 3 }, knobs (4), 142, { { 8, 8, 284, 142 }, { 8, 157, 284, 142 } } },
        { "a gap", { 0, -1, 1 }, knobs (2), 150, { { 0, 8, 150, 150 }, { 157, 8, 150, 150 } } },
        { "two gaps", { 0, -1, -1, 1 }, knobs (2), 150,
          { { 0, 8, 150, 150 }, { 157, 8, 0, 150 }, { 164, 8, 150, 150 } } },
        { "a text display too wide for its line", { 0 }, { text }, 285, { { 7, 14, 570, 285 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& view = makeViewport (stub (c.parameters, c.layout));
        ASSERT_EQ (view.getNumSections(), (int) c.sections.size());
        for (int i = 0; i < view.getNumSections(); ++i)
            EXPECT_EQ (view.getSection (i)->getBounds(), c.sections[(size_t) i]) << i;
        auto* first = view.getSection (0)->getWidget (0);
        ASSERT_NE (first, nullptr);
        // Every widget is one cell tall and as wide as its width units in cells. The text display
        // takes 2 units (see the text-display test), hence 2 * 285 = 570.
        EXPECT_EQ (first->getHeight(), c.cell);
        EXPECT_EQ (first->getWidth(), c.cell * first->getWidthUnits());
    }
}

TEST_F (GenericEditorTest, PreferredWidthCountsTheRowsThatFit)
{
    auto& column = stub (knobs (3));
    auto& view = makeViewport (column);
    EXPECT_EQ (view.getPreferredWidth (300), 106); // one knob a row: 1.5 cells of 300 / (4 x 1.05)
    // askedRows records the maxRows the viewport passed to getParameterLayout: 4 rows at height
    // 300 and none at height 60.
    EXPECT_EQ (column.askedRows.back(), 4);
    EXPECT_EQ (view.getPreferredWidth (60), 85); // no row of knobs fits: one row as tall as the space
    EXPECT_EQ (column.askedRows.back(), 0);
    // Adding a -2 line break changes the preferred width without rebuilding the viewport, because
    // the layout is read again on each call.
    column.layout = { 0, 1, -2, 2, 0 };
    EXPECT_EQ (view.getPreferredWidth (300), 142);
}

TEST_F (GenericEditorTest, ResizingRebuildsTheGridFromTheModule)
{
    auto& module = stub (knobs (2));
    auto& view = makeViewport (module);
    auto* knob = dynamic_cast<ParameterSlider*> (view.getSection (0)->getWidget (0));
    ASSERT_NE (knob, nullptr);
    // The value changes in the stub only, with no write through the knob.
    module.parameters[0].value = 0.75f;
    // Resizing builds new widgets, so the knob pointer has to be fetched again. The new knob reads
    // 0.75 from the module, and 200 / 72 = 2 rows are asked for.
    view.setSize (300, 200);
    knob = dynamic_cast<ParameterSlider*> (view.getSection (0)->getWidget (0));
    ASSERT_NE (knob, nullptr);
    EXPECT_DOUBLE_EQ (knob->getKnob().getValue(), 0.75);
    EXPECT_EQ (module.askedRows.back(), 200 / (3 * row));
}

TEST_F (GenericEditorTest, KnobsTakeTheModulesRangeAndWriteThrough)
{
    auto& module = stub ({ { "Room_Size", Parameterized::slider, -12.0, 12.0, 1.0, 3.0f, "3 dB" } });
    // The knob is built directly for parameter index 0, outside any viewport.
    ParameterSlider knob (0, resources.get(), module);
    knob.setSize (100, 100);
    EXPECT_EQ (knob.getKnob().getMinimum(), -12.0);
    EXPECT_EQ (knob.getKnob().getMaximum(), 12.0);
    EXPECT_EQ (knob.getKnob().getInterval(), 1.0);
    EXPECT_EQ (knob.getKnob().getValue(), 3.0);
    // The underscore in the module's name is shown as a space.
    EXPECT_EQ (knob.getNameLabel().getText(), "Room Size");
    EXPECT_EQ (knob.getValueLabel().getText(), "3 dB");
    // Building the knob reads from the module without writing to it.
    EXPECT_TRUE (module.writes.isEmpty());

    // A synchronous change calls setParameter. The stub logs that call and rewrites the text to
    // "v-5.00", and the value label re-reads it.
    knob.getKnob().setValue (-5.0, juce::sendNotificationSync);
    EXPECT_EQ (module.writes, juce::StringArray ({ "set 0 -5.00" }));
    EXPECT_EQ (knob.getValueLabel().getText(), "v-5.00");

    module.parameters[0].value = 7.0f;
    module.parameters[0].text = "7 dB";
    // refresh pulls the value and the text from the module without writing back, so only the
    // earlier write is on record.
    knob.refresh();
    EXPECT_EQ (knob.getKnob().getValue(), 7.0);
    EXPECT_EQ (knob.getValueLabel().getText(), "7 dB");
    EXPECT_EQ (module.writes.size(), 1);

    // In a 100 x 100 widget, the knob is a 60-pixel square and the name label a 25-pixel band near
    // the top.
    EXPECT_EQ (knob.getKnob().getBounds(), juce::Rectangle<int> (20, 40, 60, 60));
    EXPECT_EQ (knob.getNameLabel().getBounds(), juce::Rectangle<int> (0, 5, 100, 25));
}

TEST_F (GenericEditorTest, AScriptsListIsAKnobOverItsItems)
{
    const auto script = dataHome.getChildFile ("Modes.lua");
    // The script declares a twelve-item list named mode with mode = 3 at start. The knob maps it
    // to 1 through 12 in steps of 1, and the value label shows the item name at the current
    // position: 3 gives "c", 5 gives "e".
    ASSERT_TRUE (script.replaceWithText (R"(
mode = 3
function OnStart()
  List("mode", 0, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l")
end)"));
    juce::String error;
    auto machine = LuaMidiProcessor::createFromFile (script, dataHome, error);
    ASSERT_NE (machine, nullptr) << error;
    ParameterSlider knob (0, resources.get(), *machine);
    EXPECT_EQ (knob.getKnob().getMinimum(), 1.0);
    EXPECT_EQ (knob.getKnob().getMaximum(), 12.0);
    EXPECT_EQ (knob.getKnob().getInterval(), 1.0);
    EXPECT_EQ (knob.getValueLabel().getText(), "c");
    knob.getKnob().setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (knob.getValueLabel().getText(), "e");
}

TEST_F (GenericEditorTest, TextDisplaysPaintTheModulesCurrentText)
{
    auto& module = stub ({ { "About", Parameterized::textField, 0, 0, 0, 0.0f, "" } });
    ParameterTextLabel display (0, resources.get(), module);
    display.setSize (200, 100);
    // Each call paints the display afresh, so text changed directly on the stub shows without any
    // refresh call.
    const auto lightPixels = [&] { return countPixels (paint (display), juce::Colour (0xffd3d3d3), 40); };
    EXPECT_EQ (lightPixels(), 0);
    module.parameters[0].text = "Plays the chord's root";
    EXPECT_GT (lightPixels(), 20);
    EXPECT_EQ (display.getWidthUnits(), 2);
}

TEST_F (GenericEditorTest, TheGenericEditorKeepsItsTopBandAndItsProgramSelector)
{
    auto& module = stub (knobs (2));
    // Two knobs and no programs: the stub reports one program, so there is no selector.
    editor = std::make_unique<AudioProcessorEditorMode2> (*window, *controller, 5);
    ASSERT_NE (editor->getViewport(), nullptr);
    EXPECT_EQ (editor->getProgramList(), nullptr);
    // At width 48 the viewport gets empty bounds. At 60 it is inset by g at the sides and the
    // bottom and starts below a 36-pixel top band: 300 - 36 = 264.
    editor->setSize (48, 300);
    EXPECT_EQ (editor->getViewport()->getBounds(), juce::Rectangle<int>());
    editor->setSize (60, 300);
    EXPECT_EQ (editor->getViewport()->getBounds(), juce::Rectangle<int> (4, 36, 52, 264));
    // The preferred width is the viewport's width for the 264-pixel height plus g on each side.
    EXPECT_EQ (editor->getPreferredWidth (300), editor->getViewport()->getPreferredWidth (264) + 2 * g);

    module.programs = { "Warm", "Bright" };
    // Programs are only looked at when the editor is built, so it is rebuilt after they are set.
    editor = std::make_unique<AudioProcessorEditorMode2> (*window, *controller, 5);
    ASSERT_NE (editor->getProgramList(), nullptr);
    editor->setSize (200, 300);
    // The selector sits at the top right and ends at 196 = 200 - g.
    EXPECT_EQ (editor->getProgramList()->getBounds(), juce::Rectangle<int> (112, 4, 84, 24));
    EXPECT_EQ (editor->getProgramList()->getNumItems(), 2);

    // An emptied slot: no name, no grid, 100 pixels.
    controller->getSlot (5).clear();
    editor = std::make_unique<AudioProcessorEditorMode2> (*window, *controller, 5);
    EXPECT_EQ (editor->getViewport(), nullptr);
    EXPECT_EQ (editor->getName(), "");
    EXPECT_EQ (editor->getPreferredWidth (300), 100);
}

//==============================================================================
class FileChooserTest : public GenericEditorTest
{
protected:
    // b.sfz is created before a.sfz, so the list's a, b, c order does not come from the order of
    // creation.
    void SetUp() override
    {
        GenericEditorTest::SetUp();
        folder = dataHome.getChildFile ("Banks");
        ASSERT_TRUE (folder.getChildFile ("c").createDirectory());
        ASSERT_TRUE (folder.getChildFile ("b.sfz").replaceWithText ("b"));
        ASSERT_TRUE (folder.getChildFile ("a.sfz").replaceWithText ("a"));
    }

    // Collects the list's item names in display order.
    static juce::StringArray items (TWList& list)
    {
        juce::StringArray names;
        for (int i = 0; i < list.getNumItems(); ++i)
            names.add (list.getItemName (i));
        return names;
    }

    // Passing true sends the editor's change message, and the loop run delivers it to the chooser.
    void type (ParameterFileBrowser& chooser, const juce::String& text)
    {
        chooser.getPathEditor().setText (text, true);
        runLoop();
    }

    juce::File folder;
};

TEST_F (FileChooserTest, TypedPathsRefillTheListAndAreStored)
{
    const auto a = folder.getChildFile ("a.sfz").getFullPathName();
    auto& module = stub ({ { "Sample_Bank", Parameterized::fileChooser, 0, 0, 0, 0.0f, a } });
    ParameterFileBrowser chooser (0, *main, resources.get(), module);
    EXPECT_EQ (chooser.getNameLabel().getText(), "Sample Bank");
    // The list is filled by a posted message, so it is still empty right after construction.
    EXPECT_EQ (chooser.getFileList().getNumItems(), 0); // filled once the loop has run
    runLoop();
    EXPECT_EQ (items (chooser.getFileList()), juce::StringArray ({ "a.sfz", "b.sfz", "c" }));

    struct Case
    {
        juce::String typed;
        juce::StringArray list;
        juce::String selected;
    };
    const juce::StringArray all { "a.sfz", "b.sfz", "c" };
    // A file path lists its folder and selects the file. A folder path lists that folder with
    // nothing selected. The bare name "a.sfz" leaves the listing in place with no selection. A
    // path under a missing folder empties the list.
    for (const auto& c : { Case { a, all, "a.sfz" }, Case { folder.getFullPathName(), all, "" },
                           Case { "a.sfz", all, "" },
                           Case { folder.getChildFile ("missing/x.sfz").getFullPathName(), {}, "" } })
    {
        SCOPED_TRACE (c.typed);
        type (chooser, c.typed);
        EXPECT_EQ (items (chooser.getFileList()), c.list);
        EXPECT_EQ (chooser.getFileList().getSelectedItemName(), c.selected);
        // Whatever is typed, even a path that does not exist, is stored verbatim through
        // setParameterText.
        EXPECT_EQ (module.writes[module.writes.size() - 1], "text 0 " + c.typed);
        EXPECT_EQ (module.parameters[0].text, c.typed);
    }
}

TEST_F (FileChooserTest, PickingANameMakesItsFullPath)
{
    auto& module = stub ({ { "Bank", Parameterized::fileChooser } });
    ParameterFileBrowser chooser (0, *main, resources.get(), module);
    const auto b = folder.getChildFile ("b.sfz").getFullPathName();
    for (const auto& typed : { folder.getChildFile ("a.sfz").getFullPathName(), folder.getFullPathName() })
    {
        SCOPED_TRACE (typed);
        type (chooser, typed);
        // Index 1 is "b.sfz" in the sorted listing, whether the list was reached from a file path
        // or from the folder path.
        chooser.getFileList().setSelectedIndex (1, true);
        runLoop();
        EXPECT_EQ (chooser.getPathEditor().getText(), b);
        EXPECT_EQ (module.parameters[0].text, b);
        EXPECT_EQ (chooser.getFileList().getSelectedItemName(), "b.sfz");
    }
}

TEST_F (FileChooserTest, TheViewportRefreshesKnobsAndPaths)
{
    const auto a = folder.getChildFile ("a.sfz").getFullPathName();
    // Layout { 0, 1 } puts both widgets side by side in section 0.
    auto& module = stub ({ { "Gain" }, { "Bank", Parameterized::fileChooser, 0, 0, 0, 0.0f, a } }, { 0, 1 });
    auto& view = makeViewport (module, 400, 100);
    runLoop();
    auto* knob = dynamic_cast<ParameterSlider*> (view.getSection (0)->getWidget (0));
    auto* chooser = dynamic_cast<ParameterFileBrowser*> (view.getSection (0)->getWidget (1));
    ASSERT_TRUE (knob != nullptr && chooser != nullptr);

    module.parameters[0].value = 0.25f;
    module.parameters[1].text = folder.getChildFile ("b.sfz").getFullPathName();
    // The refresh makes the knob show the new value and the chooser select b.sfz. Since no "set"
    // write appears, refreshing does not write the value back to the module.
    view.refresh();
    runLoop();
    EXPECT_DOUBLE_EQ (knob->getKnob().getValue(), 0.25);
    EXPECT_EQ (chooser->getFileList().getSelectedItemName(), "b.sfz");
    EXPECT_FALSE (module.writes.contains ("set 0 0.25"));
}
} // namespace corvane
