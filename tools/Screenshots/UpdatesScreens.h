#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
enum class UpdatesState
{
    offered,
    downloading,
    downloaded
};

/** The main window showing the updates page for version 1.3.0. */
std::unique_ptr<juce::Component> makeUpdatesScreen (UIResources& resources, UpdatesState state);
} // namespace corvane::screenshots
