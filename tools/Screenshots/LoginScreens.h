#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
enum class LoginState
{
    notConnected,
    ready,
    waiting,
    sent
};

/** The login panel of the updates page in one of its four states. */
std::unique_ptr<juce::Component> makeLoginScreen (UIResources& resources, LoginState state);
} // namespace corvane::screenshots
