#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace corvane::test
{
/** A MIDI buffer as short readable lines ("on 1 40 100", "off 1 40", "bend 1 8192",
    "touch 1 40 64", "cc 1 7 100", "other ..."), each prefixed with "@pos " when
    not at sample position 0, so that a failing comparison shows the first
    differing, missing or extra event. */
inline std::vector<std::string> midiText (const juce::MidiBuffer& buffer)
{
    std::vector<std::string> lines;
    for (const auto event : buffer)
    {
        const auto m = event.getMessage();
        const auto channel = std::to_string (m.getChannel());
        std::string line;

        if (m.isNoteOn())
            line = "on " + channel + " " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getVelocity());
        else if (m.isNoteOff (true))
            line = "off " + channel + " " + std::to_string (m.getNoteNumber());
        else if (m.isPitchWheel())
            line = "bend " + channel + " " + std::to_string (m.getPitchWheelValue());
        else if (m.isAftertouch())
            line = "touch " + channel + " " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getAfterTouchValue());
        else if (m.isController())
            line = "cc " + channel + " " + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue());
        else
            line = "other " + m.getDescription().toStdString();

        if (event.samplePosition != 0)
            line = "@" + std::to_string (event.samplePosition) + " " + line;

        lines.push_back (line);
    }
    return lines;
}

using Lines = std::vector<std::string>;
} // namespace corvane::test
