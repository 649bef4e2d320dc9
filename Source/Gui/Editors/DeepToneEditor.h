#pragma once

#include "Gui/Editors/FreqResponseComponent.h"
#include "Gui/Editors/Visualization.h"

namespace corvane
{
class TWButton;

/** The frequency-response tool's column: the "capture" button, which
    switches the player's response capture on and off, above the measured
    response. While the capture runs the program's output is silent; the
    module strip ends a capture that no such column shows any more.

    Message thread only.
*/
class DeepToneEditor : public Visualization,
                       private juce::Button::Listener
{
public:
    static constexpr int preferredWidth = 500;

    DeepToneEditor (MainComponentBase& context, TarnwickInterface& controller);
    ~DeepToneEditor() override;

    /** 500 pixels at any height. */
    int getPreferredWidth (int height) override;
    void resized() override;

    juce::Button& getCaptureButton() noexcept;
    FreqResponseComponent& getResponse() noexcept { return *response; }

private:
    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<TWButton> captureButton;
    std::unique_ptr<FreqResponseComponent> response;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeepToneEditor)
};
} // namespace corvane
