#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The user's plug-in folders as the setting "pluginFolders64" holds them:
    split at ";", double quotes grouping (a folder whose name holds ";" is
    stored quoted), empty items dropped. */
juce::StringArray splitPluginFolders (const juce::String& text);

/** The folders joined with ";"; a folder holding ";" is quoted. */
juce::String joinPluginFolders (const juce::StringArray& folders);

/** The rows of the plug-in folder list: one folder path per row. Message thread only. */
class PluginFolderListModel : public juce::ListBoxModel
{
public:
    static constexpr juce::uint32 selectedRow = 0xff808080, plainRow = 0x00ffffff;
    static constexpr juce::uint32 selectedText = 0xffffffff, plainText = 0xff555555;

    PluginFolderListModel (UIResources& resources, juce::StringArray folders);

    int getNumRows() override { return folders.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    juce::StringArray folders;

private:
    UIResources& resources;
};
} // namespace corvane
