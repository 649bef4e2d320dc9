/*
 * Derives every column of a panel's row from its width and row height, with integer arithmetic
 * after two rounded float steps.
 */
#include "Gui/PanelGrid.h"

#include <cmath>

namespace corvane
{
PanelGrid computePanelGrid (int width, int rowHeight)
{
    PanelGrid grid;
    // The gap is a sixth of the row height, truncated: a row of 24 gives 4.
    const int r = rowHeight, g = r / 6;
    // Single precision and ties to even, so that panel columns land on the
    // same pixels as they always have.
    const int inner = width - (int) std::floor (1.6f * (float) g + 0.5f);
    // Worked through for width 300 and row 24: inner = 300 - floor(6.9) = 294, and l =
    // nearbyint(102.9) = 103.
    const int l = (int) std::nearbyint (0.35f * (float) inner);
    // With the same numbers, t2 = (294 - 103 - 8) / 2 = 91 and t3 = (294 - 103 - 12) / 3 = 59,
    // both truncated.
    const int t2 = (inner - l - 2 * g) / 2;
    const int t3 = (inner - l - 3 * g) / 3;

    grid.width = width;
    grid.gap = grid.gapY = g;
    grid.rowHeight = grid.lineHeight = r;
    grid.innerWidth = inner;
    grid.halfWidth = inner / 2;
    grid.twoColumnWidth = t2;
    grid.threeColumnWidth = t3;

    auto row = [g] (int x, int w) { return juce::Rectangle<int> (x, g, w, g); };
    grid.fullRow = row (0, width);
    grid.innerRow = row (g, inner);
    // The label starts half a gap past one row height and ends a gap short of the label column: x
    // = 26 and width 75 in the example.
    grid.label = row (r + g / 2, l - g - r);
    grid.controls = row (g + l, inner - l - g);
    grid.twoColumns1 = row (l + 2 * g, t2);
    grid.twoColumns2 = row (l + 3 * g + t2, t2);
    grid.threeColumns1 = row (l - r, t3);
    grid.threeColumns12 = row (l - r, 2 * t3);
    grid.threeColumns2 = row (l + g - r + t3, t3);
    grid.threeColumns3 = row (l + 2 * g - r + 2 * t3, t3);
    grid.threeColumns23 = row (l + g - r + t3, 2 * (g + t3));
    return grid;
}
} // namespace corvane
