#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** A cabinet's impulse picture under a caption, stretched over the whole
    component inside a frame of the base background colour.

    Message thread only.
*/
class CabinetComponent : public TWComponent
{
public:
    static constexpr juce::uint32 frameColour = 0xff242424;

    CabinetComponent (UIResources* resources, const juce::String& caption);

    void paint (juce::Graphics& g) override;

    juce::Image picture;
    juce::String caption;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabinetComponent)
};
} // namespace corvane
