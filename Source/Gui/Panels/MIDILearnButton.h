#pragma once

#include "Application/ControlValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
class TarnwickInterface;

/** A translucent button of the MIDI-learn overlay laid exactly over the
    widget of one learnable control. Off, it shows the control's binding
    ("Assign" or "CC #" and the number); a click turns it on, arming the
    controller for the next CC ("Waiting for CC.."); a click on an armed
    button (or switching it off with notification) forgets the control's
    binding, in the map and in the patch.

    It follows its target through the target's moves and sizes and lets go
    of it when the target is deleted first, so a panel that goes before the
    overlay leaves no dangling listener. Control observer and target
    listener from its constructor to its destructor.

    Message thread only.
*/
class MIDILearnButton : public juce::Button,
                        public juce::Button::Listener,
                        public juce::ComponentListener,
                        public ControlValues::ControlObserver
{
public:
    MIDILearnButton (juce::Component& target, int controlId, TarnwickInterface& controller);
    ~MIDILearnButton() override;

    /** The text the button shows now. */
    juce::String getLearnText() const;
    int getControlId() const noexcept { return controlId; }
    /** Null once the target was deleted. */
    juce::Component* getTarget() const noexcept { return target; }

    /** Covers the target, in the parent's coordinates. */
    void followTarget();

    void buttonClicked (juce::Button* button) override;
    void controlChanged (int controlId, float normalisedValue) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** What a click would do now. */
    juce::String getTooltip() override;

private:
    TarnwickInterface& controller;
    juce::Component* target;
    const int controlId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDILearnButton)
};
} // namespace corvane
