#pragma once

#include "Engine/Music/Track.h"
#include "Song/UndoStack.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <vector>

namespace corvane
{
/** A piece of tablature: its tracks, a few texts carried for the file, and
    the commands that changed it.

    Filled by the tab file reader or the recorder on one thread and then only
    read; nothing here locks. Reference counts are atomic.
*/
class Song : public UndoStack, public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Song>;

    static constexpr int numTexts = 7;

    Song();
    ~Song() override;

    /** The largest position of any track's last event, cached once it is
        positive; 0 for a song without events. */
    int getLength();

    std::array<juce::String, numTexts> texts; // the file fills 2, 3 and 4
    int headerValue = 0;                      // kept and written back, not interpreted
    std::vector<Track::Ptr> tracks;
    int cachedLength = 0;                     // 0 = not yet computed

    /** Bar number -> the position it was pinned to. */
    std::map<int, int> pins;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Song)
};
} // namespace corvane
