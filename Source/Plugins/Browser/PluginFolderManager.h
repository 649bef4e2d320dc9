#pragma once

#include "Gui/TWComponent.h"
#include "Plugins/Browser/PluginFolderListModel.h"

namespace corvane
{
class FolderChooser;
class MainComponentBase;
class TarnwickInterface;
class TWButton;

/** Edits the list of plug-in folders the scans search. Shown in an overlay;
    whichever way the overlay closes, deleting the manager stores the list as
    the setting "pluginFolders64" (an unchanged list as the text it came from).
    Message thread only.
*/
class PluginFolderManager : public TWComponent, public juce::Button::Listener
{
public:
    static constexpr const char* settingKey = "pluginFolders64";

    /** `storedFolders`: the setting's text. */
    PluginFolderManager (MainComponentBase& main, TarnwickInterface& controller, const juce::String& storedFolders,
                         std::shared_ptr<FolderChooser> chooser);
    ~PluginFolderManager() override;

    void buttonClicked (juce::Button* button) override;
    /** Its overlay is transparent: the manager brings its own page colour. */
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Appends a folder unless the list holds that exact text. */
    void addFolder (const juce::String& path);

    const juce::StringArray& getFolders() const noexcept { return model.folders; }
    juce::ListBox& getList() noexcept { return list; }
    juce::Button& getAddButton() const noexcept;
    juce::Button& getRemoveButton() const noexcept;
    juce::Button& getSaveButton() const noexcept;

private:
    MainComponentBase& main;
    TarnwickInterface& controller;
    const std::shared_ptr<FolderChooser> chooser;
    const juce::String storedText;
    const juce::StringArray storedFolders;
    PluginFolderListModel model;
    juce::ListBox list;
    std::unique_ptr<TWButton> addFolderButton, removeFolderButton, saveFolderButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginFolderManager)
};
} // namespace corvane
