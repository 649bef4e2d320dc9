/*
 * Hands both jobs of an octave button to its keyboard: a click scrolls by the button's delta, and
 * the keyboard paints it, told whether delta points up.
 */
#include "Gui/Panels/TWMidiKeyboardUpDownButton.h"

#include "Gui/Panels/TWMidiKeyboardComponent.h"

namespace corvane
{
TWMidiKeyboardUpDownButton::TWMidiKeyboardUpDownButton (TWMidiKeyboardComponent& keyboard, int d)
    : juce::Button ({}), owner (keyboard), delta (d)
{
}

void TWMidiKeyboardUpDownButton::clicked()
{
    owner.scrollByOctave (delta);
}

void TWMidiKeyboardUpDownButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    owner.drawUpDownButton (g, getWidth(), getHeight(), over, down, delta > 0);
}
} // namespace corvane
