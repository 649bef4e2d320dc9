#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>
#include <optional>

namespace corvane
{
/** What the Advanced screen's grid places, in the order the grid steps
    through them. */
enum class AdvancedPart : std::size_t
{
    footer,
    audioInterface,
    midiInterface,
    patch,
    tracking,
    articulation,
    logoArea,
    helpRack,
    velocity,
    midiMachines,
    instrument,
    topRight,
    amp,
    mixer,
    moduleDetails,
    count
};

constexpr std::size_t numAdvancedParts = static_cast<std::size_t> (AdvancedPart::count);

/** What the grid is computed from: the screen's size and row height (pixels),
    whether the settings column is shown, and the row count of each rack panel
    that exists (`rows` is read only for the ten rack panels). */
struct AdvancedGridInput
{
    int width = 0;
    int height = 0;
    int rowHeight = 25;
    bool settingsColumn = false;
    std::array<std::optional<int>, numAdvancedParts> rows {};

    std::optional<int>& operator[] (AdvancedPart part) { return rows[static_cast<std::size_t> (part)]; }
};

/** The bounds of every part; none for a panel that does not exist and for the
    settings column's panels while it is hidden. */
struct AdvancedGrid
{
    std::array<std::optional<juce::Rectangle<int>>, numAdvancedParts> bounds {};

    const std::optional<juce::Rectangle<int>>& operator[] (AdvancedPart part) const
    {
        return bounds[static_cast<std::size_t> (part)];
    }
};

/** The Advanced screen's grid: four columns of (W - 5g) / 4 (five of
    (W - 6g) / 5 with the settings column), g = R / 6, panel heights by
    `heightInRows`. Columns from the left: settings (audio and MIDI interface),
    patch / tracking / articulation, velocity / MIDI machines, instrument, amp;
    footer across the top, the logo area and help rack over the velocity and
    instrument columns, the top-right area from the amp column to the right
    edge, the mixer under instrument and amp, the module details strip below
    everything. A missing panel keeps its place with height 0, so the one
    below it still starts a gap lower.

    Nothing (no value) when the width or the height is 0: the screen then keeps
    every bound as it is. */
std::optional<AdvancedGrid> computeAdvancedGrid (const AdvancedGridInput& input);
} // namespace corvane
