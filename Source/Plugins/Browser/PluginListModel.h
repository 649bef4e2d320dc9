#pragma once

#include "Application/ModuleList.h"
#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>
#include <vector>

namespace corvane
{
/** The set of description files ("file or identifier") whose "Show" box is off. */
using HiddenPluginSet = std::set<juce::String>;

/** Table rows of one or more category lists, one list after the other, with
    a "Show" check box per row (column 1) that edits the hidden set.

    The lists are rebuilt under it and the table deletes cell components as
    its view shrinks, so it keeps no pointer into the lists: toggles are found
    by the description's identifier string and held as safe pointers.

    Message thread only.
*/
class PluginListModel : public juce::TableListBoxModel, public juce::Button::Listener
{
public:
    static constexpr int showColumn = 1, nameColumn = 2, formatColumn = 3, fileColumn = 4;

    PluginListModel (UIResources& resources, HiddenPluginSet& hidden);

    /** Appends a list (not owned) to the rows. */
    void addList (const ModuleList& list);

    /** The description of a row, or null. */
    const juce::PluginDescription* getDescription (int row) const;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;

    /** The live toggle recorded for a description, or null. */
    juce::ToggleButton* findToggle (const juce::PluginDescription& description) const;

private:
    void setHidden (const juce::String& file, bool hidden);

    UIResources& resources;
    HiddenPluginSet& hidden;
    std::vector<const ModuleList*> lists;
    std::map<juce::Button*, juce::PluginDescription> descriptionOfToggle;
    std::map<juce::String, juce::Component::SafePointer<juce::ToggleButton>> toggleOfDescription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListModel)
};
} // namespace corvane
