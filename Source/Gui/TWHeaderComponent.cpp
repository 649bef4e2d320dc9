/*
 * Paints a header strip: a title label on a stretched background drawable, with an optional square
 * button at the right whose clicks are forwarded to `buttonListener`. The label's height and the
 * button's size both come from the strip's current height.
 */
#include "Gui/TWHeaderComponent.h"

namespace corvane
{
TWHeaderComponent::TWHeaderComponent (UIResources* r, const juce::String& title)
    : TWComponent (r),
      background (r->getDrawable ("header_background")),
      titleLabel (addLabel (title, {}, defaultTypefaceName))
{
    // The colour is set once here; resized() repositions the label but never changes its colour.
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
}

TWHeaderComponent::~TWHeaderComponent() = default;

void TWHeaderComponent::paint (juce::Graphics& g)
{
    // A missing "header_background" entry leaves the strip unpainted rather than failing.
    if (background != nullptr)
        background->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void TWHeaderComponent::resized()
{
    titleLabel->setJustificationType (juce::Justification::centredLeft);
    const auto h = getHeight();
    // The label takes 90% of the height and is centred vertically, e.g. h 30 gives c 27 at y 1.
    const auto c = static_cast<int> (0.9 * h);
    // The width leaves room for `rightMargin` plus a square as tall as the label, where the button
    // sits.
    titleLabel->setBounds (0, (h - c) / 2, getWidth() - rightMargin - c, c);

    if (button != nullptr)
    {
        // The button square is capped at 19 px. With h 30, d is 19, so the button is 15×15 at x =
        // width − 22 and y = 7.
        const auto d = juce::jmin (c, 19);
        button->setBounds (getWidth() - d - 3, (h - d) / 2 + 2, d - 4, d - 4);
    }
}

void TWHeaderComponent::buttonClicked (juce::Button* clicked)
{
    // Clicks from any other button this component may be listening to are ignored.
    if (clicked == button.get() && buttonListener != nullptr)
        buttonListener->buttonClicked (clicked);
}
} // namespace corvane
