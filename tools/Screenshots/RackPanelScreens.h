#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** What the rack screens show. */
enum class RackScreenState
{
    guitarAdvanced, ///< the guitar edition's Advanced screen with its bends row
    midiLearn,      ///< the MIDI-learn overlay: the amp gain on "CC #7", the master gain armed
    midiLearnGrown  ///< the same overlay opened in a window of 3/4 the size, then the window grown
};

/** The main component's Advanced screen over a controller of its own, the
    default patch loaded. */
std::unique_ptr<juce::Component> makeRackScreen (UIResources& resources, RackScreenState state);
} // namespace corvane::screenshots
