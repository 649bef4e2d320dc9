#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The house text button, which can flash to draw attention: while flashing
    it swaps between its normal colours and the highlight colours once a
    second (the main screen's footer announces an update this way).

    Message thread only.
*/
class TWButton : public juce::TextButton, public juce::Timer
{
public:
    explicit TWButton (UIResources* resources);

    /** On starts the one-second alternation; off stops it and shows the
        normal colours at once. */
    void setFlashing (bool on);
    bool isFlashing() const { return flashing; }

    void timerCallback() override;

    /** Base colour darkened by 0.4. */
    juce::Colour getNormalColour() const;

private:
    void showColours (juce::Colour button, juce::Colour text);

    UIResources* const resources;
    bool flashing = false;
    juce::Colour currentColour;
};
} // namespace corvane
