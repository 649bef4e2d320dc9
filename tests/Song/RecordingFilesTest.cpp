/*
 * Tests RecordingFiles. reserveWavFile makes the folder when missing and creates the first free
 * name in the series "zarn.wav", "zarn(2).wav", and so on; because the file now exists, the next
 * call moves on. eventsFileFor gives the matching .events name, and eventsText writes each event's
 * number and text on lines ending in CRLF.
 */
#include "Song/RecordingFiles.h"
#include "Song/WavFileReading.h"

#include <gtest/gtest.h>

namespace corvane
{
using namespace corvane::test;

TEST (RecordingFiles, TakesTheFirstFreeWavNameAndCreatesIt)
{
    ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile ("Recordings"); // made when missing

    EXPECT_EQ (RecordingFiles::reserveWavFile (folder).getFileName(), "zarn.wav");
    EXPECT_EQ (RecordingFiles::reserveWavFile (folder).getFileName(), "zarn(2).wav");
    // The reserved name exists on disk as a file, which is what makes the second call skip it.
    EXPECT_TRUE (folder.getChildFile ("zarn(2).wav").existsAsFile());

    // A stale events file does not hold its WAV name back.
    folder.getChildFile ("zarn(2).wav").deleteFile();
    // Only an existing WAV holds a name back; a leftover .events file of the same stem does not.
    folder.getChildFile ("zarn(2).events").replaceWithText ("stale");
    const auto third = RecordingFiles::reserveWavFile (folder);
    EXPECT_EQ (third.getFileName(), "zarn(2).wav");
    EXPECT_EQ (RecordingFiles::reserveWavFile (folder).getFileName(), "zarn(3).wav");
    EXPECT_EQ (RecordingFiles::eventsFileFor (third).getFileName(), "zarn(2).events");
}

TEST (RecordingFiles, NoNameWhereTheFolderCannotBeMade)
{
    ScratchFolder scratch;
    const auto blocker = scratch.folder.getChildFile ("file");
    blocker.replaceWithText ("x");
    // A plain file stands where the folder would go, so no folder can be made and the result is a
    // default juce::File.
    EXPECT_EQ (RecordingFiles::reserveWavFile (blocker.getChildFile ("Recordings")), juce::File());
}

TEST (RecordingFiles, EventsTextEndsEveryLineWithCrLf)
{
    using Event = RecordingFiles::Event;
    // A lone "\n" in a text becomes CRLF, an existing "\r\n" stays a single CRLF, an empty text
    // still gets its own line, and a number wider than 32 bits is written in full.
    const juce::Array<Event> events { Event { 0, "Patch: Default" }, Event { 48000, "two\nlines" },
                                      Event { 1234567890123, "kept\r\npair" }, Event { 7, "" } };
    EXPECT_EQ (RecordingFiles::eventsText (events),
               "0\r\nPatch: Default\r\n48000\r\ntwo\r\nlines\r\n1234567890123\r\nkept\r\npair\r\n7\r\n\r\n");
    EXPECT_EQ (RecordingFiles::eventsText ({}), "");
}
} // namespace corvane
