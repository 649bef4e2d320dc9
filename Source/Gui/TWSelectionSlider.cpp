/*
 * Stacks an optional search line above the item grid. The search line sees each key first, and the
 * grid is re-filtered whenever the search line takes a key.
 */
#include "Gui/TWSelectionSlider.h"

#include "Gui/SelectionSearchEditor.h"
#include "Gui/SelectorComponent.h"

namespace corvane
{
TWSelectionSlider::TWSelectionSlider (TWSelectionSliderListener* l, UIResources* r, bool withSearch,
                                      juce::Colour selectionColour)
    : TWComponent (r), listener (l)
{
    // Needed so key presses reach keyPressed while the picker has focus.
    setWantsKeyboardFocus (true);
    selector = std::make_unique<SelectorComponent> (*this, l, r, selectionColour);
    addAndMakeVisible (*selector);
    if (withSearch)
    {
        searchEditor = std::make_unique<SelectionSearchEditor> (r);
        addAndMakeVisible (*searchEditor);
    }
}

TWSelectionSlider::~TWSelectionSlider() = default;

void TWSelectionSlider::addItem (const juce::String& name) { selector->addItem (name); }

void TWSelectionSlider::setSelectedIndex (int index) { selector->setSelectedIndex (index, false); }

void TWSelectionSlider::scrollToSelection() { selector->scrollToSelection(); }

void TWSelectionSlider::resized()
{
    const int r = getRowHeight();
    if (searchEditor != nullptr)
    {
        // The search line takes the top row, minus one row height at its left. At row height 24
        // and a 300 by 200 picker, it sits at (24, 0, 276, 24) and the grid at (0, 24, 300, 176).
        searchEditor->setBounds (r, 0, getWidth() - r, r);
        selector->setBounds (0, r, getWidth(), getHeight() - r);
    }
    else
    {
        selector->setBounds (getLocalBounds());
    }
    // Keeps the highlighted item in view after a size change.
    selector->scrollToSelection();
}

bool TWSelectionSlider::keyPressed (const juce::KeyPress& key)
{
    if (searchEditor != nullptr && searchEditor->keyPressed (key))
    {
        selector->setFilter (searchEditor->getText());
        return true;
    }
    return selector->keyPressed (key);
}
} // namespace corvane
