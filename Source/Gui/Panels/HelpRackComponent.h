#pragma once

#include "Gui/Panels/TooltipComponent.h"
#include "Gui/SectionComponent.h"

namespace corvane
{
class MainComponent;

/** The grey strip above the rack that holds the tooltip bar. */
class HelpRackComponent : public SectionComponent
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff303030;

    HelpRackComponent (MainComponent& main, TarnwickInterface& controller);
    ~HelpRackComponent() override;

    void resized() override;

    TooltipComponent& getTooltip() const noexcept { return *tooltip; }

private:
    std::unique_ptr<TooltipComponent> tooltip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpRackComponent)
};
} // namespace corvane
