#pragma once

#include "Gui/Editors/ProcessorEditor.h"

namespace corvane
{
class TWButton;

/** The column of a hosted plug-in: "Show" opens the plug-in's own interface
    in a window of its own (or brings it up again), and a plug-in with
    several programs gets its program selector under a "Program" label.

    Message thread only.
*/
class ExternalProcessorEditor : public ProcessorEditor,
                                public juce::Button::Listener
{
public:
    ExternalProcessorEditor (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~ExternalProcessorEditor() override;

    int getPreferredWidth (int height) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::Button& getShowButton() noexcept;
    juce::Label& getProgramLabel() noexcept { return *programLabel; }

private:
    std::unique_ptr<juce::Label> programLabel;
    std::unique_ptr<TWButton> showButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalProcessorEditor)
};
} // namespace corvane
