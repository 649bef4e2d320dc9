#pragma once

#include "Application/ControlValues.h"
#include "Gui/Panels/RackPanel.h"

#include <memory>

namespace corvane
{
class VelocityGraph;

/** The rack panel "MIDI Velocity": how the loudness of each recognised note
    becomes its MIDI velocity, through the velocity gain, tone and curve
    (controls 2, 3 and 4), with the graph of what they do to every pitch and
    to the notes sounding now.

    Knobs show gain and tone in percent and the curve as it is. A hard curve
    (1.67 and up) shows a warning, which a MIDI controller's change leaves as
    it is until the next `refresh`. The panel keeps no copy of the controls;
    it is a control observer from the end of its constructor to the start of
    its destructor.

    Message thread only.
*/
class MIDIVelocityComponent : public RackPanel,
                              public juce::Slider::Listener,
                              public ControlValues::ControlObserver
{
public:
    /** The curve at which the warning shows, compared in single precision. */
    static constexpr float hardCurve = 1.67f;

    explicit MIDIVelocityComponent (TarnwickInterface& controller);
    ~MIDIVelocityComponent() override;

    void refresh() override;
    void controlChanged (int controlId, float normalisedValue) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    /** Copies the sounding notes into the graph. */
    void update() override;
    int getNumRows() override { return 3; }
    void resized() override;
    juce::Component* getLearnTarget (int controlId) override;

    juce::Slider& getGainKnob() const noexcept { return *gainKnob; }
    juce::Slider& getToneKnob() const noexcept { return *toneKnob; }
    juce::Slider& getCurveKnob() const noexcept { return *curveKnob; }
    VelocityGraph& getGraph() const noexcept { return *graph; }
    juce::ImageComponent& getWarning() const noexcept { return *warning; }

private:
    // Kept apart from the section's owned children, so that the background
    // bands run down the whole panel.
    std::unique_ptr<juce::Label> gainLabel, toneLabel, curveLabel;
    std::unique_ptr<juce::Slider> gainKnob, toneKnob, curveKnob;
    std::unique_ptr<VelocityGraph> graph;
    std::unique_ptr<juce::ImageComponent> warning;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIVelocityComponent)
};
} // namespace corvane
