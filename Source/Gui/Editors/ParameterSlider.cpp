/*
 * Shows one parameter as a rotary knob with two labels above it: the parameter's name and its
 * value text. The range comes from the module, and the knob is set without notification, so
 * building or refreshing it never writes back. Only a user's turn reaches sliderValueChanged,
 * which stores the value and then shows the text the module formats for it.
 */
#include "Gui/Editors/ParameterSlider.h"

#include "Engine/Processors/Parameterized.h"

namespace corvane
{
namespace
{
const juce::Colour lightGrey (0xffd3d3d3);
} // namespace

juce::String ParameterWidget::displayName (Parameterized& module, int parameterIndex)
{
    // Only the display changes; the module keeps its underscored name.
    return module.getParameterName (parameterIndex).replace ("_", " ");
}

ParameterSlider::ParameterSlider (int i, UIResources* r, Parameterized& module) : ParameterWidget (r, module, i)
{
    setInterceptsMouseClicks (false, true);

    valueLabel = addLabelWithFont (processor.getParameterText (index), resources->bodyFont);
    valueLabel->setJustificationType (juce::Justification::centred);
    valueLabel->setColour (juce::Label::textColourId, lightGrey);

    knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // These defaults stand when the module leaves the outputs untouched.
    double minimum = 0.0, maximum = 1.0, interval = 0.01;
    bool stepped = false;
    processor.getParameterRange (index, minimum, maximum, interval, stepped);
    // A module that reports an empty range (a text or file parameter asked
    // for as a knob) keeps the default one: a knob needs a span to turn over.
    if (maximum > minimum)
        knob->setRange (minimum, maximum, juce::jmax (0.0, interval));
    // The arc runs from 1.2π to 2.8π, a sweep of 1.6π, and the knob stops at both ends rather than
    // wrapping.
    knob->setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, true);
    knob->setScrollWheelEnabled (false);
    knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff707070));
    knob->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff505050));
    knob->setColour (juce::Slider::thumbColourId, juce::Colour (0xff808080));
    knob->addListener (this);
    addOnTop (*knob);

    nameLabel = addLabelWithFont (displayName (processor, index), resources->bodyFont);
    nameLabel->setJustificationType (juce::Justification::centredTop);
    nameLabel->setColour (juce::Label::textColourId, lightGrey);

    // Runs last, after the knob and both labels exist, and with notifications off so nothing is
    // written to the module.
    refresh();
}

ParameterSlider::~ParameterSlider() { knob->removeListener (this); }

void ParameterSlider::refresh()
{
    knob->setValue (processor.getParameter (index), juce::dontSendNotification);
    valueLabel->setText (processor.getParameterText (index), juce::dontSendNotification);
}

void ParameterSlider::resized()
{
    const int w = getWidth();
    // With w = 100: the name box spans 5 to 30 and the value box 16 to 41, so the two overlap. The
    // knob is a 60-pixel square at 20, 40.
    nameLabel->setBounds (0, (int) (0.05 * w), w, w / 4);
    valueLabel->setBounds (0, (int) (0.16 * w), w, w / 4);
    knob->setBounds ((int) (0.2 * w), (int) (0.4 * w), (int) (0.6 * w), (int) (0.6 * w));
}

void ParameterSlider::sliderValueChanged (juce::Slider*)
{
    processor.setParameter (index, (float) knob->getValue());
    // The text is read back, not formatted here, so the label shows the module's own rounding and
    // units.
    valueLabel->setText (processor.getParameterText (index), juce::dontSendNotification);
}
} // namespace corvane
