#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
enum class PluginBrowserState
{
    page,          ///< fixture plug-ins in the table, one row selected, one plug-in hidden
    scanConsole,   ///< a safe scan's console with its lines
    folderManager  ///< the plug-in folder list with three folders, one selected
};

/** The main window showing the plug-in manager page over a controller of its own. */
std::unique_ptr<juce::Component> makePluginBrowserScreen (UIResources& resources, PluginBrowserState state);
} // namespace corvane::screenshots
