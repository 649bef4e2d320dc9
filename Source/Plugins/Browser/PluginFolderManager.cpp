/*
 * Edits the user's plug-in folder list shown in an overlay. The constructor splits the stored
 * setting into the list model; Add and Remove change only the model, and the destructor writes the
 * result back to the setting. Save closes the overlays, so the setting is written whenever the
 * component is destroyed, not only through Save.
 */
#include "Plugins/Browser/PluginFolderManager.h"

#include "Application/TarnwickInterface.h"
#include "Gui/MainComponent.h"
#include "Gui/PanelGrid.h"
#include "Gui/TWButton.h"
#include "Plugins/Browser/FolderChooser.h"

namespace corvane
{
PluginFolderManager::PluginFolderManager (MainComponentBase& m, TarnwickInterface& c, const juce::String& stored,
                                          std::shared_ptr<FolderChooser> folderChooser)
    : TWComponent (m.getResources()),
      main (m),
      controller (c),
      chooser (std::move (folderChooser)),
      storedText (stored),
      storedFolders (splitPluginFolders (stored)),
      model (*m.getResources(), storedFolders)
{
    // The list reads its rows from `model`, whose `folders` the buttons edit.
    list.setModel (&model);
    // The rows are drawn for a light list.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xffffffff));
    addOnTop (list);
    addFolderButton = TWComponent::addButton (this, "Add Folder", "Add Folder");
    removeFolderButton = TWComponent::addButton (this, "Remove Folder", "Remove Folder");
    saveFolderButton = TWComponent::addButton (this, "Save", "Save folders");
}

PluginFolderManager::~PluginFolderManager()
{
    list.setModel (nullptr);
    // An unchanged list writes back the stored text exactly, keeping its quoting and empty items;
    // any change is written in the joined form.
    const auto text = model.folders == storedFolders ? storedText : joinPluginFolders (model.folders);
    // The setting is written on every destruction, however the overlay was closed.
    controller.getSettingsFile().setValue (settingKey, text);
}

juce::Button& PluginFolderManager::getAddButton() const noexcept { return *addFolderButton; }
juce::Button& PluginFolderManager::getRemoveButton() const noexcept { return *removeFolderButton; }
juce::Button& PluginFolderManager::getSaveButton() const noexcept { return *saveFolderButton; }

// Empty paths and exact duplicates are ignored; the list is refreshed either way.
void PluginFolderManager::addFolder (const juce::String& path)
{
    if (path.isNotEmpty() && ! model.folders.contains (path))
        model.folders.add (path);
    list.updateContent();
    list.repaint();
}

void PluginFolderManager::buttonClicked (juce::Button* button)
{
    if (button == addFolderButton.get())
    {
        // The dialog opens at the home directory; the callback does nothing if the manager is gone
        // or the dialog was cancelled.
        chooser->chooseFolder ("Please select directory...",
                              juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                              [self = juce::Component::SafePointer<PluginFolderManager> (this)] (const juce::File& chosen)
                              {
                                  if (self != nullptr && chosen.getFullPathName().isNotEmpty())
                                      self->addFolder (chosen.getFullPathName());
                              });
    }
    else if (button == removeFolderButton.get())
    {
        // Nothing is removed when no row is selected, since `getSelectedRow` then returns -1.
        if (const auto row = list.getSelectedRow(); juce::isPositiveAndBelow (row, model.folders.size()))
            model.folders.remove (row);
        list.updateContent();
        list.repaint();
    }
    else if (button == saveFolderButton.get())
    {
        // Save only closes the overlays; the destructor writes the setting.
        main.closeOverlays();
    }
}

void PluginFolderManager::paint (juce::Graphics& g) { g.fillAll (juce::Colour (MainComponent::pageColour)); }

void PluginFolderManager::resized()
{
    const int r = getRowHeight();
    const auto grid = computePanelGrid (getWidth(), r);
    const int g = grid.gap, w = getWidth(), h = getHeight();
    // The list fills all but a bottom strip for the button row.
    list.setBounds (g, 0, w - 2 * g, h - 2 * g - r);
    list.setRowHeight (juce::jmax (1, (int) (1.5 * r)));
    const int y = h - g - r;
    // The buttons are 100 px wide: Add and Remove at the left, Save at the right.
    addFolderButton->setBounds (g, y, 100, r);
    removeFolderButton->setBounds (addFolderButton->getRight() + g, y, 100, r);
    saveFolderButton->setBounds (w - 2 * g - 100, y, 100, r);
}
} // namespace corvane
