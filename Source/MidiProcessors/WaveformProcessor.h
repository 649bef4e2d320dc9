#pragma once

#include "Engine/Processors/MidiProcessor.h"

namespace corvane
{
/** "Waveform": the tool-slot module behind the waveform display, which reads
    the engine's audio. It keeps no data of its own; its editor kind opens the
    view.

    Threads: as MidiProcessor.
*/
class WaveformProcessor : public MidiProcessor
{
public:
    WaveformProcessor() : MidiProcessor (waveformView) {}

    juce::String getName() override { return "Waveform"; }
};
} // namespace corvane
