#pragma once

#include "Gui/TWComponent.h"

#include <memory>

namespace corvane::screenshots
{
/** A small tracking panel with its help tour: the introduction, the
    stand-alone set-up page and a page that explains the noise-gate knob. */
class HelpTourSection : public TWComponent
{
public:
    explicit HelpTourSection (UIResources* resources);
    ~HelpTourSection() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    HelpComponent* createHelpComponent (int firstPageIndex) override;

private:
    std::unique_ptr<juce::Label> title, gateLabel, sensitivityLabel;
    std::unique_ptr<juce::Slider> gate, sensitivity;
    std::unique_ptr<TWButton> panic;
};
} // namespace corvane::screenshots
