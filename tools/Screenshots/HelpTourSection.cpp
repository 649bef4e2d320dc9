/*
 * A mock section with a title, two labelled knobs and a panic button, laid out in rows from a
 * 40-pixel offset and painted on a shaded box. createHelpComponent builds a page list from two
 * page numbers plus two pages tied to the gate and panic controls. It then hands that list to the
 * base class at two thirds of the section's width.
 */
#include "HelpTourSection.h"

#include "Gui/TWButton.h"

namespace corvane::screenshots
{
HelpTourSection::HelpTourSection (UIResources* r) : TWComponent (r)
{
    title = addLabelWithFont ("Tracking", getThemeFont (true));
    title->setColour (juce::Label::textColourId, resources->highlightColour);
    gate = addKnob (nullptr, "Noise gate");
    gate->setValue (0.3);
    sensitivity = addKnob (nullptr, "Sensitivity");
    sensitivity->setValue (0.6);
    gateLabel = addLabel ("Noise Gate", "", "optima");
    sensitivityLabel = addLabel ("Sensitivity", "", "optima");
    for (auto* label : { gateLabel.get(), sensitivityLabel.get() })
        label->setJustificationType (juce::Justification::centred);
    panic = addButton (nullptr, "Panic", "All notes off");
}

HelpTourSection::~HelpTourSection() = default;

void HelpTourSection::resized()
{
    const int row = getRowHeight();
    title->setBounds (40, 40, 300, row);
    // Example with a 26-pixel row: each knob is 78 pixels square at y = 92, and the second sits
    // 130 pixels to the right of the first.
    gate->setBounds (60, 40 + 2 * row, 3 * row, 3 * row);
    gateLabel->setBounds (30, 40 + 5 * row, 5 * row, row);
    sensitivity->setBounds (60 + 5 * row, 40 + 2 * row, 3 * row, 3 * row);
    sensitivityLabel->setBounds (30 + 5 * row, 40 + 5 * row, 5 * row, row);
    panic->setBounds (60, 40 + 7 * row, 4 * row, row);
}

void HelpTourSection::paint (juce::Graphics& g)
{
    g.fillAll (resources->backgroundColour);
    drawShadedBox (g, 20, 30, 12 * getRowHeight(), 9 * getRowHeight(), 6, resources->baseColour, false);
}

HelpComponent* HelpTourSection::createHelpComponent (int firstPageIndex)
{
    HelpPageList pages;
    pages.add (1);
    pages.add (2);
    addHelpPage (31, pages, gate.get(), gateLabel.get());
    addHelpPage (55, pages, panic.get());
    return TWComponent::createHelpComponent ("Corvane, Interactive Help Pages", (2 * getWidth()) / 3, pages,
                                             firstPageIndex, 3);
}
} // namespace corvane::screenshots
