#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
class MainComponent;

/** The strip of the help rack that explains whatever lies under the mouse.
    Until the user has opened the interactive help once (setting
    "help-visited" below 2) it asks the user to read the help instead. With
    nothing to explain it shows the version in two lines and a link to the
    product's page.

    Message thread only.
*/
class TooltipComponent : public TWComponent, public juce::Timer, public juce::Button::Listener
{
public:
    static constexpr int timerMilliseconds = 100;
    static constexpr juce::uint32 textColour = 0xffd3d3d3;

    explicit TooltipComponent (MainComponent& main);
    ~TooltipComponent() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    /** Follows the main mouse pointer. */
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    /** One step of the timer: shows the tip of `underMouse` when
        `mayAskTip` (this program's window is in front), it is a tooltip
        client not blocked by a modal component and its tip is not empty;
        otherwise the info text. */
    void showTipOf (juce::Component* underMouse, bool mayAskTip);

    const juce::String& getTooltipText() const noexcept { return tooltipText; }
    const juce::String& getInfoText() const noexcept { return infoText; }
    juce::HyperlinkButton& getHyperlink() const noexcept { return *hyperlink; }
    const juce::TextLayout& getTextLayout() const noexcept { return layout; }
    /** Where paint puts the top of the text. */
    int getTextTop() const;
    bool hasHelpBeenVisited() const;

    /** "Version " and the program's version, always two lines: a beta
        build's second line says so, any other has an empty first line. */
    static juce::String makeInfoText();

private:
    void layoutText();

    MainComponent& main;
    juce::AttributedString attributedText;
    juce::TextLayout layout;
    juce::String tooltipText;
    juce::Font textFont;
    const juce::String infoText;
    std::unique_ptr<juce::HyperlinkButton> hyperlink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipComponent)
};
} // namespace corvane
