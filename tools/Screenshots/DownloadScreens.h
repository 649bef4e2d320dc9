#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
enum class DownloadState
{
    ready,
    downloading,
    done
};

/** The main window with the download button of a missing sample bank in a
    box, as the patch manager shows it. */
std::unique_ptr<juce::Component> makeDownloadScreen (UIResources& resources, DownloadState state);
} // namespace corvane::screenshots
