#pragma once

#include "Gui/TWPluginListPopulator.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
class MainComponentBase;
class TarnwickInterface;
class TWProgramList;

/** Lists the modules a slot offers (built-in and external, from the
    catalogue) and loads the picked one into the slot. It also keeps the
    panel's edit button and program list in step with the slot's module.
    Message thread only. */
class TWPluginListPopulatorPlugin : public TWPluginListPopulator
{
public:
    /** The edit button and the program list are the panel's; either may be null. */
    TWPluginListPopulatorPlugin (MainComponentBase& mainComponent, TarnwickInterface& controller, int slotIndex,
                                 juce::Button* editButton, TWProgramList* programList);

    int populate (juce::StringArray& names) override;
    juce::String choose (TWPluginList& list, const juce::String& name) override;
    juce::String clear (TWPluginList& list) override;

    /** Whether the catalogue's module of that name belongs in this slot's list. */
    static bool isOfferedInSlot (const juce::String& moduleName, int slotIndex);

private:
    void showModuleWidgets();

    MainComponentBase& mainComponent;
    TarnwickInterface& controller;
    const int slotIndex;
    juce::Component::SafePointer<juce::Button> editButton;
    juce::Component::SafePointer<TWProgramList> programList;
};
} // namespace corvane
