#pragma once

#include "Application/ControlValues.h"
#include "Gui/Panels/RackLevelMeter.h"
#include "Gui/Panels/RackPanel.h"

#include <memory>

namespace corvane
{
class TWPluginList;

/** The instrument path's level meter: bar 0 the controller's instrument
    level. Message thread only. */
class InstrumentMeterComponent : public RackLevelMeter
{
public:
    explicit InstrumentMeterComponent (TarnwickInterface& controller);
    float getLevel (int bar) override;

private:
    TarnwickInterface& controller;
};

/** The rack panel "Instrument": the modules of the tool, instrument and
    instrument-effect slots (4, 5, 6) and the instrument gain (control 9)
    with the path's meter.

    The knob covers gains 0..1 of the control's 0..2: a larger gain from a
    patch or a MIDI controller shows the knob at its end and stays stored
    until the knob moves. The lists handle their own picks. Control observer
    from its constructor to its destructor.

    Message thread only.
*/
class InstrumentOutputComponent : public RackPanel,
                                  public juce::Slider::Listener,
                                  public ControlValues::ControlObserver
{
public:
    InstrumentOutputComponent (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~InstrumentOutputComponent() override;

    void refresh() override;
    void controlChanged (int controlId, float normalisedValue) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    void update() override;
    int getNumRows() override { return 4; }
    void resized() override;
    TWList* getSlotList (int slot) override;
    juce::Component* getLearnTarget (int controlId) override;

    TWPluginList& getToolList() const noexcept { return *toolList; }
    TWPluginList& getInstrumentList() const noexcept { return *instrumentList; }
    TWPluginList& getEffectList() const noexcept { return *effectList; }
    juce::Slider& getGainKnob() const noexcept { return *gainKnob; }
    InstrumentMeterComponent& getMeter() const noexcept { return *meter; }

private:
    // Kept apart from the section's owned children, so that the background
    // bands run down the whole panel.
    std::unique_ptr<juce::Label> toolLabel, instrumentLabel, effectLabel, gainLabel;
    std::unique_ptr<TWPluginList> toolList, instrumentList, effectList;
    std::unique_ptr<juce::Slider> gainKnob;
    std::unique_ptr<InstrumentMeterComponent> meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentOutputComponent)
};
} // namespace corvane
