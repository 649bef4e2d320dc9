#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
class TWMidiKeyboardComponent;

/** One of the on-screen keyboard's two octave buttons: it has no text, asks
    the keyboard to paint it, and moves the keyboard by an octave to a C when
    clicked.

    Message thread only.
*/
class TWMidiKeyboardUpDownButton : public juce::Button
{
public:
    /** delta: -1 scrolls down, +1 up. */
    TWMidiKeyboardUpDownButton (TWMidiKeyboardComponent& owner, int delta);

    int getDelta() const noexcept { return delta; }

    void clicked() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    TWMidiKeyboardComponent& owner;
    const int delta;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWMidiKeyboardUpDownButton)
};
} // namespace corvane
