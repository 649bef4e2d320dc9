/*
 * Helpers and list routing shared by the pedal editors: a choice in the mode list goes to the
 * subclass's modeChosen, and any other list goes to ProcessorEditor's program handling. showMode
 * displays a mode that has no matching item by its number.
 */
#include "Gui/Editors/PedalEditor.h"

namespace corvane
{
PedalEditor::PedalEditor (MainComponentBase& main, TarnwickInterface& c, int s) : ProcessorEditor (main, c, s) {}

PedalEditor::~PedalEditor() = default;

void PedalEditor::listChanged (TWList* list)
{
    if (list != nullptr && list == modeList.get())
        modeChosen (list->getSelectedId());
    else
        ProcessorEditor::listChanged (list);
}

void PedalEditor::addModeList (const juce::String& title, std::initializer_list<std::pair<juce::String, int>> items)
{
    modeList = addList (mainComponent, this, title, false, false, title);
    for (const auto& [name, id] : items)
        modeList->addItem (name, id);
}

std::unique_ptr<juce::Slider> PedalEditor::addStepKnob (double minimum, double maximum, const juce::String& tooltip)
{
    auto knob = addKnob (this, tooltip);
    // An interval of 1 makes the knob snap to whole values.
    knob->setRange (minimum, maximum, 1.0);
    return knob;
}

std::unique_ptr<juce::Label> PedalEditor::addNameLabel (const juce::String& text)
{
    return addLabel (text, {}, defaultTypefaceName);
}

std::unique_ptr<juce::Label> PedalEditor::addValueLabel (const juce::String& text)
{
    auto label = addLabel (text, {}, defaultTypefaceName);
    label->setJustificationType (juce::Justification::centred);
    return label;
}

void PedalEditor::showMode (int id)
{
    modeList->setSelectedId (id, false);
    // When no item carries this id, nothing stays selected and the number itself becomes the
    // list's text, so id 7 shows "7".
    if (modeList->getSelectedId() != id)
    {
        modeList->setSelectedIndex (-1, false);
        modeList->setText (juce::String (id));
    }
}
} // namespace corvane
