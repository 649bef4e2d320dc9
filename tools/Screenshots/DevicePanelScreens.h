#pragma once

#include "Engine/Music/Tuning.h"
#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** The guitar edition's tuning page on the overlay colour, standard tuning. */
std::unique_ptr<juce::Component> makeTuningPageScreen (UIResources& resources);

/** The Audio Interface, MIDI Interface and tracking panels over a running
    two-in, four-out device at 48 kHz and 128 samples; `kind` is the edition.
    deviceProblem: what the audio layer says keeps the input from the engine
    ("" for nothing), which the audio panel's warning shows. */
std::unique_ptr<juce::Component> makeDevicePanelsScreen (UIResources& resources, int kind,
                                                         const juce::String& deviceProblem = {});
} // namespace corvane::screenshots
