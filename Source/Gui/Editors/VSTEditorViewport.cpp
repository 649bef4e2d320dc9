/*
 * Lays a module's parameter layout out as a centred grid of ParameterSection boxes. It asks the
 * module for a layout limited to the rows that fit, sizes square cells from the widest row and the
 * row count, and splits the list into sections that flow left to right and wrap. getPreferredWidth
 * makes the same layout request to size itself, and refresh only passes on to the sections built
 * by the last resize.
 */
#include "Gui/Editors/VSTEditorViewport.h"

#include "Engine/Processors/Parameterized.h"
#include "Gui/MainComponentBase.h"

#include <algorithm>

namespace corvane
{
VSTEditorViewport::VSTEditorViewport (MainComponentBase& main, Parameterized& module)
    : TWComponent (main.getResources()), mainComponent (main), processor (module)
{
    // The viewport takes no clicks itself; its sections do.
    setInterceptsMouseClicks (false, true);
}

VSTEditorViewport::~VSTEditorViewport() { sections.clear (true); }

// e.g. 400 pixels with 30-pixel rows fits 400 / 90 = 4 rows.
int VSTEditorViewport::rowsThatFit (int height) const { return height / (3 * getRowHeight()); }

std::vector<int> VSTEditorViewport::askLayout (int maxRows) const
{
    std::vector<int> layout;
    processor.getParameterLayout (maxRows, layout);
    return layout;
}

int VSTEditorViewport::widestRow (const std::vector<int>& layout)
{
    int widest = 1, items = 0;
    for (const int entry : layout)
    {
        // Free cells are not counted: {0, 1, layoutFreeCell, 2, layoutNewRow, 3} gives 3.
        if (entry == Parameterized::layoutNewRow)
            items = 0;
        else if (entry != Parameterized::layoutFreeCell)
            widest = std::max (widest, ++items);
    }
    return widest;
}

int VSTEditorViewport::getPreferredWidth (int height)
{
    const int maxRows = rowsThatFit (height);
    const int maxItems = widestRow (askLayout (maxRows));
    // Fewer than one row of knobs fits: ask for one row of cells as tall as
    // the space, rather than for no width at all.
    const int cell = (int) (height / (std::max (1, maxRows) * 1.05));
    // e.g. 400 pixels tall with 4 rows gives 95-pixel cells and, for 3 items, 285 pixels; a single
    // item still asks for 1.5 cells.
    return (int) (cell * std::max (1.5, (double) maxItems));
}

void VSTEditorViewport::refresh()
{
    for (auto* section : sections)
        section->refresh();
}

void VSTEditorViewport::resized()
{
    removeAllChildren();
    sections.clear (true);

    const int W = getWidth(), H = getHeight();
    const auto layout = askLayout (rowsThatFit (H));
    const int rows = 1 + (int) std::count (layout.begin(), layout.end(), Parameterized::layoutNewRow);
    const int maxItems = widestRow (layout);
    // Cells are bounded both by the height of all rows with 5 % to spare and by the width of the
    // widest row; widestRow is at least 1, so W / maxItems never divides by zero.
    const int cell = std::min ((int) (H / (rows * 1.05)), W / maxItems);
    const int gap = cell / 20;
    const int x0 = (W - maxItems * cell) / 2;

    int x = x0, y = 2 * getGap(), lineUnits = 0;
    ParameterSection* previous = nullptr;
    for (size_t next = 0; next < layout.size();)
    {
        // A segment: the next entry, whatever it is, and the parameters behind it.
        auto* section = sections.add (new ParameterSection (mainComponent, processor));
        addOnTop (*section);
        if (layout[next] >= 0)
            section->addWidget (layout[next]);
        for (++next; next < layout.size() && layout[next] >= 0; ++next)
            section->addWidget (layout[next]);

        const int units = section->getWidthUnits();
        // Lines wrap only when a section's units would pass maxItems, not at each row break; e.g.
        // with maxItems 3, sections of 2 and 2 units put the second below the first.
        if (lineUnits + units > maxItems)
        {
            y = previous != nullptr ? previous->getBottom() + gap : gap;
            x = x0;
            lineUnits = units;
        }
        else
        {
            lineUnits += units;
        }
        section->setBounds (x, y, units * cell, cell);
        x = section->getX() + units * cell + gap;
        previous = section;
    }
}
} // namespace corvane
