#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** On-screen keyboards with four lit keys and one key under the pointer;
    orientation as the keyboard takes it (0 horizontal, 1 and 2 vertical). */
std::unique_ptr<juce::Component> makeKeyboardScreen (UIResources& resources, int orientation);

enum class ToolColumn
{
    /** The keyboard tool's column lit by a fixed chord. */
    keyboard,
    /** The poly tuner with one string sounding, slightly sharp. */
    tunerOneString,
    /** The poly tuner with four strings, two of them out of tune. */
    tunerSeveralStrings,
    /** The chord wheel in C major with a C major chord sounding. */
    chordWheelMajor,
    /** The chord wheel in E minor (G's position), an A minor chord sounding. */
    chordWheelMinor,
    /** The waveform after a few plucked notes. */
    waveform,
    /** The oscilloscope on a fixed window of a bass tone. */
    oscilloscope,
    /** The MIDI monitor after thirty messages. */
    midiMonitor,
    /** The deep tone editor with the measured response of a resonant low-pass. */
    deepTone
};

/** The module strip with the tool slot's column open, fed fixed engine frames. */
std::unique_ptr<juce::Component> makeToolColumnScreen (UIResources& resources, ToolColumn column);
} // namespace corvane::screenshots
