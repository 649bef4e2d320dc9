#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Names and texts of the files a recording leaves in the user's
    "Recordings" folder: the WAV file under the first free name ("zarn.wav",
    "zarn(2).wav", ...) and the events file beside it.

    reserveWavFile claims its name with an exclusive create, so two
    recordings, in this program or another instance, never share a file.
    Message thread (or any thread that owns the folder's recordings).
*/
class RecordingFiles
{
public:
    /** A message noted during a recording, at the recorder's position (in
        recorded samples) when it was logged. */
    struct Event
    {
        juce::int64 position = 0;
        juce::String text;
    };

    /** The WAV name for number n: "zarn.wav" for 1, "zarn(n).wav" above. */
    static juce::String wavFileName (int number);

    /** Creates the first free WAV name in `folder` (created when missing) as
        an empty file and returns it; a File() when none could be made. Only
        WAV names count: an events file without its WAV is not in the way. */
    static juce::File reserveWavFile (const juce::File& folder);

    /** The events file that belongs to a WAV file. */
    static juce::File eventsFileFor (const juce::File& wavFile);

    /** The events file's content: for each event its position as decimal
        digits, then its text, each ending with CR LF; a lone LF inside the
        text becomes CR LF. */
    static juce::String eventsText (const juce::Array<Event>& events);
};
} // namespace corvane
