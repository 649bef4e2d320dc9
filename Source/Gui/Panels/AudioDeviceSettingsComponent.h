#pragma once

#include "Gui/Panels/RackPanel.h"
#include "Gui/TWList.h"

#include <memory>

namespace corvane
{
class CompactDeviceSelectorComponent;

/** The rack panel "Audio Interface" of the settings column: a titled section
    whose body is the audio device selector. It keeps no state beyond that
    child. Message thread only.
*/
class AudioDeviceSettingsComponent : public RackPanel,
                                     public TWListListener,
                                     public juce::Button::Listener
{
public:
    AudioDeviceSettingsComponent (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~AudioDeviceSettingsComponent() override;

    void refresh() override;
    void update() override;
    int getNumRows() override { return 5; }
    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    void resized() override;

    void listChanged (TWList*) override {}
    void buttonClicked (juce::Button*) override {}

    CompactDeviceSelectorComponent& getSelector() const noexcept { return *selector; }

private:
    std::unique_ptr<CompactDeviceSelectorComponent> selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsComponent)
};
} // namespace corvane
