#pragma once

#include "Engine/Processors/MidiProcessor.h"

namespace corvane
{
/** "Keyboard": the tool-slot module behind the on-screen keyboard, which shows
    the frame's notes through the engine. It keeps no data of its own; its
    editor kind opens the view.

    Threads: as MidiProcessor.
*/
class PianoKeysProcessor : public MidiProcessor
{
public:
    PianoKeysProcessor() : MidiProcessor (keyboardView) {}

    juce::String getName() override { return "Keyboard"; }
};
} // namespace corvane
