#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The table model of the script editor's file list: every "*.lua" file in
    the scripts folder and its sub-folders, shown by its path relative to the
    folder without ".lua" ("Helpers/Scales"), and the one selected file.

    The folder is walked without ever following a link back into a folder
    already on the way, and the files are sorted by their relative path
    ignoring case, so the order does not depend on the file system.

    Message thread only.
*/
class ScriptListModel : public juce::TableListBoxModel
{
public:
    static constexpr juce::uint32 selectedRowColour = 0xff808080, textColour = 0xff555555;

    ScriptListModel (UIResources& resources, const juce::File& scriptsFolder);
    ~ScriptListModel() override = default;

    int getNumRows() override { return files.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& event) override;

    /** Reads the folder again; the selection stays as it is. */
    void refresh();
    /** Deletes the selected file; on success the selection is none and the
        list is read again. False (nothing changed) when the file stays. */
    bool deleteSelected();
    /** The row of exactly this path, -1 when none. */
    int indexOf (const juce::File& file) const;
    /** Selects the file of that row (none when out of range), then tells
        `fileChanged` the new and the previous file. */
    void selectRow (int row);

    /** The row's text: the path relative to the folder without ".lua". */
    juce::String getRowText (int row) const;
    const juce::File& getScriptsFolder() const noexcept { return scriptsFolder; }
    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    const juce::File& getSelectedFile() const noexcept { return selectedFile; }

protected:
    /** Called after the selection changed. */
    virtual void fileChanged (const juce::File& newFile, const juce::File& previousFile)
    {
        juce::ignoreUnused (newFile, previousFile);
    }

    /** Puts the selection back without telling anybody (a switch that could
        not save the file it leaves). */
    void restoreSelection (const juce::File& file) { selectedFile = file; }

    UIResources& listResources;

private:
    const juce::File scriptsFolder;
    juce::Array<juce::File> files;
    juce::File selectedFile;
};
} // namespace corvane
