#pragma once

#include "Gui/DialogListener2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane
{
class MainComponentBase;

/** The interface's one framed box: a message (title, text, "OK" or "OK" and
    "Cancel") or the frame of an overlay page (title, an embedded page and a
    round close button at the top right).

    The main component makes it, places it over its shade and deletes it. A
    click on a button tells the listener and then has the main component
    close its boxes, which deletes this one; a listener that closed the box
    itself is left at that. Row heights and fonts come from the main
    component's resources.

    Message thread only.
*/
class MessageBoxComponent : public juce::Component,
                            private juce::Button::Listener
{
public:
    /** The round close button of an overlay page. */
    class CloseButton : public juce::Button
    {
    public:
        CloseButton();
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    };

    static constexpr juce::uint32 messageColour = 0xffc8c8c8;

    /** `embedded` (may be null) is owned by the box. A first button text of
        exactly "Close" gives the round close button; an empty text no button. */
    MessageBoxComponent (MainComponentBase& mainComponent, const juce::String& title, const juce::String& text,
                         int dialogId, DialogListener2* listener, std::unique_ptr<juce::Component> embedded,
                         const juce::String& firstButtonText, const juce::String& secondButtonText,
                         juce::Colour background);
    ~MessageBoxComponent() override;

    /** Lays the text out, word-wrapped, for the box's width. */
    void setText (const juce::String& text);

    juce::String getTitle() const { return titleLabel != nullptr ? titleLabel->getText() : juce::String(); }
    juce::String getText() const { return attributedText.getText(); }
    juce::Colour getTextColour() const noexcept { return textColour; }
    juce::Button* getFirstButton() const noexcept { return firstButton.get(); }
    juce::Button* getSecondButton() const noexcept { return secondButton.get(); }
    juce::Component* getEmbeddedComponent() const noexcept { return embedded.get(); }
    juce::Label* getTitleLabel() const noexcept { return titleLabel.get(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** 0xff555555 on a light background, 0xffd3d3d3 on a dark one. */
    static juce::Colour textColourFor (juce::Colour background);

private:
    void buttonClicked (juce::Button* button) override;
    std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& text);
    int row() const;

    MainComponentBase& main;
    const int dialogId;
    DialogListener2* const listener;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Component> embedded;
    std::unique_ptr<juce::Button> firstButton;
    std::unique_ptr<juce::TextButton> secondButton;
    juce::TextLayout layout;
    juce::AttributedString attributedText;
    const juce::Colour backgroundColour;
    const juce::Colour textColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBoxComponent)
};
} // namespace corvane
