#pragma once

#include "Engine/Processors/MidiProcessor.h"

namespace corvane
{
/** "Frequency Response": the tool-slot module behind the frequency-response
    display; the player measures the response. It keeps no data of its own; its
    editor kind opens the view.

    Threads: as MidiProcessor.
*/
class FrequencyResponseProcessor : public MidiProcessor
{
public:
    FrequencyResponseProcessor() : MidiProcessor (toneEditor) {}

    juce::String getName() override { return "Frequency Response"; }
};
} // namespace corvane
