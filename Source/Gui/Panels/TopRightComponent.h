#pragma once

#include "Gui/Panels/CPUComponent.h"
#include "Gui/SectionComponent.h"

namespace corvane
{
class MainComponent;

/** The top right corner of the Advanced screen: the CPU load below the
    footer's strip. Message thread only. */
class TopRightComponent : public SectionComponent
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff303030;

    TopRightComponent (MainComponent& main, TarnwickInterface& controller);
    ~TopRightComponent() override;

    /** Passes the tick on to the CPU display. */
    void update() override;
    void layoutChildren() override;
    void resized() override;

    juce::Label& getLabel() const noexcept { return *label; }
    CPUComponent& getCpu() const noexcept { return *cpu; }

private:
    juce::Label* label;
    CPUComponent* cpu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopRightComponent)
};
} // namespace corvane
