/*
 * Keeps a picker's search text: keyPressed edits it and repaints, and paint shows it, or the hint
 * while it is empty.
 */
#include "Gui/SelectionSearchEditor.h"

namespace corvane
{
bool SelectionSearchEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Shift still counts as plain, so capitals can be typed; keys with Ctrl, Alt or Command are
    // left to others.
    const bool plain = ! (modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown());
    const auto c = key.getTextCharacter();

    if (plain && key.getKeyCode() == juce::KeyPress::backspaceKey && ! modifiers.isShiftDown())
    {
        // On empty text this leaves the text empty.
        searchText = searchText.dropLastCharacters (1);
    }
    else if (plain && c >= ' ' && c != 0x7f)
    {
        searchText += juce::String::charToString (c);
    }
    else
    {
        // Returning false lets the key go on to other handlers.
        return false;
    }
    repaint();
    return true;
}

void SelectionSearchEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (resources->modernStyle ? resources->titleFont : resources->bodyFont);
    g.drawText (searchText.isEmpty() ? juce::String (hint) : searchText, getLocalBounds(), juce::Justification::centred,
                true);
}
} // namespace corvane
