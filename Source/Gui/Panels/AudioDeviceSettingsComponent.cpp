/*
 * Wraps a CompactDeviceSelectorComponent in the titled "Audio Interface" rack panel, passes
 * refresh and update ticks to it, and gives it the panel's full width.
 */
#include "Gui/Panels/AudioDeviceSettingsComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/Panels/CompactDeviceSelectorComponent.h"

namespace corvane
{
namespace
{
constexpr int helpPage = 20;
constexpr int extraSixths = 3;
} // namespace

AudioDeviceSettingsComponent::AudioDeviceSettingsComponent (MainComponentBase& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "Audio Interface", juce::Colour (0xff000000), 0.75f)
{
    selector = std::make_unique<CompactDeviceSelectorComponent> (main, c);
    addOnTop (*selector);
    refresh();
}

AudioDeviceSettingsComponent::~AudioDeviceSettingsComponent() = default;

void AudioDeviceSettingsComponent::refresh() { selector->refresh(); }

void AudioDeviceSettingsComponent::update() { selector->update(); }

void AudioDeviceSettingsComponent::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    helpOwner.addHelpPage (helpPage, pages, this);
}

void AudioDeviceSettingsComponent::resized()
{
    // Calls SectionComponent's layout rather than RackPanel's. It then gives the selector the full
    // width, with the same three extra sixths this panel gets in the Advanced grid.
    SectionComponent::resized();
    selector->setBoundsInRows (0, 0, getWidth(), extraSixths);
}
} // namespace corvane
