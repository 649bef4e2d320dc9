/*
 * Sets up the house text button and makes it flash: while flashing, a one-second timer swaps
 * between the normal and highlight colour sets, and showColours records which set is on so each
 * tick can pick the other.
 */
#include "Gui/TWButton.h"

namespace corvane
{
namespace
{
const juce::Colour highlightTextColour (0xff555555);
}

TWButton::TWButton (UIResources* r)
    : resources (r)
{
    showColours (getNormalColour(), juce::Colours::white);
}

juce::Colour TWButton::getNormalColour() const
{
    return resources->baseColour.darker (0.4f);
}

void TWButton::setFlashing (bool on)
{
    flashing = on;
    if (on)
    {
        startTimer (1000);
        return;
    }
    stopTimer();
    showColours (getNormalColour(), juce::Colours::white);
}

void TWButton::timerCallback()
{
    // currentColour is the only record of which set is showing, so any colour other than the
    // current normal one counts as highlighted and switches back.
    if (currentColour == getNormalColour())
        showColours (resources->highlightColour, highlightTextColour);
    else
        showColours (getNormalColour(), juce::Colours::white);
}

void TWButton::showColours (juce::Colour button, juce::Colour text)
{
    currentColour = button;
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TextButton::buttonColourId, button);
}
} // namespace corvane
