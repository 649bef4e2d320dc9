#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace corvane
{
/** How the script editor turns script files into editable text and back.

    A script's text is its bytes up to the first zero byte, as the script host
    reads them. The bytes are UTF-8 (a leading byte-order mark dropped) when
    they are valid UTF-8 and Latin-1 otherwise: the framework's strings must
    never hold invalid UTF-8, whose decoding stops early or reads past the
    end. A saved script is the text as UTF-8 and one zero byte, written
    through the atomic writer so that a failed write leaves the old file.

    Any thread; blocking file I/O.
*/
namespace ScriptFileText
{
/** Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
    or code points above U+10FFFF). */
bool isValidUtf8 (const char* data, size_t size) noexcept;

/** The text of the bytes up to the first zero byte. */
juce::String decode (const char* data, size_t size);

/** The decoded text of a regular file, or "" when it cannot be read. */
juce::String read (const juce::File& file);

/** Creates the file's folder with its parents and writes the text's UTF-8
    bytes and one zero byte; false when the folder or the file could not be
    written (the old file then stays as it was). */
bool write (const juce::File& file, const juce::String& text);
} // namespace ScriptFileText
} // namespace corvane
