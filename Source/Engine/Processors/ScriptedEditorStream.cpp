/*
 * Writes and reads the editor byte stream: appends check the whole record against the 1000-byte
 * capacity before copying anything, and parse walks bytes 0..length-1 into Records, choosing
 * layout or paint opcodes by a flag and reading every field as a signed byte.
 */
#include "Engine/Processors/ScriptedEditorStream.h"

namespace corvane
{
namespace
{
// Reinterprets a byte as signed, so 200 reads as -56; parsed bounds and label lengths can
// therefore be negative.
int signedByte (std::uint8_t b) noexcept { return (int) (std::int8_t) b; }
} // namespace

bool ScriptedEditorStream::appendBytes (const std::uint8_t* data, int count)
{
    const int used = getLength();
    // Example: with 995 bytes used, a 6-byte record needs 1001 and is dropped whole, leaving the
    // length at 995.
    if (count < 0 || used + count > capacity)
    {
        overflowed = true;
        return false;
    }
    std::memcpy (bytes + used, data, (size_t) count);
    length = used + count;
    return true;
}

bool ScriptedEditorStream::append (std::initializer_list<int> values)
{
    std::uint8_t buffer[capacity];
    int n = 0;
    for (int v : values)
    {
        // More than capacity values can never fit, so the overflow is flagged before the local
        // buffer is overrun.
        if (n == capacity)
        {
            overflowed = true;
            return false;
        }
        // Only the low 8 bits of each value are kept.
        buffer[n++] = (std::uint8_t) v;
    }
    return appendBytes (buffer, n);
}

bool ScriptedEditorStream::addLabel (const juce::String& text, int x, int y, int w)
{
    const auto utf8 = text.toRawUTF8();
    const auto n = (int) std::strlen (utf8);
    // This rejection leaves the overflow flag unset.
    if (n >= 128)
        return false;
    std::uint8_t buffer[6 + 127];
    buffer[0] = label;
    buffer[1] = (std::uint8_t) n;
    std::memcpy (buffer + 2, utf8, (size_t) n);
    buffer[2 + n] = (std::uint8_t) x;
    buffer[3 + n] = (std::uint8_t) y;
    buffer[4 + n] = (std::uint8_t) w;
    // The fixed height of 2 units, the last of the six non-text bytes.
    buffer[5 + n] = 2;
    return appendBytes (buffer, 6 + n);
}

bool ScriptedEditorStream::addKnob (int parameter, int x, int y) { return append ({ knob, parameter, x, y, 7, 7 }); }

bool ScriptedEditorStream::addSlider (int parameter, int displayIndex, int x, int y, int h)
{
    return append ({ slider, parameter, displayIndex, x, y, 2, h });
}

ScriptedEditorStream::Record::Pixels ScriptedEditorStream::Record::boundsForRowHeight (int rowHeight) const noexcept
{
    // Example: rowHeight 25 gives a unit of 12, so x = 3 becomes 36 pixels.
    const int u = rowHeight / 2;
    return { x * u, y * u, w * u, h * u };
}

std::vector<ScriptedEditorStream::Record> ScriptedEditorStream::parseLayout() const { return parse (true); }

std::vector<ScriptedEditorStream::Record> ScriptedEditorStream::parsePaint() const { return parse (false); }

std::vector<ScriptedEditorStream::Record> ScriptedEditorStream::parse (bool layout) const
{
    std::vector<Record> records;
    const int end = getLength();
    int p = 0;
    auto has = [&] (int count) { return p + count <= end; };
    auto next = [&] { return signedByte (bytes[p++]); };

    while (p < end)
    {
        const int op = bytes[p];
        Record r;
        r.opcode = op;
        if (layout && op == label)
        {
            // Needs the opcode and length bytes here; after them, n text bytes plus the four
            // bounds bytes.
            if (! has (2))
                break;
            ++p;
            const int n = next();
            if (n < 0 || ! has (n + 4)) // a length byte of 128 or more reads as negative
                break;
            r.text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + p), n);
            p += n;
        }
        else if (layout && (op == knob || op == meter || op == panel || op == slider))
        {
            // Opcode, index, the slider's display index and four bounds bytes.
            if (! has (op == slider ? 7 : 6))
                break;
            ++p;
            r.index = next();
            if (op == slider)
                r.displayIndex = next();
        }
        else if (! layout && (op == filledRectangle || op == line))
        {
            // Paint records carry only the opcode and four bounds.
            if (! has (5))
                break;
            ++p;
        }
        else
        {
            ++p; // unknown bytes are skipped one by one
            continue;
        }
        r.x = next();
        r.y = next();
        r.w = next();
        r.h = next();
        records.push_back (std::move (r));
    }
    return records;
}
} // namespace corvane
