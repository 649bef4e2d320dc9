#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
class TWSelectionSlider;
class TWSelectionSliderListener;

/** The grid of a picker: the (filtered) names column by column, top to
    bottom, scrolled sideways a column at a time with a short animation.
    When the names take more than two columns, the side margins act as
    page buttons.

    While the user browses, the selected index is a position in the filtered
    names; a pick turns it into a position in the full list and reports that.

    Message thread only; the 50 ms timer animates the scroll offset.
*/
class SelectorComponent : public TWComponent,
                          private juce::Timer
{
public:
    static constexpr int timerMilliseconds = 50;

    SelectorComponent (TWSelectionSlider& owner, TWSelectionSliderListener* listener, UIResources* resources,
                       juce::Colour selectionColour);
    ~SelectorComponent() override;

    void addItem (const juce::String& name);

    /** Keeps the names holding `text` (ignoring case), highlights the first. */
    void setFilter (const juce::String& text);
    /** Full-list position of filtered position `n`, or -1. */
    int getFullIndex (int n) const;
    /** Filtered position under (x, y), or -1. */
    int getIndexAt (int x, int y) const;
    /** Takes an index below the full count whose full-list name is not empty;
        `notify` reports a valid index to the listener. True when it changed. */
    bool setSelectedIndex (int index, bool notify);
    /** +1 shows earlier columns, -1 later ones; never past either end. */
    void scrollByPage (int direction);
    void scrollToSelection();
    /** Reports the highlighted item's full-list position. This component may
        be deleted by the call. */
    void pick();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getRowsPerColumn() const;
    int getColumnWidth() const;
    int getNumColumnsUsed() const;
    int getMargin() const noexcept { return margin; }
    int getColumns() const noexcept { return columns; }
    int getCurrentOffset() const noexcept { return currentOffset; }
    int getTargetOffset() const noexcept { return targetOffset; }
    const juce::StringArray& getFilteredItems() const noexcept { return filteredItems; }
    const juce::StringArray& getAllItems() const noexcept { return allItems; }

    bool addGap = false;
    bool drawCells = true;
    /** Names are drawn whole, a trailing number in parentheses included. */
    bool wholeNames = false;
    int maxColumns = 2;

private:
    int getCellHeight() const;
    void selectByTyping (juce::juce_wchar c);

    TWSelectionSlider& owner;
    TWSelectionSliderListener* const listener;
    int itemHeight;
    int margin = 0;
    int currentOffset = 0;
    int targetOffset = 0;
    int columns = 1;
    int selectedIndex = -1;
    juce::Colour selectionColour;
    juce::StringArray filteredItems;
    juce::StringArray allItems;
    float wheelAccumulator = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectorComponent)
};
} // namespace corvane
