#pragma once

#include "Song/Song.h"

#include <juce_core/juce_core.h>

namespace corvane
{
/** A song file format. */
class ScoreFormat
{
public:
    virtual ~ScoreFormat() = default;

    /** A new song read from the stream, or null when the file is not a song
        of this format. name and flag are hints a format may ignore;
        headerOnly stops before the events where the format allows. */
    virtual Song::Ptr read (juce::InputStream& input, const juce::String& name, bool flag, bool headerOnly) = 0;
};
} // namespace corvane
