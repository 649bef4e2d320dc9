/*
 * Lays a dimmed overlay over the screen with one learn button over each learnable control that has
 * a target, plus a close button. Learn buttons handle arming and forgetting themselves. This
 * overlay also listens to them to keep a single armed button, lets Backspace clear the armed one,
 * and compares the armed button with the controller's armed control in checkArmedControl. cover
 * sets the overlay's area and makes sure the buttons are laid out again even when the size has not
 * changed. Clicking close deletes the overlay, and the destructor disarms the controller if a
 * button was still armed.
 */
#include "Gui/Panels/MIDILearnComponent.h"

#include "Application/ControlInfo.h"
#include "Application/TarnwickInterface.h"
#include "Gui/CloseButton.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/AdvancedControlComponent.h"
#include "Gui/Panels/MIDILearnButton.h"

namespace corvane
{
const std::vector<int>& MIDILearnComponent::getLearnableControls()
{
    using namespace ControlIds;
    // Learn buttons are created in this order, and a control whose target is missing on the screen
    // gets no button.
    static const std::vector<int> controls { NoiseGate,  Polyphony, VelocityTone,   VelocityGain,
                                             VelocityCurve, PitchBends, Legato,     AfterTouch,
                                             InstrumentGain, AmpGain,  MasterMix,   MasterGain };
    return controls;
}

MIDILearnComponent::MIDILearnComponent (MainComponent& main, AdvancedControlComponent& screen, TarnwickInterface& c)
    : TWComponent (c.getResources()), controller (c), openButton (screen.getMidiLearnButton())
{
    // Any open help overlay is closed before the learn overlay appears.
    if (main.getHelpOverlay() != nullptr)
        main.closeHelp();

    closeButton = addCloseButton (this);
    for (const int id : getLearnableControls())
    {
        auto* target = screen.getLearnTarget (id);
        if (target == nullptr)
            continue;
        auto button = std::make_unique<MIDILearnButton> (*target, id, controller);
        button->addListener (this);
        addOnTop (*button);
        learnButtons.push_back (std::move (button));
    }

    setWantsKeyboardFocus (true);
    addKeyListener (this);
    // Starts the timer with the armedCheckMilliseconds interval.
    startTimer (armedCheckMilliseconds);
}

MIDILearnComponent::~MIDILearnComponent()
{
    removeKeyListener (this);
    // A control left armed would bind the next CC with no overlay to show it.
    if (armedButton != nullptr && armedButton->getToggleState())
        controller.armMidiLearn (MidiLearnMap::noArmedControl);
}

MIDILearnButton* MIDILearnComponent::findLearnButton (int controlId) const
{
    for (const auto& button : learnButtons)
        if (button->getControlId() == controlId)
            return button.get();
    return nullptr;
}

void MIDILearnComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        // The overlay deletes itself, so it must be heap-allocated, and nothing may touch members
        // after this.
        delete this;
        return;
    }

    auto* learnButton = dynamic_cast<MIDILearnButton*> (button);
    if (learnButton == nullptr)
        return;
    // A button turned off clears the record only if it was the armed one.
    if (! learnButton->getToggleState())
    {
        if (armedButton == learnButton)
            armedButton = nullptr;
        return;
    }
    armedButton = learnButton;
    // The controller already waits for the new one; the others only show it.
    for (const auto& other : learnButtons)
        if (other.get() != learnButton && other->getToggleState())
            other->setToggleState (false, juce::dontSendNotification);
}

bool MIDILearnComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Only Backspace is handled, and only while a button is armed; every other key passes on.
    if (key.getKeyCode() != juce::KeyPress::backspaceKey || armedButton == nullptr || ! armedButton->getToggleState())
        return false;
    // Notifies synchronously, so the button forgets its binding and disarms, and this overlay's
    // buttonClicked clears armedButton before returning.
    armedButton->setToggleState (false, juce::sendNotificationSync);
    return true;
}

void MIDILearnComponent::checkArmedControl()
{
    if (armedButton == nullptr)
        return;
    // Nothing changes while the button is on and the controller still waits for this control.
    if (armedButton->getToggleState() && controller.getArmedControl() == armedButton->getControlId())
        return;
    // Otherwise the controller has moved on, whether by learning a CC or by arming something else,
    // so the button is switched off quietly.
    armedButton->setToggleState (false, juce::dontSendNotification);
    armedButton = nullptr;
    // The CC that was learned may have come from another control.
    for (const auto& button : learnButtons)
        button->repaint();
}

void MIDILearnComponent::resized()
{
    // No layout is done until the overlay has a parent.
    if (getParentComponent() == nullptr)
        return;
    // The close button copies the text of the button that opened the overlay.
    if (openButton != nullptr)
        closeButton->setButtonText (openButton->getButtonText());
    const float row = (float) getRowHeight();
    // A square two rows wide, half a row from the top and right edges; e.g. width 800 and row 20
    // give 40×40 at (750, 10).
    closeButton->setBounds ((int) ((float) getWidth() - 2.5f * row), getRowHeight() / 2, (int) (2.0f * row),
                            (int) (2.0f * row));
    for (const auto& button : learnButtons)
        button->followTarget();
}

void MIDILearnComponent::cover (juce::Rectangle<int> area)
{
    // setBounds calls resized only when the size changes, so a move at the same size needs the
    // explicit call for the buttons to follow their targets.
    const bool sameSize = area.getWidth() == getWidth() && area.getHeight() == getHeight();
    setBounds (area);
    if (sameSize) // setBounds lays nothing out then
        resized();
}

void MIDILearnComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black.withAlpha (0.6f)); }
} // namespace corvane
