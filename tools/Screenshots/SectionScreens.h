#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** Sections in every background and header form: black bands under
    vertical headers in the slot colours at contrast 0.2 and 0.8, a top-bar
    header, filled, outline and transparent sections, and a panel laid out
    on the panel grid. */
std::unique_ptr<juce::Component> makeSectionsScreen (UIResources& resources, bool modern);
} // namespace corvane::screenshots
