/*
 * Converts the plug-in folder setting to and from a list of paths, and draws that list one folder
 * per row.
 */
#include "Plugins/Browser/PluginFolderListModel.h"

namespace corvane
{
juce::StringArray splitPluginFolders (const juce::String& text)
{
    // Double quotes keep a ";" inside a name; `a;"b;c"` becomes "a" and "b;c" once the quotes are
    // removed.
    auto folders = juce::StringArray::fromTokens (text, ";", "\"");
    for (auto& folder : folders)
        folder = folder.unquoted();
    // Empty items, as from ";;" or a trailing ";", are dropped.
    folders.removeEmptyStrings();
    return folders;
}

juce::String joinPluginFolders (const juce::StringArray& folders)
{
    juce::StringArray items;
    for (const auto& folder : folders)
        items.add (folder.containsChar (';') ? folder.quoted() : folder);
    return items.joinIntoString (";");
}

PluginFolderListModel::PluginFolderListModel (UIResources& r, juce::StringArray f) : folders (std::move (f)), resources (r) {}

void PluginFolderListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The background is filled even for rows past the end of the list; only existing rows get
    // text.
    g.fillAll (juce::Colour (selected ? selectedRow : plainRow));
    if (! juce::isPositiveAndBelow (row, folders.size()))
        return;
    g.setFont (resources.bodyFont);
    g.setColour (juce::Colour (selected ? selectedText : plainText));
    const int inset = resources.rowHeight / 6;
    g.drawText (folders[row], inset, 0, width - 2 * inset, height, juce::Justification::centredLeft, true);
}
} // namespace corvane
