#pragma once

#include "Application/ControlValues.h"
#include "Gui/Panels/RackLevelMeter.h"
#include "Gui/Panels/RackPanel.h"

#include <array>
#include <memory>

namespace corvane
{
class TWPluginList;

/** The amp path's level meter: bar 0 the controller's amp level. Message
    thread only. */
class AmpMeterComponent : public RackLevelMeter
{
public:
    explicit AmpMeterComponent (TarnwickInterface& controller);
    float getLevel (int bar) override;

private:
    TarnwickInterface& controller;
};

/** The rack panel of the dry instrument signal, titled with the instrument
    word ("Bass" in the bass edition, "Guitar" in the others): the modules of
    the amp path's slots (7 stomp effect, 8 amp, 9 amp effect, 10 cabinet)
    and the amp gain (control 10) with the path's meter.

    The knob covers gains 0..1 of the control's 0..2, as the instrument
    panel's does. Control observer from its constructor to its destructor.

    Message thread only.
*/
class AmpOutputComponent : public RackPanel,
                           public juce::Slider::Listener,
                           public ControlValues::ControlObserver
{
public:
    static constexpr int numLists = 4;

    AmpOutputComponent (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~AmpOutputComponent() override;

    void refresh() override;
    void controlChanged (int controlId, float normalisedValue) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    void update() override;
    int getNumRows() override { return 5; }
    void resized() override;
    TWList* getSlotList (int slot) override;
    juce::Component* getLearnTarget (int controlId) override;

    /** The list of slot 7 + `index`, top to bottom. */
    TWPluginList& getList (int index) const { return *lists[(size_t) index]; }
    juce::Slider& getGainKnob() const noexcept { return *gainKnob; }
    AmpMeterComponent& getMeter() const noexcept { return *meter; }

private:
    // Kept apart from the section's owned children, so that the background
    // bands run down the whole panel.
    std::array<std::unique_ptr<juce::Label>, numLists> labels;
    std::array<std::unique_ptr<TWPluginList>, numLists> lists;
    std::unique_ptr<juce::Label> gainLabel;
    std::unique_ptr<juce::Slider> gainKnob;
    std::unique_ptr<AmpMeterComponent> meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpOutputComponent)
};
} // namespace corvane
