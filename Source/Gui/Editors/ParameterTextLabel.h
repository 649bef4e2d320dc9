#pragma once

#include "Gui/Editors/ParameterWidget.h"

namespace corvane
{
/** A read-only display of a parameter's text, two cells wide. It keeps no
    copy: every paint asks the module for the current text, so a module that
    changes the text on its own is shown as it is.

    Message thread only.
*/
class ParameterTextLabel : public ParameterWidget
{
public:
    ParameterTextLabel (int index, UIResources* resources, Parameterized& module);

    int getWidthUnits() override { return 2; }
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTextLabel)
};
} // namespace corvane
