#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** The MIDI-machine script editor over a new script from the template: its
    Script tab with lines printed in the console, or its Interface tab. */
std::unique_ptr<juce::Component> makeScriptEditorScreen (UIResources& resources, bool interfaceTab);
} // namespace corvane::screenshots
