#pragma once

#include "Gui/TWComponent.h"

#include <memory>

namespace corvane
{
class MainComponent;
class ScalableSVG;
class TarnwickInterface;
class TWButton;
class TWHeaderComponent;

/** The end-user agreement screen: the maker's logo, the agreement text and
    "I Accept the Terms". The main component shows it in place of every
    section until this version's agreement is accepted; accepting stores the
    acceptance and deletes the screen from inside its own click, and the
    main component's next tick installs the advanced screen.

    The text box stays enabled (read-only): the framework neither scrolls a
    disabled text editor by the mouse wheel nor lets its scroll bar be
    dragged, and the whole agreement must be readable.

    Message thread only.
*/
class EULAComponent : public TWComponent, public juce::Button::Listener
{
public:
    static constexpr juce::uint32 backgroundColour = 0xffc8c8c8;

    EULAComponent (MainComponent& main, TarnwickInterface& controller);
    /** Logs "Close EULA", also when the program quits with the screen up. */
    ~EULAComponent() override;

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::TextEditor& getTextBox() const noexcept { return *textBox; }
    juce::Button& getAcceptButton() const noexcept;
    ScalableSVG* getLogo() const noexcept { return logo.get(); }

private:
    MainComponent& main;
    TarnwickInterface& controller;
    std::unique_ptr<TWHeaderComponent> header;
    std::unique_ptr<juce::TextEditor> textBox;
    std::unique_ptr<TWButton> acceptButton;
    std::unique_ptr<ScalableSVG> logo;

    JUCE_DECLARE_NON_COPYABLE (EULAComponent)
};

/** The agreement text compiled into the program; its first line is its title. */
juce::String getAgreementText();
} // namespace corvane
