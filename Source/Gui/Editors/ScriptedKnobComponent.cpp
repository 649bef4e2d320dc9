/*
 * Builds one knob for a parameter of a scripted module. The constructor reads the parameter's
 * range, name, value text and value from the module. Each turn writes the value back with
 * `setParameter` and then asks the module for the new text, so the label always shows the module's
 * own formatting.
 */
#include "Gui/Editors/ScriptedKnobComponent.h"

namespace corvane
{
namespace
{
const juce::Colour lightGrey (0xffd3d3d3);
} // namespace

ScriptedKnobComponent::ScriptedKnobComponent (UIResources* r, VSTHostProcessor::Ptr m, int p)
    : TWComponent (r), module (std::move (m)), parameter (p)
{
    // Clicks pass through this component and reach only its children, so the knob takes them and
    // the space around it does not.
    setInterceptsMouseClicks (false, true);
    knob = addKnob (this, {});
    double minimum = 0.0, maximum = 1.0, interval = 0.01;
    bool stepped = false;
    // The defaults stay when the module leaves the outputs untouched.
    module->getParameterRange (parameter, minimum, maximum, interval, stepped);
    // A knob needs a span to turn over; an empty range keeps the default one.
    if (maximum > minimum)
        knob->setRange (minimum, maximum, juce::jmax (0.0, interval));
    else
        knob->setRange (0.0, 1.0, 0.01);

    // Underscores in parameter names show as spaces.
    nameLabel = addLabel (module->getParameterName (parameter).replace ("_", " "), {}, defaultTypefaceName);
    nameLabel->setJustificationType (juce::Justification::centredTop);
    nameLabel->setColour (juce::Label::textColourId, lightGrey);
    valueLabel = addLabel (module->getParameterText (parameter), {}, defaultTypefaceName);
    valueLabel->setJustificationType (juce::Justification::centred);
    valueLabel->setColour (juce::Label::textColourId, lightGrey);

    // Sent asynchronously, so listeners hear the starting value after construction, not during it.
    knob->setValue (module->getParameter (parameter), juce::sendNotificationAsync);
}

ScriptedKnobComponent::~ScriptedKnobComponent() { knob->removeListener (this); }

void ScriptedKnobComponent::resized()
{
    const int w = getWidth();
    nameLabel->setBounds (0, (int) (0.05 * w), w, w / 4);
    valueLabel->setBounds (0, (int) (0.16 * w), w, w / 4);
    // Sizes follow the width only: at 100 pixels the name is at y 5, the value at y 16, and the
    // knob is a 60-pixel square at (20, 40).
    knob->setBounds ((int) (0.2 * w), (int) (0.4 * w), (int) (0.6 * w), (int) (0.6 * w));
}

void ScriptedKnobComponent::sliderValueChanged (juce::Slider*)
{
    module->setParameter (parameter, (float) knob->getValue());
    valueLabel->setText (module->getParameterText (parameter), juce::dontSendNotification);
}
} // namespace corvane
