/*
 * A tree row that builds its `ItemLabel` from the resources, the table, its model and the shared
 * highlight slot.
 */
#include "Plugins/Browser/PluginCategoryItem.h"

#include "Plugins/Browser/ItemLabel.h"

namespace corvane
{
// `highlighted` binds to the browser's own pointer, so every label of the tree reads and changes
// the same highlight.
PluginCategoryItem::PluginCategoryItem (UIResources& r, const juce::String& n, bool subItems, juce::TableListBox* t,
                                        PluginListModel* m, ItemLabel*& slot)
    : resources (r), name (n), mayContainSubItems (subItems), table (t), model (m), highlighted (slot)
{
}

std::unique_ptr<juce::Component> PluginCategoryItem::createItemComponent()
{
    auto label = std::make_unique<ItemLabel> (resources, name, table, model, highlighted);
    // Eight rows wide and one row high.
    label->setSize (8 * resources.rowHeight, resources.rowHeight);
    return label;
}
} // namespace corvane
