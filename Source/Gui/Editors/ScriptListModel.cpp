/*
 * Supplies the script list's rows and its selection. `refresh` walks the scripts folder for ".lua"
 * files and sorts them. `paintCell` and `getRowText` show each file by its relative path.
 * Selection changes go through `selectRow`, which reports them to `fileChanged` for a subclass to
 * act on. The selection is a file, not a row, so it outlives a refresh that reorders the rows.
 */
#include "Gui/Editors/ScriptListModel.h"

#include "Engine/Platform/FolderWalk.h"

#include <algorithm>

namespace corvane
{
ScriptListModel::ScriptListModel (UIResources& resources, const juce::File& folder)
    : listResources (resources), scriptsFolder (folder)
{
}

void ScriptListModel::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (selectedRowColour));
}

void ScriptListModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    // Only column 1 has text; other columns stay blank.
    if (columnId != 1)
        return;
    g.setColour (selected ? juce::Colours::white : juce::Colour (textColour));
    g.setFont (listResources.bodyFont.withHeight ((float) height * 0.8f));
    // Text starts half a row height in; jmax gives zero width to cells narrower than that.
    const int x = height / 2;
    g.drawText (getRowText (row), x, 0, juce::jmax (0, width - x), height,
                juce::Justification::centredLeft, true);
}

void ScriptListModel::cellClicked (int row, int, const juce::MouseEvent&) { selectRow (row); }

void ScriptListModel::refresh()
{
    files = FolderWalk::findFiles (scriptsFolder, "*.lua", true);
    std::sort (files.begin(), files.end(), [this] (const juce::File& a, const juce::File& b)
    {
        return a.getRelativePathFrom (scriptsFolder).compareIgnoreCase (b.getRelativePathFrom (scriptsFolder)) < 0;
    });
}

bool ScriptListModel::deleteSelected()
{
    // A selected file that no longer exists counts as deleted: the selection is still cleared and
    // true returned.
    if (selectedFile.exists() && ! selectedFile.deleteFile())
        return false;
    selectedFile = juce::File();
    refresh();
    return true;
}

int ScriptListModel::indexOf (const juce::File& file) const
{
    // Exact paths: on this file system "a.lua" and "A.lua" are two scripts.
    for (int row = 0; row < files.size(); ++row)
        if (files.getReference (row).getFullPathName() == file.getFullPathName())
            return row;
    return -1;
}

void ScriptListModel::selectRow (int row)
{
    const auto previous = selectedFile;
    // `fileChanged` is called even when the row holds the file already selected.
    selectedFile = juce::isPositiveAndBelow (row, files.size()) ? files[row] : juce::File();
    fileChanged (selectedFile, previous);
}

juce::String ScriptListModel::getRowText (int row) const
{
    if (! juce::isPositiveAndBelow (row, files.size()))
        return {};
    // Every listed file ends in ".lua", so dropping four characters removes the extension.
    return files.getReference (row).getRelativePathFrom (scriptsFolder).dropLastCharacters (4);
}
} // namespace corvane
