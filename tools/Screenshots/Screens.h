#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::screenshots
{
/** One row of the screen table: a PNG file name, the size it is painted at,
    and the builder that sets the resources up (style, row height) and makes
    the screen's component. */
struct Screen
{
    juce::String fileName;
    int width;
    int height;
    std::function<std::unique_ptr<juce::Component> (UIResources&)> build;
};

/** Every screen the tool renders; each interface feature adds its rows. */
const std::vector<Screen>& getScreens();

/** Builds the screen on `resources`, sizes it and paints it into an image. */
juce::Image renderScreen (const Screen& screen, UIResources& resources);
} // namespace corvane::screenshots
