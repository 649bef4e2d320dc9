/*
 * Maps names from scripts and patches to files, reads a regular file as text that stops at its
 * first zero byte, splits that text into lines, and formats numbers the way Lua prints them.
 * readLines builds on readText, and readText checks isRegularFile before it opens anything.
 */
#include "MidiProcessors/Lua/ScriptFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace corvane::ScriptFiles
{
bool isAbsolutePath (const juce::String& path)
{
    return path.startsWithChar ('/');
}

juce::File resolve (const juce::File& folder, const juce::String& path)
{
    if (isAbsolutePath (path))
        return juce::File (path);
    return folder.getChildFile (path.replaceCharacter ('\\', '/'));
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    // The error_code overload returns false instead of throwing, so a missing or unreachable path
    // reads as not regular.
    return std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error);
}

bool readText (const juce::File& file, std::string& text)
{
    text.clear();
    if (! isRegularFile (file))
        return false;

    std::ifstream in (std::filesystem::path (file.getFullPathName().toStdString()), std::ios::binary);
    if (! in)
        return false;
    text.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    // A read error partway through clears the partial text, so the caller gets false and an empty
    // string.
    if (in.bad())
    {
        text.clear();
        return false;
    }
    if (const auto zero = text.find ('\0'); zero != std::string::npos)
        text.resize (zero);
    return true;
}

bool readLines (const juce::File& file, juce::StringArray& lines)
{
    lines.clear();
    std::string text;
    if (! readText (file, text))
        return false;
    lines.addLines (juce::String::fromUTF8 (text.data(), (int) text.size()));
    // Without this, "a\nb\n" would read as "a", "b" and an empty third line.
    if (! text.empty() && text.back() == '\n')
        lines.remove (lines.size() - 1);
    return true;
}

std::string formatNumber (double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.14g", value);
    return text;
}
} // namespace corvane::ScriptFiles
