/*
 * Shows the product name in upper case plus a version on one centred label. The label is built
 * with the full version in the plain colour, and the short form then replaces that text and colour
 * in refresh. refresh does nothing for the plain form, so that form keeps its constructor text.
 */
#include "Gui/Panels/LogoComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"

namespace corvane
{
namespace
{
juce::String wordMark (const juce::String& version) { return getProductName().toUpperCase() + " " + version; }
} // namespace

LogoComponent::LogoComponent (TarnwickInterface& c, bool shortForm, const juce::String& version)
    : TWComponent (c.getResources()),
      shortVersion (shortForm),
      versionText (version.isEmpty() ? getDisplayVersion() : formatVersionText (version, false))
{
    setInterceptsMouseClicks (false, false);
    // For the short form, this text is replaced straight away by the refresh call below.
    label = addLabel (wordMark (versionText), {}, "logo");
    label->setInterceptsMouseClicks (false, false);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colour (plainColour));
    if (shortVersion)
        refresh();
}

LogoComponent::~LogoComponent() = default;

void LogoComponent::refresh()
{
    if (! shortVersion)
        return;
    // Drops the last dotted part, so "1.4.2" gives "1.4" and "1.0" gives "1", which the next check
    // then removes along with its space.
    auto text = wordMark (versionText.upToLastOccurrenceOf (".", false, false));
    if (text.endsWith (" 1"))
        text = text.dropLastCharacters (2);
    label->setText (text, juce::dontSendNotification);
    label->setColour (juce::Label::textColourId, juce::Colour (shortColour));
}

void LogoComponent::resized() { label->setBounds (getLocalBounds()); }
} // namespace corvane
