/*
 * A text box that lays a help page out for a width, sizes itself to the result, paints the rounded
 * background, and on any click opens the link found while building the page.
 */
#include "Gui/HelpTextComponent.h"

#include "Gui/HelpPageText.h"
#include "Gui/OpenUrl.h"

namespace corvane
{
HelpTextComponent::HelpTextComponent (UIResources* r, int m, const juce::String& domain)
    : TWComponent (r), margin (m), linkDomain (domain)
{
    // Left out of focus so the help component keeps the arrow keys.
    setWantsKeyboardFocus (false);
}

void HelpTextComponent::layoutText (const juce::String& title, const juce::String& text, int width)
{
    const auto& body = resources->bodyFont;
    // The title is left out when it is empty; the link found in the text replaces any earlier one.
    auto page = buildHelpPageText (title, text, title.isNotEmpty(), linkDomain, body, helpTitleFont (body));
    link = page.link;
    shown = page.text;
    layoutHelpPageText (layout, shown, width - 2 * margin);
    // Never narrower than the requested width, even when the text needs less. Example: width 300
    // with margin 12 lays the text out in 276 px and the box stays 300 wide, its height being the
    // text height plus 24.
    setSize (juce::jmax (0, (int) layout.getWidth(), width), juce::jmax (0, (int) layout.getHeight() + 2 * margin));
}

void HelpTextComponent::paint (juce::Graphics& g)
{
    paintHelpPageBox (g, getLocalBounds(), juce::Colour (HelpPageColours::besideBackground), layout, margin);
}

void HelpTextComponent::mouseUp (const juce::MouseEvent&)
{
    if (link.isNotEmpty())
        openUrl ("http://" + link);
}
} // namespace corvane
