/*
 * Works as a toggle button whose toggle state means it is armed for learning. Clicks arm or disarm
 * the controller and, when turned off, forget the control's CC. Control changes reported by the
 * controller turn an armed button off once its CC is learned, and repaint it so it shows the new
 * binding. Component-listener callbacks keep the button over its target and drop the target
 * pointer if the target is deleted. The destructor unregisters the observer and, if the target
 * still exists, the target listener.
 */
#include "Gui/Panels/MIDILearnButton.h"

#include "Application/TarnwickInterface.h"
#include "Gui/UIResources.h"

namespace corvane
{
namespace
{
const juce::Colour armedColour (0xff008000);
const char* const offTooltip = "Click to assign a MIDI control to this action";
const char* const armedTooltip =
    "Use a MIDI control to assign to this action. Click or press Backspace to clear the assigned MIDI control.";
} // namespace

MIDILearnButton::MIDILearnButton (juce::Component& t, int id, TarnwickInterface& c)
    : juce::Button ("midilearnbutton"), controller (c), target (&t), controlId (id)
{
    setComponentID ("midilearnbutton");
    // Clicking flips the toggle state before listeners run, so buttonClicked sees the new state.
    setClickingTogglesState (true);
    addListener (this);
    target->addComponentListener (this);
    controller.addControlObserver (this);
}

MIDILearnButton::~MIDILearnButton()
{
    controller.removeControlObserver (this);
    if (target != nullptr)
        target->removeComponentListener (this);
}

juce::String MIDILearnButton::getLearnText() const
{
    if (getToggleState())
        return "Waiting for CC..";
    const int cc = controller.getLearnedController (controlId);
    return cc < 0 ? juce::String ("Assign") : "CC #" + juce::String (cc);
}

void MIDILearnButton::followTarget()
{
    auto* parent = getParentComponent();
    if (target == nullptr || parent == nullptr)
        return;
    // Maps the target's bounds into the parent's coordinates, so both may sit under different
    // parents.
    setBounds (parent->getLocalArea (target, target->getLocalBounds()));
}

void MIDILearnButton::buttonClicked (juce::Button*)
{
    const bool on = getToggleState();
    // Turned off: the CC bound to this control, if any, is forgotten.
    if (! on)
    {
        const int cc = controller.getLearnedController (controlId);
        if (cc >= 0)
            controller.forgetController (cc);
    }
    // Arms this control when on, and clears any armed control when off.
    controller.armMidiLearn (on ? controlId : MidiLearnMap::noArmedControl);
}

void MIDILearnButton::controlChanged (int id, float)
{
    if (id == controlId && getToggleState())
    {
        // The CC was learned for this control: back to showing the binding.
        setToggleState (false, juce::dontSendNotification);
        controller.armMidiLearn (MidiLearnMap::noArmedControl);
    }
    // A binding may have moved to or away from this button.
    repaint();
}

void MIDILearnButton::componentMovedOrResized (juce::Component&, bool, bool) { followTarget(); }

void MIDILearnButton::componentBeingDeleted (juce::Component& component)
{
    // Removes the listener from whichever component is dying, even if it is not the target.
    component.removeComponentListener (this);
    if (&component == target)
        target = nullptr;
}

juce::String MIDILearnButton::getTooltip() { return getToggleState() ? armedTooltip : offTooltip; }

void MIDILearnButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto* resources = controller.getResources();
    auto fill = getToggleState() ? armedColour
                                 : (resources != nullptr ? resources->backgroundColour : juce::Colour (0xff242424));
    if (isMouseOver)
        fill = fill.darker (0.4f);
    g.setColour (fill.withAlpha (0.5f));
    const auto area = getLocalBounds().reduced (1).toFloat();
    g.fillRoundedRectangle (area, 4.0f);

    g.setColour (juce::Colours::white);
    if (resources != nullptr)
        g.setFont (resources->bodyFont);
    // The text may wrap onto at most two lines.
    g.drawFittedText (getLearnText(), getLocalBounds(), juce::Justification::centred, 2);
}
} // namespace corvane
