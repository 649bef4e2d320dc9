#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/VSTHostProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane
{
/** A hosted plug-in (a VST3 instance of the framework's plug-in hosting) in a
    module slot, like a built-in module.

    Names, programs, parameters, state, editor and description are the
    instance's. The instance runs in a private processing graph with a stereo
    audio input, a stereo audio output and a MIDI input, wired once at
    construction: a mono plug-in takes both input channels summed and feeds
    both outputs. Each block turns the frame's notes into MIDI for the plug-in
    (note-ons with a centred pitch wheel, bends, pressure, note-offs, the
    frame's own messages, all at sample 0).

    The framework's graph changes its topology on the message thread only:
    prepared there (a slot receiving the module, a device started by the
    program) it plays from its first block; prepared from another thread it
    is silent until the message loop has run once.

    Threads: construction, the forwarded calls and destruction on the message
    thread; prepare and release where VSTHostProcessor says (the slot, device
    start and stop); process on the audio thread, allocating nothing of its own.
    The forwarded calls rely on the instance's own thread safety.
*/
class ExternalProcessor : public VSTHostProcessor
{
public:
    /** Takes the instance; it lives exactly as long as the wrapper. */
    explicit ExternalProcessor (std::unique_ptr<juce::AudioPluginInstance> instance);
    ~ExternalProcessor() override;

    juce::AudioPluginInstance& getInstance() noexcept { return *instance; }

    juce::String getName() override;
    int getNumPrograms() override;
    /** Empty outside 0 .. getNumPrograms() - 1. */
    juce::String getProgramName (int index) override;
    /** The instance's current program; when it reports 0 or less after a
        program was set through this wrapper, that program (hosts read the
        program back from plug-ins that do not all keep it). */
    juce::String getCurrentProgramName() override;
    void setCurrentProgram (int index) override;

    /** Parameter operations: the instance's; an index outside its parameters
        is ignored, reads 0 and gives empty texts. */
    int getNumParameters() override;
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    /** A host-side change: the instance's listeners are told. */
    void setParameter (int index, float value) override;
    juce::String getParameterText (int index) override;
    juce::String getParameterLabel (int index) override;

    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool hasEditor() override;
    std::unique_ptr<juce::Component> createEditor() override;
    void fillInPluginDescription (juce::PluginDescription& description) override;

    int getNumInputChannels() override { return 2; }
    int getNumOutputChannels() override { return 2; }

    /** Prepares the graph at the sample rate (Hz) for blocks of up to
        maximumBlockSize samples, unless it is prepared at that rate already. */
    void prepare (int sampleRate, int blockSize) override;
    void release() override;
    /** Releases the graph when it is prepared, then release() (which tells the
        graph once more). */
    void releaseResources() override;
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

private:
    juce::AudioProcessorParameter* parameterAt (int index) const;

    VorlanFrame::NoteKeyList previousNotes;
    int currentProgram = -1;
    std::unique_ptr<juce::AudioProcessorGraph> graph;
    juce::AudioProcessorGraph::Node::Ptr audioInputNode, audioOutputNode, instanceNode, midiInputNode;
    juce::AudioPluginInstance* instance = nullptr; // owned by the graph
    juce::MidiBuffer blockMidi;
    int graphRate = 0; // the rate the graph was last prepared at; 0 = released

    JUCE_DECLARE_NON_COPYABLE (ExternalProcessor)
};

/** A wrapper holding the instance, or null for a null instance. Message thread. */
VSTHostProcessor::Ptr createExternalProcessor (std::unique_ptr<juce::AudioPluginInstance> instance);
} // namespace corvane
