#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
enum class StripState
{
    /** The description column, a generic editor (current) and two collapsed columns. */
    overview,
    /** A generic editor with knobs, a text display and a file chooser, at a larger row height. */
    genericEditor,
    /** A hosted plug-in's column with its program selector. */
    hostedPlugin,
    /** The reverb editor of the default generated reverb. */
    reverbEditor,
    /** The cabinet editor of "Cabinet 1". */
    cabinetEditor
};

/** The module details strip over a controller whose slots hold fixed modules. */
std::unique_ptr<juce::Component> makeStripScreen (UIResources& resources, StripState state);
} // namespace corvane::screenshots
