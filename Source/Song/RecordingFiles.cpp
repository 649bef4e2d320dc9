#include "Song/RecordingFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace corvane
{
namespace
{
// Far beyond any real folder; stops the search when every create fails with
// "exists" for another reason than a taken name.
constexpr int maxNumber = 100000;
} // namespace

juce::String RecordingFiles::wavFileName (int number)
{
    return number <= 1 ? juce::String ("zarn.wav") : "zarn(" + juce::String (number) + ").wav";
}

juce::File RecordingFiles::reserveWavFile (const juce::File& folder)
{
    if (! folder.createDirectory())
        return {};

    for (int number = 1; number <= maxNumber; ++number)
    {
        const auto file = folder.getChildFile (wavFileName (number));
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            ::close (fd);
            return file;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

juce::File RecordingFiles::eventsFileFor (const juce::File& wavFile) { return wavFile.withFileExtension ("events"); }

juce::String RecordingFiles::eventsText (const juce::Array<Event>& events)
{
    juce::String text;
    for (const auto& event : events)
    {
        text << juce::String (event.position) << "\r\n";
        // A CR LF pair stays as it is; only a lone LF gains its CR.
        text << event.text.replace ("\r\n", "\n").replace ("\n", "\r\n");
        text << "\r\n";
    }
    return text;
}
} // namespace corvane
