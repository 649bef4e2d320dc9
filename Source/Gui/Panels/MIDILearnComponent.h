#pragma once

#include "Gui/CloseButton.h"

#include <memory>
#include <vector>

namespace corvane
{
class AdvancedControlComponent;
class MainComponent;
class MIDILearnButton;
class TarnwickInterface;

/** The MIDI-learn overlay: a dark veil over the whole Advanced screen with a
    learn button on every learnable control the screen shows and a close
    button. At most one button is armed at a time; Backspace clears the
    armed one's binding.

    The binding itself is the controller's; the overlay only arms it and
    shows it. When the controller disarms without telling (a learned CC that
    left the control's value as it was), the overlay notices within 100 ms
    and shows the button off again.

    The screen keeps no ownership: the overlay deletes itself when its close
    button is clicked, and the screen deletes one still open when it goes
    itself.

    Message thread only.
*/
class MIDILearnComponent : public TWComponent,
                           public juce::Button::Listener,
                           public juce::KeyListener,
                           private juce::Timer
{
public:
    /** The learnable controls in the order of their buttons. */
    static const std::vector<int>& getLearnableControls();

    /** Ends the interactive help when it runs, then lays a button over each
        learnable control that `screen` shows. */
    MIDILearnComponent (MainComponent& mainComponent, AdvancedControlComponent& screen, TarnwickInterface& controller);
    ~MIDILearnComponent() override;

    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Takes `area` (the screen's whole area) and lays every button over its
        control again. The screen calls it whenever it lays itself out: a
        panel that moves keeps its widgets' own bounds, so the buttons hear
        nothing from their controls. */
    void cover (juce::Rectangle<int> area);

    int getNumLearnButtons() const noexcept { return (int) learnButtons.size(); }
    MIDILearnButton& getLearnButton (int index) const { return *learnButtons[(size_t) index]; }
    /** The button of that control, or null. */
    MIDILearnButton* findLearnButton (int controlId) const;
    /** Null while no button is on. */
    MIDILearnButton* getArmedButton() const noexcept { return armedButton; }
    juce::Button& getCloseButton() const noexcept { return *closeButton; }

    /** How often the overlay compares its armed button with the controller. */
    static constexpr int armedCheckMilliseconds = 100;

    /** Shows an armed button off when the controller no longer waits for it. */
    void checkArmedControl();

private:
    void timerCallback() override { checkArmedControl(); }

    TarnwickInterface& controller;
    std::unique_ptr<CloseButton> closeButton;
    /** The MIDI interface panel's button whose text the close button takes. */
    juce::Component::SafePointer<juce::Button> openButton;
    std::vector<std::unique_ptr<MIDILearnButton>> learnButtons;
    MIDILearnButton* armedButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDILearnComponent)
};
} // namespace corvane
