/*
 * Lays out a free-standing help box once, at construction. The page text is built and wrapped to
 * the width minus both margins, the box is sized from the result, and an optional picture is
 * centred below the text.
 */
#include "Gui/CustomHelpComponent.h"

#include "Gui/HelpPageText.h"
#include "Gui/OpenUrl.h"

namespace corvane
{
CustomHelpComponent::CustomHelpComponent (UIResources* r, const juce::String& pictureName, int m,
                                          const juce::String& title, const juce::String& text, int width,
                                          const juce::String& linkDomain)
    : TWComponent (r), margin (m)
{
    setWantsKeyboardFocus (false);
    if (pictureName.isNotEmpty())
        picture = resources->getDrawable (pictureName);

    const auto& body = resources->bodyFont;
    auto page = buildHelpPageText (title, text, true, linkDomain, body, helpTitleFont (body));
    link = page.link;
    shown = page.text;
    layoutHelpPageText (layout, shown, width - 2 * margin);

    const auto textHeight = layout.getHeight();
    const auto pictureHeight = picture != nullptr ? (float) picture->getHeight() : 0.0f;
    // The height is one margin above the text, one between text and picture, and one below. For
    // example, margin 10, text 80 and picture 40 give 150. The width is never less than `width`.
    setSize (juce::jmax ((int) layout.getWidth(), width), (int) ((float) (3 * margin) + textHeight + pictureHeight));
    if (picture != nullptr)
    {
        addAndMakeVisible (*picture);
        picture->setTopLeftPosition ((getWidth() - picture->getWidth()) / 2, (int) ((float) (2 * margin) + textHeight));
    }
}

CustomHelpComponent::~CustomHelpComponent() = default;

void CustomHelpComponent::paint (juce::Graphics& g)
{
    paintHelpPageBox (g, getLocalBounds(), juce::Colour (HelpPageColours::freeStandingBackground), layout, margin);
}

void CustomHelpComponent::mouseUp (const juce::MouseEvent&)
{
    // A click anywhere opens the address found in the text; when there is none, clicks do nothing.
    if (link.isNotEmpty())
        openUrl ("http://" + link);
}
} // namespace corvane
