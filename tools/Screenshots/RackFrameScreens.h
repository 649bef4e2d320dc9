#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** The CPU display with and without its caption, as the top-right area
    shows it, at a load that is fine or too high. */
std::unique_ptr<juce::Component> makeCpuScreen (UIResources& resources, bool overloaded);

/** The word mark in its short form over the logo area's band, then in its
    plain form for a release and for a beta version. */
std::unique_ptr<juce::Component> makeLogoScreen (UIResources& resources);
} // namespace corvane::screenshots
