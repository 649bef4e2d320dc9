#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
enum class FrameState
{
    firstStart,
    updateAvailable,
    failedCheck,
    message
};

/** The main window with the Advanced screen and its frame (footer, logo
    area, help rack, top-right area): at the first start, after a check that found a new version, after a failed check, and
    with a patch name over everything. */
std::unique_ptr<juce::Component> makeFrameScreen (UIResources& resources, FrameState state);
} // namespace corvane::screenshots
