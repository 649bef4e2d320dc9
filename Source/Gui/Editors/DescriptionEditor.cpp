/*
 * Shows the patch description in a multi-line, word-wrapping field, and every change to its text
 * is written back to the patch through the controller. The field is read-only, with its caret
 * hidden, until the mouse enters it, and it locks again when the mouse leaves.
 */
#include "Gui/Editors/DescriptionEditor.h"

#include "Application/TarnwickInterface.h"

namespace corvane
{
DescriptionEditor::Editor::Editor (TarnwickInterface& c) : controller (c)
{
    setMultiLine (true, true);
    setReturnKeyStartsNewLine (true);
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffd3d3d3));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff555555));
    setCaretVisible (false);
    setReadOnly (true);
    addListener (this);
}

// The editor stops listening to itself before it goes, so no change callback can reach a destroyed
// object.
DescriptionEditor::Editor::~Editor() { removeListener (this); }

void DescriptionEditor::Editor::mouseEnter (const juce::MouseEvent&)
{
    setCaretVisible (true);
    setReadOnly (false);
}

void DescriptionEditor::Editor::mouseExit (const juce::MouseEvent&)
{
    setCaretVisible (false);
    setReadOnly (true);
}

// Each change stores the whole text, not only the part that was edited.
void DescriptionEditor::Editor::textEditorTextChanged (juce::TextEditor&) { controller.setPatchDescription (getText()); }

DescriptionEditor::DescriptionEditor (MainComponentBase& main, TarnwickInterface& c, int s) : ProcessorEditor (main, c, s)
{
    setName ("Description");
    text = std::make_unique<Editor> (c);
    // Passing true sends a change message, so the description that was just read also flows back
    // through textEditorTextChanged.
    text->setText (c.getPatchDescription(), true);
    addOnTop (*text);
}

DescriptionEditor::~DescriptionEditor() = default;

// The column is nine rows wide at any height.
int DescriptionEditor::getPreferredWidth (int) { return 9 * getRowHeight(); }

void DescriptionEditor::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight(), g = getGap();
    // Both calls are needed: setFont styles text typed later, and applyFontToAllText restyles the
    // text already in the field.
    text->setFont (resources->bodyFont);
    text->applyFontToAllText (resources->bodyFont);
    // The field starts 1.4 rows plus a gap down, below the title, with a gap on each side. For
    // example, r = 20 and g = 4 give y = 32 and a height of h - 36.
    text->setBounds (g, (int) (g + 1.4 * r), getWidth() - 2 * g, (int) (getHeight() - 1.4 * r - 2 * g));
}
} // namespace corvane
