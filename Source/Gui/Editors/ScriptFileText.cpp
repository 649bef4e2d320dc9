/*
 * Converts script files between bytes and editable text. `decode` cuts the bytes at the first
 * zero, drops a UTF-8 byte-order mark, and falls back to Latin-1 when `isValidUtf8` rejects them.
 * `read` feeds it a file's bytes. `write` stores the text as UTF-8 and a trailing zero through the
 * atomic writer, so a saved file decodes back to the same text.
 */
#include "Gui/Editors/ScriptFileText.h"

#include "Engine/Platform/AtomicFileWriter.h"
#include "MidiProcessors/Lua/ScriptFiles.h"

#include <cstring>
#include <string>

namespace corvane::ScriptFileText
{
namespace
{
// True for bytes of the form 10xxxxxx.
bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }
} // namespace

bool isValidUtf8 (const char* data, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t length = 0;
        // The lead byte narrows only the second byte's range. For E2 82 AC the lead gives three
        // bytes, 82 lies in 80–BF and AC is a continuation, so i advances by three.
        unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte
        // Leads C0 and C1 could only start overlong forms; they, 80–BF and F5 and above all reach
        // the final else and are rejected.
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            if (lead == 0xf0)
                low = 0x90; // overlong
            else if (lead == 0xf4)
                high = 0x8f; // above U+10FFFF
        }
        else
            return false;

        // The length test comes first, so the following byte reads never pass the end of the
        // buffer.
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (! isContinuation (bytes[i + k]))
                return false;
        i += length;
    }
    return true;
}

juce::String decode (const char* data, size_t size)
{
    if (const void* zero = std::memchr (data, 0, size); zero != nullptr)
        size = (size_t) (static_cast<const char*> (zero) - data);
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
    if (isValidUtf8 (data, size))
        return juce::String::fromUTF8 (data, (int) size);

    // Latin-1: every byte is the code point of the same number.
    juce::HeapBlock<juce::juce_wchar> characters (size + 1);
    // A lone byte E9, invalid as UTF-8, becomes code point U+00E9.
    for (size_t i = 0; i < size; ++i)
        characters[i] = static_cast<unsigned char> (data[i]);
    characters[size] = 0;
    return juce::String (juce::CharPointer_UTF32 (characters.getData()));
}

juce::String read (const juce::File& file)
{
    std::string bytes;
    if (! ScriptFiles::readText (file, bytes))
        return {};
    return decode (bytes.data(), bytes.size());
}

bool write (const juce::File& file, const juce::String& text)
{
    // A default-constructed File is refused before any folder is created.
    if (file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;
    return AtomicFileWriter::write (file, [&text] (juce::OutputStream& out)
    {
        const char zero = 0;
        // The trailing zero is where `decode` stops when the file is read again.
        return out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()) && out.write (&zero, 1);
    });
}
} // namespace corvane::ScriptFileText
