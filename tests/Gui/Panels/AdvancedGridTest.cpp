/*
 * Checks computeAdvancedGrid, a pure function that turns the window size, the row height, the
 * settings-column flag and each rack panel's row count into optional bounds for each part. A part
 * with no row count, or hidden in the four-column layout, gets no bounds. A part with no row count
 * still keeps its slot in the stacking at height zero, so the panels below it move down by only a
 * gap. Zero width or height gives no grid at all, and tiny sizes must not produce negative sizes.
 * Measures derived from the row height are float products, truncated.
 */
#include "Gui/Panels/AdvancedGrid.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using P = AdvancedPart;
using R = juce::Rectangle<int>;

/** 1280 x 800 at row 26 (gap 4) with every rack panel at its usual row count. */
AdvancedGridInput fullRack (bool settingsColumn)
{
    // The row pitch is 26 + 4 = 30. Heights come out as 4 plus rows x 30 plus a per-part extra:
    // the patch's 2 rows give 4 + 60 + 17 = 81, and the amp's 5 rows give 4 + 150 + 13 = 167.
    AdvancedGridInput in;
    in.width = 1280;
    in.height = 800;
    in.rowHeight = 26;
    in.settingsColumn = settingsColumn;
    in[P::audioInterface] = 5;
    in[P::midiInterface] = 4;
    in[P::patch] = 2;
    in[P::tracking] = 3;
    in[P::articulation] = 3;
    in[P::velocity] = 3;
    in[P::midiMachines] = 4;
    in[P::instrument] = 4;
    in[P::amp] = 5;
    in[P::mixer] = 3;
    return in;
}

struct Expected
{
    P part;
    R bounds;
};

// Asserts that each listed part has bounds before comparing them. Parts that are not listed go
// unchecked.
void expectBounds (const AdvancedGrid& grid, std::initializer_list<Expected> expected, const char* label)
{
    for (const auto& e : expected)
    {
        ASSERT_TRUE (grid[e.part].has_value()) << label << " part " << static_cast<int> (e.part);
        EXPECT_EQ (*grid[e.part], e.bounds) << label << " part " << static_cast<int> (e.part);
    }
}
} // namespace

TEST (AdvancedGrid, FourColumnsWithTheSettingsColumnHidden)
{
    const auto grid = computeAdvancedGrid (fullRack (false));
    ASSERT_TRUE (grid.has_value());
    // Columns are (1280 - 5 x 4) / 4 = 315 wide, at x 4, 323, 642 and 961. The strip starts at the
    // mixer's bottom of 335 plus four gaps, which is 351, and fills down to 800.
    expectBounds (*grid,
                  {
                      { P::footer, R (0, 0, 1280, 33) },
                      { P::patch, R (4, 36, 315, 81) },
                      { P::tracking, R (4, 121, 315, 111) },
                      { P::articulation, R (4, 236, 315, 98) },
                      { P::logoArea, R (323, 0, 634, 52) },
                      { P::helpRack, R (323, 52, 634, 36) },
                      { P::velocity, R (323, 92, 315, 111) },
                      { P::midiMachines, R (323, 207, 315, 128) },
                      { P::instrument, R (642, 92, 315, 141) },
                      { P::topRight, R (957, 0, 323, 62) },
                      { P::amp, R (961, 66, 315, 167) },
                      { P::mixer, R (642, 237, 634, 98) },
                      { P::moduleDetails, R (0, 351, 1280, 449) },
                  },
                  "hidden");
    EXPECT_FALSE ((*grid)[P::audioInterface].has_value()) << "a hidden column's panels keep their bounds";
    EXPECT_FALSE ((*grid)[P::midiInterface].has_value());
    // Amp (66 + 167) and instrument (92 + 141) both end at 233.
    EXPECT_EQ ((*grid)[P::amp]->getBottom(), (*grid)[P::instrument]->getBottom());
}

TEST (AdvancedGrid, FiveColumnsWithTheSettingsColumnShown)
{
    const auto grid = computeAdvancedGrid (fullRack (true));
    ASSERT_TRUE (grid.has_value());
    // Five columns are (1280 - 6 x 4) / 5 = 251 wide, at x 4, 259, 514, 769 and 1024. The audio
    // and MIDI panels take the first column and push the rest one column to the right.
    expectBounds (*grid,
                  {
                      { P::audioInterface, R (4, 36, 251, 167) },
                      { P::midiInterface, R (4, 207, 251, 128) },
                      { P::patch, R (259, 36, 251, 81) },
                      { P::logoArea, R (514, 0, 506, 52) },
                      { P::velocity, R (514, 92, 251, 111) },
                      { P::instrument, R (769, 92, 251, 141) },
                      { P::amp, R (1024, 66, 251, 167) },
                      { P::topRight, R (1020, 0, 260, 62) },
                      { P::mixer, R (769, 237, 506, 98) },
                      { P::moduleDetails, R (0, 351, 1280, 449) },
                  },
                  "shown");
}

TEST (AdvancedGrid, AMissingPanelKeepsItsPlaceWithHeightZero)
{
    auto in = fullRack (false);
    in[P::patch].reset();
    in[P::instrument].reset();
    in[P::amp].reset();
    const auto grid = computeAdvancedGrid (in);
    ASSERT_TRUE (grid.has_value());
    EXPECT_FALSE ((*grid)[P::patch].has_value());
    // The empty patch slot at 36 has zero height, so tracking follows one gap later, at 40.
    EXPECT_EQ (*(*grid)[P::tracking], R (4, 40, 315, 111)) << "a gap below the empty patch slot";
    EXPECT_EQ (*(*grid)[P::mixer], R (642, 96, 634, 98)) << "below the empty instrument slot at 92";
    // The mixer ends at 96 + 98 = 194, and four gaps more give 210.
    EXPECT_EQ ((*grid)[P::moduleDetails]->getY(), 210);

    // A default input sets no panel rows, so no rack part gets bounds, yet the strip still starts
    // after the stacked empty slots.
    AdvancedGridInput empty;
    empty.width = 1280;
    empty.height = 800;
    empty.rowHeight = 26;
    const auto bare = computeAdvancedGrid (empty);
    ASSERT_TRUE (bare.has_value());
    for (auto part : { P::audioInterface, P::patch, P::velocity, P::mixer, P::amp })
        EXPECT_FALSE ((*bare)[part].has_value()) << static_cast<int> (part);
    EXPECT_EQ (*(*bare)[P::moduleDetails], R (0, 112, 1280, 688)) << "mixer slot at 96 plus 4 gaps";
}

TEST (AdvancedGrid, ZeroSizeGivesNothingAndTinySizesNoNegativeBounds)
{
    // Either dimension at zero disables the whole grid, with or without the settings column.
    for (auto [w, h] : { std::pair { 0, 800 }, std::pair { 1280, 0 }, std::pair { 0, 0 } })
    {
        auto in = fullRack (true);
        in.width = w;
        in.height = h;
        EXPECT_FALSE (computeAdvancedGrid (in).has_value()) << w << " x " << h;
    }

    auto tiny = fullRack (true);
    tiny.width = 10;
    tiny.height = 10;
    // At 10 x 10 the fixed gaps and measures exceed the space, and every part that gets bounds
    // must still have a non-negative width and height.
    const auto grid = computeAdvancedGrid (tiny);
    ASSERT_TRUE (grid.has_value());
    for (const auto& bounds : grid->bounds)
    {
        if (bounds.has_value())
        {
            EXPECT_GE (bounds->getWidth(), 0) << bounds->toString();
            EXPECT_GE (bounds->getHeight(), 0) << bounds->toString();
        }
    }
}

TEST (AdvancedGrid, FractionalRowMeasuresTruncateSinglePrecisionProducts)
{
    auto in = fullRack (false);
    // 25 x 1.3 in single precision is 32.5, which truncates to 32. 25 x 1.4 gives 35, which serves
    // as both the patch's y and the help rack's height.
    in.rowHeight = 25; // gap 4; 25 x 1.3 = 32.5, 25 x 1.4 = 35
    const auto grid = computeAdvancedGrid (in);
    ASSERT_TRUE (grid.has_value());
    EXPECT_EQ ((*grid)[P::footer]->getHeight(), 32);
    EXPECT_EQ ((*grid)[P::patch]->getY(), 35);
    EXPECT_EQ ((*grid)[P::helpRack]->getHeight(), 35);

    // The top-right height is the truncated product 2.5 x gap plus two rows. At row 26 that is 10
    // + 52 = 62; at row 33 with gap 5 it is 12 + 66 = 78.
    in.rowHeight = 33; // gap 5: 2.5 x 5 = 12.5
    EXPECT_EQ ((*computeAdvancedGrid (in))[P::topRight]->getHeight(), 12 + 66);
}
} // namespace corvane
