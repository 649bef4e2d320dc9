#pragma once

#include "Engine/Realtime/LockFreeQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace corvane
{
class TarnwickInterface;

/** The one-line share text of a patch: "[Tarnwick:" and the first 20
    characters of the patch name (blanks as "_"), a blank, the code and "]".

    The code is the Base64 text (standard alphabet, "=" padding) of a list of
    7-bit share values: 1 (the format), the count of module records, the records
    (ShareModuleRecords.h) and twelve control values, padded with 73 to whole
    groups of 32 values, each group packed into seven little-endian 32-bit words.

    Values the 7 bits cannot hold are written as 127 (so a reader that does not
    know better gets the nearest value) and, when one of the four wide controls
    (instrument, amp and master gain x 100, legato in ms) passes 127, followed by
    the marker 2 and those four values as 14 bits (value div 128, value mod 128).
    Texts whose values all fit stay as they always were.

    The packing functions are pure; the rest runs on the message thread, except
    clipboardWatcherRun, which runs on a thread of its own.
*/
namespace PatchShareText
{
inline constexpr const char* prefix = "[Tarnwick:";
/** Characters of the patch name the text carries. */
inline constexpr int maximumNameLength = 20;
inline constexpr int valuesPerGroup = 32;
inline constexpr int wordsPerGroup = 7;
inline constexpr int bytesPerGroup = 28;
inline constexpr int paddingValue = 73;
/** Follows the controls when the four wide controls come again in 14 bits. */
inline constexpr int wideControlsMarker = 2;
/** Groups a reader looks at; values beyond them are never read. */
inline constexpr int maximumGroups = 31;
} // namespace PatchShareText

/** Texts from the clipboard watcher to the controller's tick: one text waits,
    a newer one replaces it. */
using ShareTextQueue = LockFreeQueue<juce::String, 2>;

/** ORs the low 7 bits of value k into bits 7k..7k+6 of the words (bit b lies in
    bit b mod 32 of word b div 32); the caller passes zeroed words. */
void pack7BitValues (std::span<const int, 32> values, std::span<std::uint32_t, 7> words);
/** The 32 values of a packed group. */
void unpack7BitValues (std::span<const std::uint32_t, 7> words, std::span<int, 32> values);

/** Packs every whole group of 32 values into 28 bytes (words little-endian). */
juce::MemoryBlock packValueGroups (const std::vector<int>& values);
/** The values of every whole group of 28 bytes. */
std::vector<int> unpackValueGroups (const void* bytes, size_t numBytes);

/** Builds the share text of the controller's current patch name and rack into
    text; returns true. Message thread. */
bool makePatchShareText (TarnwickInterface& controller, juce::String& text);

/** Reads the system clipboard's text. A real reader hops to the message thread:
    the framework reads the X11 clipboard only there. */
using ClipboardReader = std::function<juce::String()>;

/** Waits of the clipboard watcher, in ms. */
struct ClipboardWatcherTiming
{
    int firstWaitMs = 5000;
    int periodMs = 500;
};

/** The clipboard watcher's thread: remembers the clipboard, waits firstWaitMs,
    then every periodMs pushes a clipboard text that changed, is shorter than
    1000 characters, starts with the prefix and ends with "]" (dropping the
    oldest text of a full queue). Returns within one period of stop being set.
    Nothing in the program starts it. */
void clipboardWatcherRun (ShareTextQueue& queue, const ClipboardReader& readClipboard, const std::atomic<bool>& stop,
                          ClipboardWatcherTiming timing = {});
} // namespace corvane
