/*
 * Tests two editor columns on the fixture's main component. The description column edits the
 * patch's description text only while the mouse is over its field. The hosted-processor column for
 * slot 5 shows a Show button, and adds a program label and list when the hosted module reports
 * more than one program. SetUp builds the main component once. Each test keeps its editor in a
 * member so TearDown can destroy it first. Input is followed by a short message-loop run, so
 * posted text changes reach the controller before anything is checked.
 */
#include "Gui/Editors/EditorFixture.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Processors/EditorKind.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Engine/Processors/VSTPluginWindow.h"
#include "Gui/Editors/DescriptionEditor.h"
#include "Gui/Editors/ExternalProcessorEditor.h"
#include "Gui/RecordingMainComponent.h"
#include "Gui/TWProgramList.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class DescriptionAndHostedEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        build();
    }

    // The editors were built on references to *window and *controller, so they are destroyed
    // before the fixture's TearDown releases those.
    void TearDown() override
    {
        description.reset();
        hosted.reset();
        EditorFixture::TearDown();
    }

    // The key code and the text character are both the given character, with no modifiers. Running
    // the loop afterwards delivers the field's posted change notifications.
    void press (juce::TextEditor& field, juce::juce_wchar character)
    {
        field.keyPressed (juce::KeyPress (character, 0, character));
        runLoop();
    }

    // Searches the whole serialised patch XML for the word, so any occurrence counts, whether as a
    // tag, an attribute or text.
    bool patchHasDescription() const { return controller->createPatchXml()->toString().contains ("description"); }

    /** The VST3 fixture (four programs) in slot 5. */
    bool loadFixture()
    {
        // Asks every registered format for the types in the fixture bundle. The first one found is
        // instantiated at 48000 Hz with 256-sample blocks and installed in slot 5. The result is
        // false when no format recognises the bundle or when no module comes back.
        auto& formats = controller->getEngine()->getPluginFormats();
        juce::OwnedArray<juce::PluginDescription> found;
        for (auto* format : formats.getFormats())
            format->findAllTypesForFile (found, CORVANE_GAIN_FIXTURE_BUNDLE);
        if (found.isEmpty())
            return false;
        juce::String error;
        auto module = createExternalProcessor (formats.createPluginInstance (*found[0], 48000.0, 256, error));
        controller->getSlot (5).setProcessor (module, 12);
        return module != nullptr;
    }

    std::unique_ptr<DescriptionEditor> description;
    std::unique_ptr<ExternalProcessorEditor> hosted;
};
} // namespace

TEST_F (DescriptionAndHostedEditorTest, TheDescriptionChangesOnlyUnderTheMouse)
{
    // The description column is built for slot 14.
    description = std::make_unique<DescriptionEditor> (*window, *controller, 14);
    description->setSize (9 * row, 300);
    runLoop();
    EXPECT_EQ (description->getName(), "Description");
    EXPECT_EQ (description->getPreferredWidth (300), 9 * row);
    EXPECT_FALSE (patchHasDescription());

    auto& field = description->getTextField();
    // With row 24 and g 4, this is (4, 37, 208, 258): 300 - 33.6 - 8 = 258.4, truncated by the int
    // cast.
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (g, g + 33, 9 * row - 2 * g, (int) (300 - 1.4 * row - 2 * g)));
    // The mouse has not entered the field yet, so the keystroke is dropped and the field stays
    // empty.
    press (field, 'x');
    EXPECT_EQ (field.getText(), "");

    // Each accepted keystroke goes straight to the controller's patch description.
    field.mouseEnter (mouseAt (field, 5, 5));
    press (field, 'B');
    EXPECT_EQ (controller->getPatchDescription(), "B");
    press (field, 'a');
    EXPECT_EQ (controller->getPatchDescription(), "Ba");

    // Once the mouse leaves, typing changes neither the field nor the description.
    field.mouseExit (mouseAt (field, 5, 5));
    press (field, 'y');
    EXPECT_EQ (field.getText(), "Ba");
    EXPECT_EQ (controller->getPatchDescription(), "Ba");

    // A new column shows the patch's text.
    description = std::make_unique<DescriptionEditor> (*window, *controller, 14);
    // The new column takes its text from the controller's description, not from the previous
    // field.
    EXPECT_EQ (description->getTextField().getText(), "Ba");
}

TEST_F (DescriptionAndHostedEditorTest, OneProgramShowsOnlyTheShowButton)
{
    // The stub has no programs, so getNumPrograms reports jmax (1, 0) = 1, which is too few for a
    // program list.
    put (5, "Bass Synth", hostedPluginEditor);
    hosted = std::make_unique<ExternalProcessorEditor> (*window, *controller, 5);
    hosted->setSize (hosted->getPreferredWidth (300), 300);
    // 5.4 * 24 = 129.6, truncated to 129.
    EXPECT_EQ (hosted->getWidth(), (int) (5.4 * row));
    EXPECT_EQ (hosted->getName(), "Bass Synth");
    // The Show button spans the column inside a g margin on each side, at y 3 * row = 72, and is
    // one row tall.
    EXPECT_EQ (hosted->getShowButton().getBounds(), juce::Rectangle<int> (g, 3 * row, hosted->getWidth() - 2 * g, row));
    EXPECT_EQ (hosted->getProgramList(), nullptr);
    EXPECT_FALSE (hosted->getProgramLabel().isVisible());
}

TEST_F (DescriptionAndHostedEditorTest, TheFixturesProgramsGetTheSelectorBelowTheLabel)
{
    ASSERT_TRUE (loadFixture());
    hosted = std::make_unique<ExternalProcessorEditor> (*window, *controller, 5);
    hosted->setSize (hosted->getPreferredWidth (300), 300);
    ASSERT_NE (hosted->getProgramList(), nullptr);
    EXPECT_EQ (hosted->getProgramList()->getNumItems(), 4);
    EXPECT_TRUE (hosted->getProgramLabel().isVisible());
    // The program list sits 28 pixels below its label.
    EXPECT_EQ (hosted->getProgramLabel().getY(), 152);
    EXPECT_EQ (hosted->getProgramList()->getY(), 180);
}

TEST_F (DescriptionAndHostedEditorTest, ShowOpensOneWindowAndNothingForAnEmptiedSlot)
{
    // Opening a plugin window needs a real display, so the test is skipped without one.
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE (loadFixture());
    auto& slot = controller->getSlot (5);
    hosted = std::make_unique<ExternalProcessorEditor> (*window, *controller, 5);
    hosted->getShowButton().triggerClick();
    runLoop();
    // This local shadows the fixture's window member; it is the slot's plugin window.
    auto* window = slot.getEditorWindow();
    ASSERT_NE (window, nullptr);
    // A second click keeps the same window rather than opening another.
    hosted->getShowButton().triggerClick();
    runLoop();
    EXPECT_EQ (slot.getEditorWindow(), window);

    // Clearing the slot drops its editor window. Show then finds no processor and opens nothing.
    slot.clear();
    EXPECT_EQ (slot.getEditorWindow(), nullptr);
    hosted->getShowButton().triggerClick();
    runLoop();
    EXPECT_EQ (slot.getEditorWindow(), nullptr);
}
} // namespace corvane
