#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** Lists in every form: plain, in the slot colours, with arrows, upright,
    and a program list. */
std::unique_ptr<juce::Component> makeListsScreen (UIResources& resources, bool modern);

/** What the picker screen shows. */
enum class PickerState
{
    secondPage, ///< thirty names, the highlight on the second page
    search,     ///< the same with a search typed
    hint        ///< the search line's hint before anything is typed
};

/** A picker of thirty names in its overlay frame, at the overlay's size in
    a 1000 x 667 window. */
std::unique_ptr<juce::Component> makePickerScreen (UIResources& resources, bool modern, PickerState state);
} // namespace corvane::screenshots
