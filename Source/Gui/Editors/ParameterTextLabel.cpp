/*
 * Paints a parameter's text, asked of the module at each paint, inside a 6-pixel inset, fitted to
 * at most six lines.
 */
#include "Gui/Editors/ParameterTextLabel.h"

#include "Engine/Processors/Parameterized.h"

namespace corvane
{
ParameterTextLabel::ParameterTextLabel (int i, UIResources* r, Parameterized& module) : ParameterWidget (r, module, i)
{
}

void ParameterTextLabel::paint (juce::Graphics& g)
{
    // The base paint runs first, so the text draws over whatever it fills.
    TWComponent::paint (g);
    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (resources->bodyFont);
    g.drawFittedText (processor.getParameterText (index), 6, 6, getWidth() - 12, getHeight() - 12,
                      juce::Justification::centredLeft, 6);
}
} // namespace corvane
