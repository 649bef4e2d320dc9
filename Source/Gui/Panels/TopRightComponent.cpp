/*
 * Lays out a right-aligned CPU label and the CPU display side by side, one row tall and one row
 * plus two gaps down. update forwards each tick to the display, and resized lays out the section
 * before the children.
 */
#include "Gui/Panels/TopRightComponent.h"

#include "Gui/MainComponent.h"

namespace corvane
{
TopRightComponent::TopRightComponent (MainComponent& main, TarnwickInterface& c)
    : SectionComponent (c, main.getResources()->baseColour, {}, juce::Colour (backgroundColour), 0.75f)
{
    setOpaque (true);
    label = own (addLabel ("CPU"));
    label->setJustificationType (juce::Justification::centredRight);
    cpu = own (std::make_unique<CPUComponent> (c, false));
    addAndMakeVisible (*cpu);
}

TopRightComponent::~TopRightComponent() = default;

void TopRightComponent::update() { cpu->update(); }

void TopRightComponent::layoutChildren()
{
    const int r = getRowHeight(), g = getGap(), w = getWidth();
    // Both are placed from the right edge: the label spans 6.3 to 3.3 rows from it and the display
    // 2.9 to 0.4 rows, leaving 0.4 row between them.
    label->setBounds (w - (int) ((float) r * 6.3f), r + 2 * g, 3 * r, r);
    cpu->setBounds (w - (int) ((float) r * 2.9f), r + 2 * g, (int) ((float) r * 2.5f), r);
}

void TopRightComponent::resized()
{
    SectionComponent::resized();
    layoutChildren();
}
} // namespace corvane
