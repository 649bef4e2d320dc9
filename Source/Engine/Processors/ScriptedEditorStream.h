#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane
{
/** The byte stream in which a scripted effect describes its editor panels
    (labels, knobs, meters, sliders, nested panels) and their painting (filled
    rectangles, lines).

    Its memory layout is a binary interface with module libraries, which write
    into it directly: 1000 bytes followed by a little-endian 32-bit length. The
    reader owns the stream, clears it, lets the processor write, parses bytes
    0..length-1 and clears it again.

    Threads: message thread (editors), with no sharing.
*/
class ScriptedEditorStream
{
public:
    static constexpr int capacity = 1000;

    enum Opcode : std::uint8_t
    {
        filledRectangle = 11,
        line = 13,
        label = 21,
        knob = 22,
        meter = 23,
        slider = 24,
        panel = 25
    };

    void clear() noexcept
    {
        length = 0;
        overflowed = false;
    }
    int getLength() const noexcept { return juce::jlimit (0, capacity, (int) length); }
    const std::uint8_t* getData() const noexcept { return bytes; }
    /** True when an append did not fit and was dropped whole. */
    bool hasOverflowed() const noexcept { return overflowed; }

    /** 21, length, text, x, y, w and a height of 2; a text of 128 bytes or more writes nothing. */
    bool addLabel (const juce::String& text, int x, int y, int w);
    /** 22, parameter, x, y and a size of 7 by 7. */
    bool addKnob (int parameter, int x, int y);
    /** 24, parameter, display index, x, y, a width of 2 and h. */
    bool addSlider (int parameter, int displayIndex, int x, int y, int h);
    /** Raw bytes as a module library writes them; all or nothing. */
    bool append (std::initializer_list<int> values);
    bool appendBytes (const std::uint8_t* data, int count);

    //==========================================================================
    /** One parsed record. Layout records carry bounds in layout units; paint
        records carry percentages of the panel (y of lines counted upward). */
    struct Record
    {
        int opcode = 0;
        int index = 0;        // parameter (knob, slider), display index (meter) or panel
        int displayIndex = 0; // slider only
        int x = 0, y = 0, w = 0, h = 0;
        juce::String text;    // label only

        struct Pixels
        {
            int x = 0, y = 0, width = 0, height = 0;
            bool operator== (const Pixels&) const = default;
        };

        /** Bounds in pixels for a theme row height: one unit is rowHeight / 2
            (integer division). */
        Pixels boundsForRowHeight (int rowHeight) const noexcept;
    };

    /** The layout records of bytes 0..length-1. Unknown bytes are skipped one by
        one; parsing stops at a label length of 128 or more, or at a record cut
        off by the length, keeping what came before. */
    std::vector<Record> parseLayout() const;
    /** The paint records (filled rectangles and lines), unknown bytes skipped. */
    std::vector<Record> parsePaint() const;

private:
    std::vector<Record> parse (bool layout) const;

    std::uint8_t bytes[capacity] {};
    std::int32_t length = 0;

    friend struct ScriptedEditorStreamLayout;
    // Not part of the interface's bytes: it sits after the length.
    bool overflowed = false;
};

/** Module libraries write the 1000 bytes and the length at offset 1000 directly. */
struct ScriptedEditorStreamLayout
{
    static_assert (offsetof (ScriptedEditorStream, bytes) == 0);
    static_assert (offsetof (ScriptedEditorStream, length) == ScriptedEditorStream::capacity);
    static_assert (sizeof (std::int32_t) == 4);
};
} // namespace corvane
