#pragma once

#include "Application/ControlValues.h"
#include "Gui/Panels/RackPanel.h"
#include "Gui/TWList.h"

#include <memory>

namespace corvane
{
class NoiseGateMeterComponent;

/** The rack panel "Tracking": the tracking type (control 1), the noise gate
    (control 0) with its meter and, in every edition but the bass edition,
    the instrument's tuning, which opens the tuning page.

    Which rows exist is fixed by the edition at construction. The panel keeps
    no copy of the controls: it re-reads them in `refresh` and follows
    changes from MIDI controllers and share codes as a control observer, from
    the end of its constructor to the start of its destructor.

    Message thread only.
*/
class RecognitionComponent2 : public RackPanel,
                              public juce::Slider::Listener,
                              public TWListListener,
                              public ControlValues::ControlObserver
{
public:
    RecognitionComponent2 (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~RecognitionComponent2() override;

    void refresh() override;
    void parentHierarchyChanged() override { refresh(); }
    void controlChanged (int controlId, float normalisedValue) override;

    void sliderValueChanged (juce::Slider* slider) override;
    void listChanged (TWList* list) override;
    void listClicked (TWList* list) override;

    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    void update() override;
    int getNumRows() override { return 3; }
    /** The noise-gate knob (control 0) and the tracking type (control 1). */
    juce::Component* getLearnTarget (int controlId) override;
    void resized() override;

    /** Null in the bass edition. */
    TWList* getTuningList() const noexcept { return tuningList.get(); }
    TWList& getTypeList() const noexcept { return *typeList; }
    juce::Slider& getGateKnob() const noexcept { return *gateKnob; }
    /** Null in the bass edition and kind 100. */
    juce::ImageComponent* getWarningImage() const noexcept { return warningImage.get(); }
    NoiseGateMeterComponent& getMeter() const noexcept { return *meter; }

private:
    void showGateWarning();

    MainComponentBase& mainComponent;
    const bool bassEdition;
    // Kept apart from the section's owned children, so that the background
    // bands run down the whole panel.
    std::unique_ptr<juce::Label> tuningLabel, gateLabel, typeLabel;
    std::unique_ptr<TWList> tuningList;
    std::unique_ptr<juce::Slider> gateKnob;
    std::unique_ptr<TWList> typeList;
    std::unique_ptr<juce::ImageComponent> warningImage;
    std::unique_ptr<NoiseGateMeterComponent> meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecognitionComponent2)
};
} // namespace corvane
