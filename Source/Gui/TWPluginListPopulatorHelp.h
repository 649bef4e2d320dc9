#pragma once

#include "Gui/TWPluginListPopulator.h"

namespace corvane
{
class MainComponentBase;

/** One item that leads further: in the MIDI-machine slots the script editor
    (the main component reacts to its pick), elsewhere the maker's page about
    more modules. Its pick leaves the slot's module alone. Message thread
    only. */
class TWPluginListPopulatorHelp : public TWPluginListPopulator
{
public:
    static constexpr const char* customMidiEffectsItem = "Create custom MIDI effects...";

    TWPluginListPopulatorHelp (MainComponentBase& mainComponent, int slotIndex);

    int populate (juce::StringArray& names) override;
    juce::String choose (TWPluginList& list, const juce::String& name) override;
    juce::String clear (TWPluginList&) override { return {}; }
    bool pickLeavesOthers() const override { return true; }

private:
    MainComponentBase& mainComponent;
    const int slotIndex;
};
} // namespace corvane
