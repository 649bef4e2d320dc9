#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
class MainComponentBase;

/** The darkening layer behind the main component's boxes: black at 60 %
    over everything below the top box. A click on it closes the top box when
    the box was opened that way (overlays and message boxes; never a confirm
    box). Message thread only.
*/
class TWShadeComponent : public juce::Component
{
public:
    explicit TWShadeComponent (MainComponentBase& mainComponent);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    float alpha = 0.6f;
    bool clicksClose = false;

private:
    MainComponentBase& main;

    JUCE_DECLARE_NON_COPYABLE (TWShadeComponent)
};
} // namespace corvane
