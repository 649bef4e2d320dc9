#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** A titled header strip: the title left-aligned in light grey over an
    optional archive background, with room for an optional button at the
    right end whose clicks go to `buttonListener`.

    Message thread only.
*/
class TWHeaderComponent : public TWComponent, public juce::Button::Listener
{
public:
    TWHeaderComponent (UIResources* resources, const juce::String& title);
    ~TWHeaderComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* clicked) override;

    std::unique_ptr<juce::Drawable> background;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Button> button;
    int rightMargin = 5;
    juce::Button::Listener* buttonListener = nullptr;
};
} // namespace corvane
