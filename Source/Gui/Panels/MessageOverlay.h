#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** A short text over the whole Advanced screen for half a second (the name
    of a patch that a MIDI program change chose). It covers its parent and
    takes its clicks while shown; a new message restarts the half second.
    Message thread only. */
class MessageOverlay : public juce::Component, public juce::Timer
{
public:
    static constexpr int showMilliseconds = 500;
    static constexpr juce::uint8 shadeAlpha = 230;

    explicit MessageOverlay (UIResources& theme);

    void showMessage (const juce::String& text);
    const juce::String& getMessage() const noexcept { return message; }

    void timerCallback() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void coverParent();

    UIResources& theme;
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageOverlay)
};
} // namespace corvane
