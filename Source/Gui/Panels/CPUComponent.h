#pragma once

#include "Gui/Panels/TWMeterComponent.h"

namespace corvane
{
class TarnwickInterface;

/** The CPU display: a meter of the average and the peak load of the audio
    blocks (as a share of one core), a warning icon at its left end and an
    optional caption over it, both of which react when the peak load goes
    above 0.95.

    Message thread only.
*/
class CPUComponent : public TWComponent
{
public:
    /** Peak loads above this count as an overload. */
    static constexpr float overloadThreshold = 0.95f;

    /** The meter: bar 0 the average load, bar 1 the peak load (0 and 0
        without an audio system). Shows and hides the icon and sets the
        caption when new values arrive; either may be null. */
    class CPUMeter : public TWMeterComponent
    {
    public:
        CPUMeter (TarnwickInterface& controller, juce::Label* caption, juce::Component* warningIcon);

        float getLevel (int bar) override;
        /** From the load as it is now, not the value drawn. */
        juce::Colour getLevelColour (int bar, float value) override;
        void levelsChanged() override;

    private:
        TarnwickInterface& controller;
        juce::Label* const caption;
        juce::Component* const warningIcon;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CPUMeter)
    };

    CPUComponent (TarnwickInterface& controller, bool withCaption);
    ~CPUComponent() override;

    /** Passes the tick on to the meter. */
    void update() override;
    void resized() override;

    CPUMeter& getMeter() const noexcept { return *meter; }
    juce::ImageComponent& getWarningIcon() const noexcept { return *warningIcon; }
    /** Null when built without a caption. */
    juce::Label* getCaption() const noexcept { return caption.get(); }

private:
    TarnwickInterface& controller;
    std::unique_ptr<juce::ImageComponent> warningIcon;
    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<CPUMeter> meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CPUComponent)
};
} // namespace corvane
