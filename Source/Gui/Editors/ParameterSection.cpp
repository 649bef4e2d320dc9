/*
 * Holds a row of parameter widgets in an OwnedArray. addWidget picks each widget's class from the
 * parameter's kind. Calls to addWidget set the left-to-right order. resized gives each widget the
 * box height times its width units. refresh pushes the module's current values back into knobs and
 * file choosers.
 */
#include "Gui/Editors/ParameterSection.h"

#include "Engine/Processors/Parameterized.h"
#include "Gui/Editors/ParameterFileBrowser.h"
#include "Gui/Editors/ParameterSlider.h"
#include "Gui/Editors/ParameterTextLabel.h"
#include "Gui/MainComponentBase.h"

namespace corvane
{
ParameterSection::ParameterSection (MainComponentBase& main, Parameterized& module)
    : TWComponent (main.getResources()), mainComponent (main), processor (module)
{
    // The box ignores clicks on itself but passes them to its widgets.
    setInterceptsMouseClicks (false, true);
}

// The owned widgets are deleted while the section still holds them as children.
ParameterSection::~ParameterSection() { widgets.clear (true); }

void ParameterSection::addWidget (int parameterIndex)
{
    std::unique_ptr<ParameterWidget> widget;
    switch (processor.getParameterKind (parameterIndex))
    {
        case Parameterized::textField:
            widget = std::make_unique<ParameterTextLabel> (parameterIndex, resources, processor);
            break;
        case Parameterized::fileChooser:
            widget = std::make_unique<ParameterFileBrowser> (parameterIndex, mainComponent, resources, processor);
            break;
        default:
            widget = std::make_unique<ParameterSlider> (parameterIndex, resources, processor);
            break;
    }
    // Made a child before ownership moves into the array, which deletes it in the destructor.
    addOnTop (*widget);
    widgets.add (widget.release());
}

void ParameterSection::refresh()
{
    for (auto* widget : widgets)
    {
        if (auto* knob = dynamic_cast<ParameterSlider*> (widget))
            knob->refresh();
        else if (auto* chooser = dynamic_cast<ParameterFileBrowser*> (widget))
            chooser->getPathEditor().setText (processor.getParameterText (chooser->getParameterIndex()), true);
    }
}

int ParameterSection::getWidthUnits() const
{
    int units = 0;
    for (auto* widget : widgets)
        units += widget->getWidthUnits();
    return units;
}

void ParameterSection::resized()
{
    const int h = getHeight();
    int x = 0;
    for (auto* widget : widgets)
    {
        // Widths come from the height: at h = 80, a knob is 80 wide, a text display 160 and a file
        // chooser 240.
        const int w = h * widget->getWidthUnits();
        widget->setBounds (x, 0, w, h);
        x += w;
    }
}

void ParameterSection::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff404040));
    // The corner radius is the grid gap.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getGap());
}
} // namespace corvane
