#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <sstream>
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
        std::ostringstream line;

        if (event.samplePosition != 0)
            line << "@" << event.samplePosition << " ";

        if (m.isNoteOn())
            line << "on " << m.getChannel() << " " << m.getNoteNumber() << " " << (int) m.getVelocity();
        else if (m.isNoteOff (true))
            line << "off " << m.getChannel() << " " << m.getNoteNumber();
        else if (m.isPitchWheel())
            line << "bend " << m.getChannel() << " " << m.getPitchWheelValue();
        else if (m.isAftertouch())
            line << "touch " << m.getChannel() << " " << m.getNoteNumber() << " " << m.getAfterTouchValue();
        else if (m.isController())
            line << "cc " << m.getChannel() << " " << m.getControllerNumber() << " " << m.getControllerValue();
        else
            line << "other " << m.getDescription().toStdString();

        lines.push_back (line.str());
    }
    return lines;
}

using Lines = std::vector<std::string>;
} // namespace corvane::test
