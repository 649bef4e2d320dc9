/*
 * Presents several module lists as one table with a Show check box per row, which edits the shared
 * hidden set keyed by fileOrIdentifier. getDescription maps a table row onto a list, and paintCell
 * draws the text columns. refreshComponentForCell records each toggle both ways: by button, as a
 * copy of its description, and by identifier string, as a safe pointer. Toggle clicks and
 * double-clicks both edit the hidden set, and each keeps the other in step.
 */
#include "Plugins/Browser/PluginListModel.h"

namespace corvane
{
namespace
{
// Colours are ARGB: the unselected row colour has zero alpha, so plain rows leave the table's own
// background visible.
const juce::Colour selectedRowColour { 0xff808080 }, plainRowColour { 0x00ffffff };
const juce::Colour selectedTextColour { 0xffffffff }, plainTextColour { 0xff555555 };
} // namespace

PluginListModel::PluginListModel (UIResources& r, HiddenPluginSet& h) : resources (r), hidden (h) {}

void PluginListModel::addList (const ModuleList& list) { lists.push_back (&list); }

// Rows run through the lists in the order they were added. With lists of sizes 3 and 5, row 4
// gives index 1 of the second list, and row 8 gives null.
const juce::PluginDescription* PluginListModel::getDescription (int row) const
{
    if (row < 0)
        return nullptr;
    for (const auto* list : lists)
    {
        if (row < list->size())
            return &(*list)[row];
        row -= list->size();
    }
    return nullptr;
}

// Counted anew on each call, because the lists may be rebuilt under the model.
int PluginListModel::getNumRows()
{
    int rows = 0;
    for (const auto* list : lists)
        rows += list->size();
    return rows;
}

void PluginListModel::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (selected ? selectedRowColour : plainRowColour);
}

void PluginListModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    const auto* description = getDescription (row);
    // Show cells are components, so nothing is painted there. A row past the end paints nothing.
    if (description == nullptr || column == showColumn)
        return;
    // Any other column, fileColumn included, shows fileOrIdentifier.
    const auto text = column == nameColumn     ? description->name
                      : column == formatColumn ? description->pluginFormatName
                                               : description->fileOrIdentifier;
    g.setFont (resources.bodyFont);
    g.setColour (selected ? selectedTextColour : plainTextColour);
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

juce::Component* PluginListModel::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    const auto* description = getDescription (row);
    // Other columns, and rows past the end, carry no component; whatever the table offered is
    // deleted before null is returned.
    if (column != showColumn || description == nullptr)
    {
        delete existing;
        return nullptr;
    }

    // Only a ToggleButton is reused. Anything else is replaced by a new toggle that reports to
    // this model.
    auto* toggle = dynamic_cast<juce::ToggleButton*> (existing);
    if (toggle == nullptr)
    {
        delete existing;
        toggle = new juce::ToggleButton();
        toggle->addListener (this);
    }

    // A reused toggle no longer stands for the row it showed before.
    if (const auto previous = descriptionOfToggle.find (toggle); previous != descriptionOfToggle.end())
    {
        // The old identifier's entry is dropped only while it still points at this toggle, since
        // another toggle may already hold that identifier.
        const auto key = previous->second.createIdentifierString();
        if (const auto entry = toggleOfDescription.find (key);
            entry != toggleOfDescription.end() && entry->second.getComponent() == toggle)
            toggleOfDescription.erase (entry);
    }
    // A copy is stored, so buttonClicked still finds the file after the lists are rebuilt.
    descriptionOfToggle[toggle] = *description;
    toggleOfDescription[description->createIdentifierString()] = toggle;
    // On means the file is absent from the hidden set; dontSendNotification keeps buttonClicked
    // from writing the state straight back.
    toggle->setToggleState (hidden.count (description->fileOrIdentifier) == 0, juce::dontSendNotification);
    return toggle;
}

void PluginListModel::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    const auto* description = getDescription (row);
    if (description == nullptr)
        return;
    // A double-click flips the row between shown and hidden, and sets the row's toggle to match if
    // the toggle is still alive.
    const bool hide = hidden.count (description->fileOrIdentifier) == 0;
    setHidden (description->fileOrIdentifier, hide);
    if (auto* toggle = findToggle (*description))
        toggle->setToggleState (! hide, juce::dontSendNotification);
}

void PluginListModel::buttonClicked (juce::Button* button)
{
    const auto entry = descriptionOfToggle.find (button);
    if (entry != descriptionOfToggle.end())
        setHidden (entry->second.fileOrIdentifier, ! button->getToggleState());
}

juce::ToggleButton* PluginListModel::findToggle (const juce::PluginDescription& description) const
{
    // The SafePointer gives null once the table has deleted the toggle.
    const auto entry = toggleOfDescription.find (description.createIdentifierString());
    return entry != toggleOfDescription.end() ? entry->second.getComponent() : nullptr;
}

void PluginListModel::setHidden (const juce::String& file, bool hide)
{
    if (hide)
        hidden.insert (file);
    else
        hidden.erase (file);
}
} // namespace corvane
