#pragma once

#include "Engine/Processors/VSTHostProcessor.h"
#include "Gui/Panels/TWMeterComponent.h"

namespace corvane
{
/** The colour of a scripted meter's bar: the theme's overload colour from 1
    up, else the amp group's colour darkened by half. */
juce::Colour scriptedMeterColour (const UIResources& resources, float value);

/** A meter that a scripted effect placed on its panel: one bar showing a
    value the module reports at a display index of its own (not bounded by
    its parameter count). It keeps the module alive as long as it exists and
    follows it through `update`.

    Message thread only.
*/
class ScriptedMeterComponent : public TWMeterComponent
{
public:
    ScriptedMeterComponent (UIResources* resources, VSTHostProcessor::Ptr module, int displayIndex);
    ~ScriptedMeterComponent() override;

    float getLevel (int bar) override;
    juce::Colour getLevelColour (int bar, float value) override;

private:
    const VSTHostProcessor::Ptr module;
    const int displayIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedMeterComponent)
};
} // namespace corvane
