/*
 * Builds the MIDI monitor column: a status label chosen once from the audio system's MIDI output
 * and help mode, above a MidiMonitorComponent that fills the rest of the height.
 */
#include "Gui/Editors/MidiMonitorVisualization.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Devices/ExternalAudioSystem.h"
#include "Gui/MainComponent.h"

namespace corvane
{
namespace
{
bool inHelpMode (MainComponentBase& context)
{
    const auto* main = dynamic_cast<MainComponent*> (&context);
    // Help mode can only be asked of a MainComponent; any other context counts as not in help
    // mode.
    return main != nullptr && main->isHelpMode();
}
} // namespace

MidiMonitorVisualization::MidiMonitorVisualization (MainComponentBase& context, TarnwickInterface& c)
    : Visualization (context, c, "MIDI Monitor")
{
    status = addLabel (statusText (c.getAudioSystem(), inHelpMode (context)), {}, "Optima");
    list = std::make_unique<MidiMonitorComponent> (c);
    addAndMakeVisible (*list);
}

MidiMonitorVisualization::~MidiMonitorVisualization()
{
    list.reset();
    status.reset();
}

juce::String MidiMonitorVisualization::statusText (ExternalAudioSystem* audioSystem, bool helpMode)
{
    // Having a device comes first: without one, the text never mentions muting, whatever
    // midiOutputDisabled holds.
    if (const auto device = audioSystem != nullptr ? audioSystem->getMidiOutputDevice() : nullptr)
    {
        if (audioSystem->midiOutputDisabled.load())
            return "Warning: MIDI output is muted";
        return "MIDI messages sent to " + device->getName().quoted();
    }
    return helpMode ? "No MIDI output! (set it above)" : "No MIDI output! (enable in Interface)";
}

void MidiMonitorVisualization::resized()
{
    // Lays out the base editor first, then places the label and the list below the 1.5-row header.
    ProcessorEditor::resized();
    const int r = getRowHeight(), w = getWidth(), h = getHeight();
    const int top = (int) (1.5 * r);
    status->setBounds (r / 6, top, w - 2 * (r / 6), r);
    // The list starts a sixth of a row above the label's bottom edge. With r = 36, the label spans
    // 54 to 90 and the list starts at 84.
    list->setBounds (r / 6, top + r - r / 6, w - 2 * (r / 6), h - (top + r - r / 6));
}
} // namespace corvane
