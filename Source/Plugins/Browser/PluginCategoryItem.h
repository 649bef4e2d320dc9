#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
class ItemLabel;
class PluginListModel;

/** One category of the plug-in browser's tree; its row is an `ItemLabel`
    that shows `model` in the table when clicked. Message thread only. */
class PluginCategoryItem : public juce::TreeViewItem
{
public:
    PluginCategoryItem (UIResources& resources, const juce::String& name, bool mayContainSubItems,
                        juce::TableListBox* table, PluginListModel* model, ItemLabel*& highlighted);

    bool mightContainSubItems() override { return mayContainSubItems; }
    int getItemHeight() const override { return resources.rowHeight; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    juce::String getUniqueName() const override { return name; }

    const juce::String& getName() const noexcept { return name; }
    PluginListModel* getModel() const noexcept { return model; }

private:
    UIResources& resources;
    const juce::String name;
    const bool mayContainSubItems;
    juce::TableListBox* const table;
    PluginListModel* const model;
    ItemLabel*& highlighted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginCategoryItem)
};
} // namespace corvane
