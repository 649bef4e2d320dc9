/*
 * Shows the picker's names in columns that fill top to bottom, then left to right, and scrolls
 * sideways a column at a time. allItems holds every name and filteredItems the ones passing
 * setFilter. selectedIndex is the highlight, moved by mouse, wheel, arrows and typed letters,
 * while pick and setSelectedIndex report a choice to the listener. Page moves only set
 * targetOffset; the timer eases currentOffset towards it, and paint and getIndexAt use
 * currentOffset.
 */
#include "Gui/SelectorComponent.h"

#include "Gui/TWList.h"
#include "Gui/TWSelectionSlider.h"

#include <cmath>

namespace corvane
{
SelectorComponent::SelectorComponent (TWSelectionSlider& o, TWSelectionSliderListener* l, UIResources* r,
                                      juce::Colour colour)
    : TWComponent (r), owner (o), listener (l), itemHeight (r->rowHeight), selectionColour (colour)
{
    // Keys arrive through the picker, not through focus. The timer runs until destruction to
    // animate scrolling.
    setWantsKeyboardFocus (false);
    startTimer (timerMilliseconds);
}

SelectorComponent::~SelectorComponent() { stopTimer(); }

void SelectorComponent::addItem (const juce::String& name)
{
    filteredItems.add (name);
    allItems = filteredItems;
}

// A cell is one item plus a sixth-row gap when addGap is set. It is at least 1 so the divisions
// below never divide by zero.
int SelectorComponent::getCellHeight() const { return juce::jmax (1, itemHeight + (addGap ? getRowHeight() / 6 : 0)); }

int SelectorComponent::getRowsPerColumn() const { return juce::jmax (1, getHeight() / getCellHeight()); }

int SelectorComponent::getColumnWidth() const { return (getWidth() - 2 * margin) / juce::jmax (1, columns); }

int SelectorComponent::getNumColumnsUsed() const
{
    const int r = getRowsPerColumn();
    // Columns needed, rounded up: 10 names at 4 rows per column use 3.
    return (filteredItems.size() + r - 1) / r;
}

void SelectorComponent::setFilter (const juce::String& text)
{
    // A new filter starts again at the first column with the first name highlighted. Empty text
    // keeps every name, and matching ignores case.
    currentOffset = targetOffset = 0;
    selectedIndex = 0;
    filteredItems.clearQuick();
    for (const auto& name : allItems)
        if (text.isEmpty() || name.containsIgnoreCase (text))
            filteredItems.add (name);
    resized();
    repaint();
}

int SelectorComponent::getFullIndex (int n) const
{
    if (n < 0)
        return -1;
    // Walks both lists in order, pairing each filtered name with the next equal name in the full
    // list: with all = Bass, Cello, Oboe and filtered = Cello, Oboe, n = 1 gives 2. A negative n,
    // or one past the filtered list, gives -1.
    int filtered = 0;
    for (int i = 0; i < allItems.size() && filtered < filteredItems.size(); ++i)
    {
        if (allItems[i] != filteredItems[filtered])
            continue;
        if (filtered == n)
            return i;
        ++filtered;
    }
    return -1;
}

int SelectorComponent::getIndexAt (int x, int y) const
{
    const int w = getColumnWidth(), c = getCellHeight();
    if (w <= 0)
        return -1;
    // The column is counted from the scrolled start, so columns scrolled off to the left are
    // included.
    const int column = (x - currentOffset - margin) / w;
    const int position = column * (getHeight() / c) + y / c;
    return position >= 0 && position < filteredItems.size() ? position : -1;
}

bool SelectorComponent::setSelectedIndex (int index, bool notify)
{
    // The index is checked against the full list and must name a non-empty item. The listener
    // hears of any valid index, even one that did not change.
    const bool valid = index >= 0 && index < allItems.size() && allItems[index].isNotEmpty();
    const bool changed = valid && index != selectedIndex;
    if (changed)
    {
        selectedIndex = index;
        repaint();
    }
    if (notify && valid && listener != nullptr)
        listener->selectionChanged (&owner, index);
    return changed;
}

void SelectorComponent::scrollByPage (int direction)
{
    const int w = getColumnWidth();
    const int candidate = targetOffset + w * direction;
    // Direction 1 moves back towards the first column and -1 onwards. A move is taken only if it
    // stays at or left of the start and shows no more than half a column past the last one used:
    // with w = 100, 3 columns shown and 5 used, offsets -100 and -200 are taken, and -300 is
    // refused.
    if (candidate <= 0 && ((double) (getNumColumnsUsed() - columns) + 0.5) * w > -candidate)
        targetOffset = candidate;
}

void SelectorComponent::scrollToSelection()
{
    // Only a selection beyond the shown columns scrolls, bringing its column to the right edge:
    // with 3 columns shown and the selection in column 4, the offset is -2w.
    targetOffset = getColumnWidth() * juce::jmin (0, columns - selectedIndex / getRowsPerColumn() - 1);
}

// Turns the highlighted position in the filtered list into its index in the full list and reports
// it.
void SelectorComponent::pick() { setSelectedIndex (getFullIndex (selectedIndex), true); }

void SelectorComponent::mouseDown (const juce::MouseEvent& e)
{
    // Pressing or dragging in the middle only moves the highlight; the choice is made on release.
    if (e.x > margin && e.x < getWidth() - margin)
        if (const int index = getIndexAt (e.x, e.y); index >= 0)
            setSelectedIndex (index, false);
}

void SelectorComponent::mouseDrag (const juce::MouseEvent& e) { mouseDown (e); }

void SelectorComponent::mouseUp (const juce::MouseEvent& e)
{
    // A release in a margin pages instead of picking.
    if (e.x < margin)
        scrollByPage (1);
    else if (e.x > getWidth() - margin)
        scrollByPage (-1);
    else
        pick();
}

void SelectorComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Wheel turns add up until they pass one step either way. The highlight then moves by the
    // rounded total, and counting starts again from zero.
    wheelAccumulator -= 3.0f * wheel.deltaY;
    if (wheelAccumulator >= -1.0f && wheelAccumulator <= 1.0f)
        return;
    // A move past either end is refused by setSelectedIndex: the wheel stops there.
    setSelectedIndex (selectedIndex + (int) std::floor (wheelAccumulator + 0.5f), false);
    wheelAccumulator = 0.0f;
    scrollToSelection();
}

bool SelectorComponent::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const bool plain = ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown());
    const int code = key.getKeyCode(), r = getRowsPerColumn(), count = filteredItems.size();

    // Escape is left unhandled so the picker can close.
    if (plain && code == juce::KeyPress::escapeKey)
        return false;
    if (plain && code == juce::KeyPress::returnKey)
    {
        pick();
        return true;
    }
    if (plain && code == juce::KeyPress::upKey)
    {
        if (count > 0 && selectedIndex > 0)
        {
            // Leaving the top of a column upwards pages back one column.
            if (selectedIndex % r == 0)
                scrollByPage (1);
            --selectedIndex;
        }
    }
    else if (plain && code == juce::KeyPress::downKey)
    {
        if (selectedIndex + 1 < count)
        {
            ++selectedIndex;
            // Coming from no highlight to the first item is no move into a new column.
            if (selectedIndex > 0 && selectedIndex % r == 0)
                scrollByPage (-1);
        }
    }
    else if (plain && code == juce::KeyPress::rightKey)
    {
        // Left and right jump a whole column, rows-per-column items at a time, and page with it.
        if (selectedIndex + r >= 0 && selectedIndex + r < count)
        {
            selectedIndex += r;
            scrollByPage (-1);
        }
    }
    else if (plain && code == juce::KeyPress::leftKey)
    {
        if (selectedIndex - r >= 0)
        {
            selectedIndex -= r;
            scrollByPage (1);
        }
    }
    else
    {
        // Every other key is offered as a typed letter and counts as handled, even when nothing
        // matches.
        selectByTyping (key.getTextCharacter());
        return true;
    }
    repaint();
    return true;
}

void SelectorComponent::selectByTyping (juce::juce_wchar c)
{
    // A key without a character (an empty name's first "character" is 0) matches nothing.
    if (c == 0)
        return;
    auto matches = [this, c] (int i) {
        // The typed character is compared with the lowercased first letter of each name.
        return juce::CharacterFunctions::toLowerCase (filteredItems[i][0]) == c;
    };
    int hit = -1;
    // The search starts after the highlight and wraps round to include it, so typing the same
    // letter again steps through the names that begin with it.
    for (int i = selectedIndex + 1; i < filteredItems.size() && hit < 0; ++i)
        if (matches (i))
            hit = i;
    for (int i = 0; i <= selectedIndex && i < filteredItems.size() && hit < 0; ++i)
        if (matches (i))
            hit = i;
    if (hit < 0)
        return;
    selectedIndex = hit;
    repaint();
    scrollToSelection();
}

void SelectorComponent::timerCallback()
{
    if (currentOffset == targetOffset)
        return;
    // In integers, so that the steps truncate towards zero exactly.
    currentOffset = std::abs (currentOffset - targetOffset) <= 3 ? targetOffset
                                                                 : (7 * currentOffset + 3 * targetOffset) / 10;
    repaint();
}

void SelectorComponent::resized()
{
    itemHeight = getRowHeight();
    const int n = getNumColumnsUsed();
    columns = juce::jmax (1, juce::jmin (maxColumns, n));
    // Shown columns lie between 1 and maxColumns. Page margins two rows wide appear only when more
    // than two columns are used and the width exceeds four rows; otherwise the names take the
    // whole width.
    margin = n > 2 && getWidth() > 4 * itemHeight ? 2 * itemHeight : 0;
    scrollToSelection();
}

void SelectorComponent::paint (juce::Graphics& g)
{
    if (filteredItems.isEmpty())
        return;
    g.setFont (resources->modernStyle ? resources->titleFont : resources->bodyFont);
    // The margins are page buttons: names never show there.
    g.reduceClipRegion (margin, 0, getWidth() - 2 * margin, getHeight());

    const int w = getColumnWidth(), h = getHeight(), gap = getCellHeight() - itemHeight;
    // Modern style nudges the text down by a tenth of a row.
    const int t = resources->modernStyle ? itemHeight / 10 : 0;
    int x = margin + currentOffset, y = 0;
    for (int n = 0; n < filteredItems.size(); ++n)
    {
        const bool highlighted = n == selectedIndex;
        if (drawCells)
        {
            g.setColour (highlighted ? selectionColour : juce::Colour (0xff303030));
            g.fillRect (x + 2, y + 2, w - 3, itemHeight - 3);
        }
        g.setColour (highlighted ? juce::Colours::white : juce::Colour (0xff808080));
        g.drawText (wholeNames ? filteredItems[n] : TWList::displayName (filteredItems[n]), x, y + t, w, itemHeight, juce::Justification::centred, true);

        // The next name goes below when a whole further cell fits; otherwise it goes to the top of
        // the next column.
        if (h >= y + gap + 2 * itemHeight)
        {
            y += gap + itemHeight;
        }
        else
        {
            x += w;
            y = 0;
        }
    }
}
} // namespace corvane
