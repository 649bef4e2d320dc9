/*
 * Shows one line of text on a near-opaque dark shade that covers its whole parent. It stays hidden
 * until showMessage is called, and its timer hides it again. Each call to showMessage restarts the
 * timer.
 */
#include "Gui/Panels/MessageOverlay.h"

namespace corvane
{
MessageOverlay::MessageOverlay (UIResources& t) : theme (t) { setVisible (false); }

void MessageOverlay::showMessage (const juce::String& text)
{
    message = text;
    stopTimer();
    startTimer (showMilliseconds);
    setVisible (true);
    coverParent();
    repaint();
}

void MessageOverlay::timerCallback()
{
    stopTimer();
    setVisible (false);
}

void MessageOverlay::parentHierarchyChanged() { coverParent(); }

void MessageOverlay::coverParent()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void MessageOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The text band is h/8 high and centred vertically. For h = 400, the font height is 50 and the
    // band starts at y = 175.
    g.fillAll (juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, shadeAlpha));
    g.setFont (theme.bodyFont.withHeight ((float) (h / 8)));
    g.setColour (juce::Colours::white);
    g.drawText (message, juce::Rectangle<int> (0, (h - h / 8) / 2, w, h / 8), juce::Justification::centred, false);
}
} // namespace corvane
