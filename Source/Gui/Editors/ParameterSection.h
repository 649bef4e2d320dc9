#pragma once

#include "Gui/Editors/ParameterWidget.h"

namespace corvane
{
class MainComponentBase;

/** A rounded dark box of the generic editor holding parameter widgets side
    by side, each as high as the box and its width units wide.

    Message thread only.
*/
class ParameterSection : public TWComponent
{
public:
    ParameterSection (MainComponentBase& mainComponent, Parameterized& module);
    ~ParameterSection() override;

    /** Appends the widget of the parameter's kind: a text display, a file
        chooser or (any other kind) a knob. */
    void addWidget (int parameterIndex);

    /** Knobs re-read their values, file choosers their path (which refills
        their list); text displays read theirs whenever they paint. */
    void refresh();

    /** The sum of the widgets' width units. */
    int getWidthUnits() const;

    void resized() override;
    void paint (juce::Graphics& g) override;

    int getNumWidgets() const noexcept { return widgets.size(); }
    ParameterWidget* getWidget (int i) const noexcept { return widgets[i]; }

private:
    MainComponentBase& mainComponent;
    Parameterized& processor;
    juce::OwnedArray<ParameterWidget> widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSection)
};
} // namespace corvane
