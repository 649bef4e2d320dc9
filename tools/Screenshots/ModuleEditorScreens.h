#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
enum class ModuleEditorState
{
    sustain,
    transposerAlways,
    transposerVelocity,
    transposerPedal,
    basslinePedalUp,
    basslinePedalDown,
    /** The sampler of a bank that the last update check listed. */
    samplerCredit,
    deepEq,
    deepSustainer
};

/** The module details strip with one expanded column: a built-in module with
    an editor of its own. */
std::unique_ptr<juce::Component> makeModuleEditorScreen (UIResources& resources, ModuleEditorState state);
} // namespace corvane::screenshots
