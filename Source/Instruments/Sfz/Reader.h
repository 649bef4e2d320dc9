#pragma once

#include "Instruments/Sfz/Region.h"
#include "Instruments/Sfz/StringSlice.h"

#include <juce_core/juce_core.h>

namespace corvane::sfzero
{
class Sound;

/** Parses the subset of the SFZ format that the sampler plays into a sound's
    regions, in one pass over the bytes. Nothing stops it but an unterminated
    tag: every other problem becomes an error or warning of the sound, with its
    line number, and parsing goes on. Runs on the loading thread.
*/
class Reader
{
public:
    explicit Reader (Sound& soundToFill);

    /** Loads the whole file and parses it; one error when it cannot be read. */
    void readFile (const juce::File& file);
    /** Parses length bytes of text (no terminator needed). */
    void parseText (const char* text, size_t length);

private:
    void error (const juce::String& text);
    void setOpcode (Region& target, const StringSlice& name, const StringSlice& value);

    Sound& sound;
    int line = 1;
};
} // namespace corvane::sfzero
