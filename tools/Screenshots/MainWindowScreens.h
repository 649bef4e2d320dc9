#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** What the main window shows on top of its first tick. */
enum class MainWindowState
{
    firstTick,
    errorBox,
    confirmBox,
    picker,         ///< the picker of a list of twelve effects
    settingsColumn, ///< the Advanced screen with its settings column shown
    agreement,      ///< the first start of a new version
    helpStandalone, ///< a free-standing help page with its picture
    helpWidget      ///< a help page that explains a knob
};

/** The main component over a controller of its own: a user folder in a
    temporary folder, no audio device and no MIDI ports. */
std::unique_ptr<juce::Component> makeMainWindowScreen (UIResources& resources, MainWindowState state);
} // namespace corvane::screenshots
