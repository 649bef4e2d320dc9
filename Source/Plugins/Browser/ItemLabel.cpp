/*
 * A category label that, on a completed click, points the shared table at its own model and takes
 * the page's highlight slot, clearing the previous holder's highlight.
 */
#include "Plugins/Browser/ItemLabel.h"

#include "Plugins/Browser/PluginListModel.h"

namespace corvane
{
ItemLabel::ItemLabel (UIResources& resources, const juce::String& text, juce::TableListBox* t, PluginListModel* m,
                      ItemLabel*& slot)
    : juce::Label (text, text), table (t), model (m), highlighted (slot)
{
    setFont (resources.bodyFont);
    setJustificationType (juce::Justification::centredLeft);
    // Each label starts in the plain colours.
    setHighlight (false);
}

ItemLabel::~ItemLabel()
{
    // Emptying the page's slot keeps it from pointing at a destroyed label.
    if (highlighted == this)
        highlighted = nullptr;
}

void ItemLabel::mouseDown (const juce::MouseEvent&) { pressed = true; }

// Entering or leaving resets the flag, so only a press made on this label can count as a click.
void ItemLabel::mouseEnter (const juce::MouseEvent&) { pressed = false; }

void ItemLabel::mouseExit (const juce::MouseEvent&) { pressed = false; }

void ItemLabel::mouseUp (const juce::MouseEvent& event)
{
    // A press dragged off the label and released there fails contains, and nothing switches.
    const bool clicked = pressed && contains (event.getPosition());
    pressed = false;
    if (! clicked || table == nullptr)
        return;

    // The model is swapped and the content refreshed only when it differs. The table is repainted
    // on every click.
    if (table->getModel() != model)
    {
        table->setModel (model);
        table->updateContent();
    }
    table->repaint();
    // The previous holder may be this label itself, which is then highlighted again at once.
    if (highlighted != nullptr)
        highlighted->setHighlight (false);
    setHighlight (true);
    highlighted = this;
}

void ItemLabel::setHighlight (bool on)
{
    setColour (textColourId, juce::Colour (on ? highlightText : plainText));
    setColour (backgroundColourId, juce::Colour (on ? highlightBackground : plainBackground));
}
} // namespace corvane
