#pragma once

#include "Engine/Processors/VSTHostProcessor.h"

namespace corvane
{
/** Base of the built-in instruments: no audio input, stereo output; they play
    the notes of the frame they receive. Threads as VSTHostProcessor.
*/
class Synth : public VSTHostProcessor
{
public:
    /** What the player feeds into the instrument's input. */
    enum AudioInputMode : int
    {
        noAudioInput = 0,
        rawInput = 1,  ///< the device input after the input gain
        ampPath = 2    ///< the guitar path's signal; the mix with the amp path is skipped then
    };

    Synth (const juce::String& name, const juce::String& descriptiveName, int editorKind);

    juce::String getName() override { return name; }
    juce::String getDescriptiveName() override { return descriptiveName; }
    int getNumInputChannels() override { return 0; }
    int getNumOutputChannels() override { return 2; }

    /** One of AudioInputMode; the player treats any other value as noAudioInput.
        Audio thread. */
    virtual int getAudioInputMode();

    /** Format "Built-in", category "Synths", unique id 0, an instrument; file
        time 1 February 2016 (a year after the other built-in modules). */
    void fillInPluginDescription (juce::PluginDescription& description) override;

protected:
    const juce::String name;
    const juce::String descriptiveName;
};
} // namespace corvane
