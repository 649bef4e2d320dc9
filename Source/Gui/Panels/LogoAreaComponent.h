#pragma once

#include "Gui/Panels/LogoComponent.h"

namespace corvane
{
/** The band above the middle columns of the Advanced screen: the short word
    mark of the running program over a dark lower band.

    Message thread only.
*/
class LogoAreaComponent : public TWComponent
{
public:
    static constexpr juce::uint32 bandColour = 0xff303030;

    explicit LogoAreaComponent (TarnwickInterface& controller);
    ~LogoAreaComponent() override;

    /** The logo's own refresh, then the layout. */
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void layoutChildren() override;

    LogoComponent& getLogo() const noexcept { return *logo; }

private:
    std::unique_ptr<LogoComponent> logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoAreaComponent)
};
} // namespace corvane
