#pragma once

#include "Gui/Editors/ParameterSection.h"

#include <vector>

namespace corvane
{
/** The generic editor's grid: the module's layout list (parameter indices,
    layoutFreeCell for a gap, layoutNewRow for a row break) turned into rows
    of boxes of widgets, with square cells as large as the space allows and
    the grid centred across it.

    Every resize throws the boxes away and builds them again from a fresh
    layout request, so the widgets always show the module's current values.

    Message thread only.
*/
class VSTEditorViewport : public TWComponent
{
public:
    VSTEditorViewport (MainComponentBase& mainComponent, Parameterized& module);
    ~VSTEditorViewport() override;

    /** The width in pixels the grid wants at `height` pixels. */
    int getPreferredWidth (int height);

    void refresh();
    void resized() override;

    int getNumSections() const noexcept { return sections.size(); }
    ParameterSection* getSection (int i) const noexcept { return sections[i]; }

    /** Rows of 3 row heights that fit `height` pixels. */
    int rowsThatFit (int height) const;
    /** The most entries that are not separators between two row breaks, at least 1. */
    static int widestRow (const std::vector<int>& layout);

private:
    std::vector<int> askLayout (int maxRows) const;

    MainComponentBase& mainComponent;
    Parameterized& processor;
    juce::OwnedArray<ParameterSection> sections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSTEditorViewport)
};
} // namespace corvane
