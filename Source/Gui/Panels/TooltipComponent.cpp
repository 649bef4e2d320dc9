/*
 * Polls the main mouse pointer every timer tick and shows the tooltip of the component under it,
 * falling back to the fixed version text. The text is laid out again and repainted only when it
 * changes. Until the help-visited setting reaches 2, paint draws a prompt to read the help instead
 * of the laid-out text. The product-page link shows only with the version text, and only after the
 * help has been visited.
 */
#include "Gui/Panels/TooltipComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/MainComponent.h"
#include "Gui/WebPages.h"

namespace corvane
{
namespace
{
const char* const readHelpText = "PLEASE READ \"HELP\"";
} // namespace

juce::String TooltipComponent::makeInfoText()
{
    const auto version = "Version " + getVersionText();
    // Either branch gives two lines: a beta build puts the version first and the note second, and
    // any other build puts a newline first. So the info text takes the same top in getTextTop.
    return isBetaBuild() ? version + "\nThis is a BETA version" : "\n" + version;
}

TooltipComponent::TooltipComponent (MainComponent& m) : TWComponent (m.getResources()), main (m), infoText (makeInfoText())
{
    hyperlink = addHyperlinkButton (this, getWebsiteName(), {});
    startTimer (timerMilliseconds);
}

TooltipComponent::~TooltipComponent() { stopTimer(); }

bool TooltipComponent::hasHelpBeenVisited() const
{
    return main.getController().getSettingsFile().getIntValue ("help-visited", 0) >= 2;
}

void TooltipComponent::timerCallback()
{
    auto* underMouse = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    // On X11 only "a window of this process has the focus" can be asked.
    showTipOf (underMouse, juce::Process::isForegroundProcess());
}

void TooltipComponent::showTipOf (juce::Component* underMouse, bool mayAskTip)
{
    auto candidate = infoText;
    if (underMouse != nullptr && mayAskTip && ! underMouse->isCurrentlyBlockedByAnotherModalComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (underMouse))
            if (const auto tip = client->getTooltip(); tip.isNotEmpty())
                candidate = tip;

    // Returning early skips the relayout and repaint on every tick whose text is unchanged.
    if (candidate == tooltipText)
        return;
    tooltipText = candidate;
    // resized also sets the link's visibility, which depends on whether the info text is the one
    // shown.
    resized();
}

void TooltipComponent::layoutText()
{
    textFont = getFont ((float) getRowHeight() * 0.53f, false);
    attributedText.clear();
    attributedText.setJustification (juce::Justification::topLeft);
    attributedText.setWordWrap (juce::AttributedString::byWord);
    attributedText.append (tooltipText, textFont, juce::Colour (textColour));
    // Four gaps are taken off the width. The very large height lets the layout grow as long as the
    // text needs.
    layout.createLayout (attributedText, (float) (getWidth() - 4 * getGap()), 10000000.0f);
}

void TooltipComponent::resized()
{
    const int r = getRowHeight(), g = getGap(), w = getWidth();
    hyperlink->setVisible (tooltipText == infoText && hasHelpBeenVisited());
    const int linkHeight = juce::roundToInt ((float) r * 0.85f);
    hyperlink->setFont (resources->bodyFont.withHeight ((float) linkHeight), false, juce::Justification::centredRight);
    hyperlink->setBounds (w / 2, 3 * g, w / 2, linkHeight);
    layoutText();
    repaint();
}

int TooltipComponent::getTextTop() const
{
    // One line sits lower, at 0.7 of a row; text of two lines or more starts one gap from the top.
    return layout.getNumLines() < 2 ? (int) ((float) getRowHeight() * 0.7f) : getGap();
}

void TooltipComponent::paint (juce::Graphics& g)
{
    if (! hasHelpBeenVisited())
    {
        g.setColour (juce::Colours::white);
        // jlimit keeps the font height positive when the component has zero height.
        g.setFont (juce::Font ("Optima", juce::jlimit (0.1f, 10000.0f, (float) getHeight() * 0.6f), juce::Font::plain));
        g.drawText (readHelpText, getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    layout.draw (g, { 0.0f, (float) getTextTop(), layout.getWidth(), layout.getHeight() });
}

void TooltipComponent::buttonClicked (juce::Button* button)
{
    if (button == hyperlink.get())
        openProductHomePage();
}
} // namespace corvane
