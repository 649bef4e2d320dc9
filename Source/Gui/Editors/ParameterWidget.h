#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
class Parameterized;

/** One parameter of a module in the generic editor: as high as one cell of
    the grid and `getWidthUnits` cells wide. Widgets keep a plain reference
    to the module; the editor that owns them keeps the module alive.

    Message thread only.
*/
class ParameterWidget : public TWComponent
{
public:
    ParameterWidget (UIResources* resources, Parameterized& module, int parameterIndex)
        : TWComponent (resources), processor (module), index (parameterIndex)
    {
    }

    /** Width in grid cells. */
    virtual int getWidthUnits() = 0;

    int getParameterIndex() const noexcept { return index; }

    /** The parameter's name as shown: every "_" a blank. */
    static juce::String displayName (Parameterized& module, int parameterIndex);

protected:
    Parameterized& processor;
    const int index;
};
} // namespace corvane
