/*
 * Default page factory: it builds the advanced screen, the preferences page and the script editor,
 * and returns null for every other section kind, for the updates page and for the download button.
 */
#include "Gui/SectionFactory.h"

#include "Gui/Editors/MidiMachineMode.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/AdvancedControlComponent.h"
#include "Gui/Panels/PreferencesComponent.h"
#include "Gui/TWComponent.h"

namespace corvane
{
std::unique_ptr<juce::Component> SectionFactory::createSection (int kind, MainComponent& main,
                                                               TarnwickInterface& controller)
{
    switch (kind)
    {
        // These kinds all share one advanced screen; kind 20 is not listed, so it falls to the
        // default and gives null.
        case 2: case 3: case 7: case 8: case 9: case 10: case 13:
            return std::make_unique<AdvancedControlComponent> (main, controller);
        case preferencesKind:
            return std::make_unique<PreferencesComponent> (main, controller);
        default:
            return nullptr;
    }
}

std::unique_ptr<juce::Component> SectionFactory::createScriptEditor (MainComponent& main, TarnwickInterface& controller)
{
    return std::make_unique<MidiMachineMode> (main, controller);
}

std::unique_ptr<juce::Component> SectionFactory::createUpdatesPage (const UpdateCheckerNewVersionMessage&, MainComponent&,
                                                                   TarnwickInterface&)
{
    // No updates page is made here; callers receive null.
    return nullptr;
}

std::unique_ptr<TWComponent> SectionFactory::createDownloadComponent (MainComponent&, TarnwickInterface&,
                                                                     const juce::String&, const juce::String&)
{
    // No download button is made here; the caller receives null and has nothing to place.
    return nullptr;
}
} // namespace corvane
