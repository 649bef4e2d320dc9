#pragma once

#include "Gui/SectionComponent.h"
#include "Gui/TWButton.h"

namespace corvane
{
class MainComponent;

/** The strip of buttons across the top of the Advanced screen: the settings
    column, preferences and plug-ins at the left, the update notice and help
    at the right. `refresh` makes the buttons follow the help and update
    state. Message thread only. */
class FooterComponent : public SectionComponent, public juce::Button::Listener
{
public:
    static constexpr juce::uint32 fillColour = 0xff303030;

    FooterComponent (MainComponent& main, TarnwickInterface& controller);
    ~FooterComponent() override;

    void refresh();
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    TWButton& getInterfaceButton() const noexcept { return *interfaceButton; }
    TWButton& getPluginsButton() const noexcept { return *pluginsButton; }
    TWButton& getPreferencesButton() const noexcept { return *preferencesButton; }
    TWButton& getHelpButton() const noexcept { return *helpButton; }
    TWButton& getUpdateButton() const noexcept { return *updateButton; }

private:
    MainComponent& main;
    TWButton* interfaceButton;
    TWButton* pluginsButton;
    TWButton* preferencesButton;
    TWButton* helpButton;
    TWButton* updateButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterComponent)
};
} // namespace corvane
