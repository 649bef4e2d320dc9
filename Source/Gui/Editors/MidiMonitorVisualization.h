#pragma once

#include "Gui/Editors/MidiMonitorComponent.h"
#include "Gui/Editors/Visualization.h"

namespace corvane
{
class ExternalAudioSystem;

/** The MIDI monitor tool's column: a status line telling where the
    program's MIDI output goes, decided when the column is built, above the
    list of the latest messages.

    Message thread only.
*/
class MidiMonitorVisualization : public Visualization
{
public:
    MidiMonitorVisualization (MainComponentBase& context, TarnwickInterface& controller);
    ~MidiMonitorVisualization() override;

    void resized() override;

    /** The status line for this audio system (null: none) and help mode. */
    static juce::String statusText (ExternalAudioSystem* audioSystem, bool helpMode);

    juce::Label& getStatusLabel() noexcept { return *status; }
    MidiMonitorComponent& getList() noexcept { return *list; }

private:
    std::unique_ptr<juce::Label> status;
    std::unique_ptr<MidiMonitorComponent> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitorVisualization)
};
} // namespace corvane
