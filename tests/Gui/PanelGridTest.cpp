/*
 * Tests computePanelGrid, which turns a panel width and a row height into gaps, column widths and
 * rectangles for labels, controls and two- or three-column rows. The tests pin a typical 400-wide
 * panel, a row too short for gaps, and how label widths round.
 */
#include "Gui/PanelGrid.h"

#include <gtest/gtest.h>

namespace corvane
{
TEST (PanelGrid, ColumnsOfATypicalPanel)
{
    const auto grid = computePanelGrid (400, 26);
    EXPECT_EQ (grid.width, 400);
    EXPECT_EQ (grid.gap, 4);
    EXPECT_EQ (grid.gapY, 4);
    EXPECT_EQ (grid.rowHeight, 26);
    EXPECT_EQ (grid.lineHeight, 26);
    EXPECT_EQ (grid.innerWidth, 394);
    // The half width is the inner width split in two: 394 / 2 = 197.
    EXPECT_EQ (grid.halfWidth, 197);
    EXPECT_EQ (grid.twoColumnWidth, 124);
    EXPECT_EQ (grid.threeColumnWidth, 81);

    using R = juce::Rectangle<int>;
    EXPECT_EQ (grid.fullRow, R (0, 4, 400, 4));
    EXPECT_EQ (grid.innerRow, R (4, 4, 394, 4));
    EXPECT_EQ (grid.label, R (28, 4, 108, 4));
    EXPECT_EQ (grid.controls, R (142, 4, 252, 4));
    EXPECT_EQ (grid.twoColumns1, R (146, 4, 124, 4));
    EXPECT_EQ (grid.twoColumns2, R (274, 4, 124, 4));
    EXPECT_EQ (grid.threeColumns1, R (112, 4, 81, 4));
    EXPECT_EQ (grid.threeColumns2, R (197, 4, 81, 4));
    EXPECT_EQ (grid.threeColumns3, R (282, 4, 81, 4));
    // Spanning the first two of three columns gives twice the column width, 2 x 81 = 162.
    EXPECT_EQ (grid.threeColumns12, R (112, 4, 162, 4));
    EXPECT_EQ (grid.threeColumns23, R (197, 4, 170, 4));
    // Both column families end inside the inner width plus one gap.
    EXPECT_LE (grid.twoColumns2.getRight(), grid.innerWidth + grid.gap);
    EXPECT_LE (grid.threeColumns3.getRight(), grid.innerWidth + grid.gap);
}

TEST (PanelGrid, RowsBelowSixPixelsHaveNoGaps)
{
    const auto grid = computePanelGrid (300, 5);
    // With no gap the inner width is the full 300.
    EXPECT_EQ (grid.gap, 0);
    EXPECT_EQ (grid.innerWidth, 300);
    // L = 0.35 x 300 = 105; the label column starts at R.
    EXPECT_EQ (grid.label, juce::Rectangle<int> (5, 0, 100, 0));
    EXPECT_EQ (grid.twoColumns1.getX(), 105);
    EXPECT_EQ (grid.twoColumns2.getX(), 105 + grid.twoColumnWidth);
}

TEST (PanelGrid, LabelColumnRoundsTiesToEven)
{
    // I = 110 - floor (1.6 x 4 + 0.5) = 104 (row 24, g = 4): 0.35 x 104 = 36.4 -> 36;
    // I = 10 (width 16): 0.35 x 10 = 3.5 -> 4 (even), and 0.35 x 30 = 10.5 -> 10 (width 36).
    EXPECT_EQ (computePanelGrid (110, 24).controls.getX(), 4 + 36);
    // The controls start at the gap g = 4 plus the rounded label width from the comment above.
    EXPECT_EQ (computePanelGrid (16, 24).controls.getX(), 4 + 4);
    EXPECT_EQ (computePanelGrid (36, 24).controls.getX(), 4 + 10);
}
} // namespace corvane
