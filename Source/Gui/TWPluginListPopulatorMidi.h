#pragma once

#include "Gui/TWPluginListPopulator.h"

namespace corvane
{
class TarnwickInterface;

/** Lists the MIDI output ports (the program's own port as "Virtual MIDI
    Output") and opens the picked one; "None" closes the output. Message
    thread only. */
class TWPluginListPopulatorMidi : public TWPluginListPopulator
{
public:
    static constexpr const char* virtualOutputItem = "Virtual MIDI Output";

    explicit TWPluginListPopulatorMidi (TarnwickInterface& controller) : controller (controller) {}

    int populate (juce::StringArray& names) override;
    juce::String choose (TWPluginList& list, const juce::String& name) override;
    juce::String clear (TWPluginList& list) override;

private:
    TarnwickInterface& controller;
};
} // namespace corvane
