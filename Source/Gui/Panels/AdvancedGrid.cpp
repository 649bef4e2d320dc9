/*
 * Computes the Advanced screen's layout as one optional rectangle per part, from the screen size,
 * row height, settings flag and each rack panel's row count. A local builder holds the input and
 * the grid being filled. Its `set` stores bounds by part index, and its `panel` returns the height
 * it placed so the caller can stack the next panel below it. `computeAdvancedGrid` walks the
 * columns left to right, moving x by one column width plus a gap each time. It ends with the
 * module details strip, which takes whatever height is left.
 */
#include "Gui/Panels/AdvancedGrid.h"

#include "Gui/TWComponent.h"

namespace corvane
{
namespace
{
/** `value` x `factor` in single precision, truncated toward zero, as every
    fractional row measure of the grid is taken. */
int scaled (int value, float factor) { return static_cast<int> (static_cast<float> (value) * factor); }

class GridBuilder
{
public:
    explicit GridBuilder (const AdvancedGridInput& in) : input (in) {}

    void set (AdvancedPart part, int x, int y, int w, int h)
    {
        // Negative sizes are stored as 0. For example, the details strip gets height 0 when the
        // mixer ends below the screen's bottom.
        grid.bounds[static_cast<std::size_t> (part)] = juce::Rectangle<int> (x, y, juce::jmax (0, w), juce::jmax (0, h));
    }

    /** Places a rack panel and returns its height: 0 for a missing one, which gets no bounds. */
    int panel (AdvancedPart part, int x, int y, int w, int extraSixths)
    {
        const auto& rows = input.rows[static_cast<std::size_t> (part)];
        // A panel with no row count gets no bounds and adds 0 height, but the caller still adds
        // the gap after it.
        if (! rows.has_value())
            return 0;
        const auto h = heightInRows (input.rowHeight, *rows, extraSixths);
        set (part, x, y, w, h);
        return h;
    }

    // Held by reference, so the builder lives only inside `computeAdvancedGrid`, while its input
    // is alive.
    const AdvancedGridInput& input;
    AdvancedGrid grid;
};
} // namespace

std::optional<AdvancedGrid> computeAdvancedGrid (const AdvancedGridInput& input)
{
    const auto w = input.width;
    const auto h = input.height;
    if (w == 0 || h == 0)
        return std::nullopt;

    using P = AdvancedPart;
    GridBuilder b (input);
    const auto r = input.rowHeight;
    // With the default row height of 25, g = 4 (integer division). A width of 1000 gives e = (1000
    // - 20) / 4 = 245 without the settings column, or e = (1000 - 24) / 5 = 195 with it.
    const auto g = r / 6;
    const auto s = input.settingsColumn;
    const auto e = juce::jmax (0, s ? (w - 6 * g) / 5 : (w - 5 * g) / 4);
    // With r = 25, racks start at 35 and the footer is 32 high (32.5 truncated).
    const auto rackTop = scaled (r, 1.4f);

    b.set (P::footer, 0, 0, w, scaled (r, 1.3f));

    auto x = g;
    if (s)
    {
        const auto audioHeight = b.panel (P::audioInterface, g, rackTop, e, 3);
        b.panel (P::midiInterface, g, rackTop + audioHeight + g, e, 1);
        // The settings panels take the first column, so the remaining columns shift right by e +
        // g.
        x = 2 * g + e;
    }

    auto y = rackTop;
    y += b.panel (P::patch, x, y, e, 4) + g;
    y += b.panel (P::tracking, x, y, e, 4) + g;
    b.panel (P::articulation, x, y, e, 1);
    x += e + g;

    b.set (P::logoArea, x, 0, 2 * e + g, 2 * r);
    b.set (P::helpRack, x, 2 * r, 2 * e + g, rackTop);

    // Velocity and instrument start one gap below the help rack, which runs from 2r down to 2r +
    // rackTop.
    const auto y1 = 2 * r + rackTop + g;
    const auto velocityHeight = b.panel (P::velocity, x, y1, e, 4);
    b.panel (P::midiMachines, x, y1 + velocityHeight + g, e, 1);
    x += e + g;

    const auto instrumentX = x;
    const auto instrumentBottom = y1 + b.panel (P::instrument, x, y1, e, 4);
    x += e + g;

    // Starts a gap left of the amp column to cover that gap. With g = 4 and r = 25, its height is
    // 10 + 50 = 60.
    b.set (P::topRight, x - g, 0, w - x + g, scaled (g, 2.5f) + 2 * r);

    const auto ampTop = r + rackTop + g;
    const auto ampBottom = ampTop + b.panel (P::amp, x, ampTop, e, 3);

    // The mixer spans the instrument and amp columns and starts below whichever of the two ends
    // lower.
    const auto mixerTop = juce::jmax (instrumentBottom, ampBottom) + g;
    const auto mixerBottom = mixerTop + b.panel (P::mixer, instrumentX, mixerTop, 2 * e + g, 1);

    const auto detailsTop = mixerBottom + 4 * g;
    b.set (P::moduleDetails, 0, detailsTop, w, h - detailsTop);
    return b.grid;
}
} // namespace corvane
