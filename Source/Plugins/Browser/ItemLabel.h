#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
class PluginListModel;

/** One row of the plug-in browser's category tree: a click on it gives the
    table this row's model and moves the highlight to it.

    `highlighted` is the page's slot of the label shown highlighted; a label
    destroyed while highlighted empties it. Message thread only.
*/
class ItemLabel : public juce::Label
{
public:
    static constexpr juce::uint32 plainText = 0xff555555, plainBackground = 0x00ffffff;
    static constexpr juce::uint32 highlightText = 0xffffffff, highlightBackground = 0xff808080;

    ItemLabel (UIResources& resources, const juce::String& text, juce::TableListBox* table, PluginListModel* model,
               ItemLabel*& highlighted);
    ~ItemLabel() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    /** Switches only when the button is released over the label: while a
        button is held the label keeps the mouse and hears no exit. */
    void mouseUp (const juce::MouseEvent& event) override;

    PluginListModel* getModel() const noexcept { return model; }
    void setHighlight (bool on);

private:

    juce::TableListBox* const table;
    PluginListModel* const model;
    ItemLabel*& highlighted;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemLabel)
};
} // namespace corvane
