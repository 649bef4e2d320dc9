#pragma once

#include "Gui/Editors/PolyTunerComponent.h"
#include "Gui/Editors/Visualization.h"

namespace corvane
{
/** The poly tuner tool's column: below the title band, the tuner display,
    fed with a try-locked copy of the player's recognised notes at every
    engine frame. Its timer runs only while the column is visible; showing it
    again starts every string and the semitone memory afresh.

    Message thread only.
*/
class PolyTuneVisualization : public Visualization,
                              private juce::ComponentListener
{
public:
    PolyTuneVisualization (MainComponentBase& context, TarnwickInterface& controller);
    ~PolyTuneVisualization() override;

    void playerFrame (VorlanPlayer& player, const VorlanFrame& frame) override;
    void resized() override;

    PolyTunerComponent& getTuner() noexcept { return *tuner; }

private:
    void componentVisibilityChanged (juce::Component& component) override;

    std::unique_ptr<PolyTunerComponent> tuner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolyTuneVisualization)
};
} // namespace corvane
