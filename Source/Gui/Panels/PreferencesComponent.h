#pragma once

#include "Gui/SectionComponent.h"
#include "Gui/TWList.h"

#include <memory>

namespace corvane
{
class MainComponent;
class TWButton;
class TWSlider;

/** The page of machine-local display preferences and maintenance buttons:
    style, font size (rows per window height), colour contrast and how many
    module columns may be open, then buttons that put the preferences, the
    factory patches and the default MIDI-machine scripts back and open the
    user folder.

    Every change takes effect at once and is written to the settings; the
    page keeps no preference of its own. A style change rebuilds the whole
    screen, this page included, so it is posted and runs after the chooser
    that reported it has returned.

    Message thread only.
*/
class PreferencesComponent : public SectionComponent,
                             public juce::Button::Listener,
                             public juce::Slider::Listener,
                             public TWListListener,
                             public juce::ChangeListener
{
public:
    static constexpr int modernId = 1, oldSchoolId = 2;
    static constexpr int onePluginId = 1, multiplePluginsId = 2;
    /** The stored "numlines" is this minus the font slider's value. */
    static constexpr int fontSizeSum = 50;

    PreferencesComponent (MainComponent& mainComponent, TarnwickInterface& controller);
    ~PreferencesComponent() override;

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void listChanged (TWList* list) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void resized() override;

    TWList& getStyleList() const noexcept { return *styleList; }
    TWList& getVisibilityList() const noexcept { return *visibilityList; }
    juce::Slider& getFontSlider() const;
    juce::Slider& getContrastSlider() const;
    TWButton& getRestorePreferencesButton() const noexcept { return *restorePreferencesButton; }
    TWButton& getRestorePatchesButton() const noexcept { return *restorePatchesButton; }
    TWButton& getRestoreMidiMachinesButton() const noexcept { return *restoreMidiMachinesButton; }
    TWButton& getDataFolderButton() const noexcept { return *dataFolderButton; }
    TWButton& getLogButton() const noexcept { return *logButton; }

private:
    void showCurrentValues();
    void restorePreferences();
    void applyStyle();
    void applyPluginVisibility();

    MainComponent& mainComponent;
    std::unique_ptr<juce::Label> styleLabel, fontLabel, contrastLabel, visibilityLabel;
    std::unique_ptr<TWList> styleList;
    std::unique_ptr<TWSlider> fontSlider, contrastSlider;
    std::unique_ptr<TWList> visibilityList;
    std::unique_ptr<TWButton> restorePreferencesButton, restorePatchesButton, restoreMidiMachinesButton;
    std::unique_ptr<TWButton> dataFolderButton, logButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesComponent)
};
} // namespace corvane
