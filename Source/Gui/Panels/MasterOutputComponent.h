#pragma once

#include "Application/ControlValues.h"
#include "Gui/Panels/RackLevelMeter.h"
#include "Gui/Panels/RackPanel.h"

#include <array>
#include <memory>

namespace corvane
{
class MainComponent;
class TWPluginList;

/** The output's level meter: both bars the controller's output level.
    Message thread only. */
class MixerMeterComponent : public RackLevelMeter
{
public:
    explicit MixerMeterComponent (TarnwickInterface& controller);
    float getLevel (int bar) override;

private:
    TarnwickInterface& controller;
};

/** The rack panel "Mixer" under the instrument and amp columns: the mix of
    the instrument and the dry amp path (control 11), the delay that lines
    the amp path up with the instrument (control 12), the modules of the
    master chain (slots 11 master effect, 12 reverb cabinet, 13 reverb) and
    the master gain (control 13) with the output meter.

    Knobs show the mix in percent, the sync in milliseconds and the master
    gain at half its percentage (its 0..2 fills the knob). The mix and sync
    knobs move a row to the right while the settings column is hidden.
    Control observer from its constructor to its destructor.

    Message thread only.
*/
class MasterOutputComponent : public RackPanel,
                              public juce::Slider::Listener,
                              public ControlValues::ControlObserver
{
public:
    static constexpr int numLists = 3;

    MasterOutputComponent (MainComponent& mainComponent, TarnwickInterface& controller);
    ~MasterOutputComponent() override;

    void refresh() override;
    void controlChanged (int controlId, float normalisedValue) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    void update() override;
    int getNumRows() override { return 3; }
    void resized() override;
    TWList* getSlotList (int slot) override;
    juce::Component* getLearnTarget (int controlId) override;

    juce::Slider& getMixKnob() const noexcept { return *mixKnob; }
    juce::Slider& getSyncKnob() const noexcept { return *syncKnob; }
    juce::Slider& getGainKnob() const noexcept { return *gainKnob; }
    /** The list of slot 11 + `index`, top to bottom. */
    TWPluginList& getList (int index) const { return *lists[(size_t) index]; }
    MixerMeterComponent& getMeter() const noexcept { return *meter; }

private:
    MainComponent& mainComponent;
    // Kept apart from the section's owned children, so that the background
    // bands run down the whole panel.
    std::unique_ptr<juce::Label> mixLabel, syncLabel, gainLabel;
    std::array<std::unique_ptr<juce::Label>, numLists> listLabels;
    std::unique_ptr<juce::Slider> mixKnob, syncKnob, gainKnob;
    std::array<std::unique_ptr<TWPluginList>, numLists> lists;
    std::unique_ptr<MixerMeterComponent> meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterOutputComponent)
};
} // namespace corvane
