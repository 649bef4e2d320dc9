/*
 * Runs a hosted plug-in inside a private audio graph so that it fills a module slot. The
 * constructor builds and wires the graph once. The forwarded calls reach the plug-in through a raw
 * pointer that the graph owns. prepare re-prepares the graph only when the sample rate changes,
 * and graphRate records the rate it was last prepared at. process turns the frame's notes into one
 * MIDI buffer against the previous block's notes, then runs the graph on the buffer in place.
 */
#include "Engine/Processors/ExternalProcessor.h"

namespace corvane
{
namespace
{
using Graph = juce::AudioProcessorGraph;
using IO = Graph::AudioGraphIOProcessor;

constexpr double placeholderRate = 44100.0; // until the first prepare
} // namespace

ExternalProcessor::ExternalProcessor (std::unique_ptr<juce::AudioPluginInstance> pluginInstance)
    : VSTHostProcessor (hostedPluginEditor), graph (std::make_unique<Graph>())
{
    // Reserved up front so that clearing and refilling the buffer in process stays within this
    // capacity instead of allocating on the audio thread.
    blockMidi.ensureSize ((size_t) VorlanFrame::midiCapacityBytes);

    // The I/O nodes take the graph's channel counts when they are added: set
    // first, or every audio connection is refused.
    graph->setPlayConfigDetails (2, 2, placeholderRate, maximumBlockSize);
    // Taken before the move below, which leaves pluginInstance empty; from then on the graph owns
    // the instance.
    instance = pluginInstance.get();
    audioInputNode = graph->addNode (std::make_unique<IO> (IO::audioInputNode));
    audioOutputNode = graph->addNode (std::make_unique<IO> (IO::audioOutputNode));
    instanceNode = graph->addNode (std::move (pluginInstance));
    midiInputNode = graph->addNode (std::make_unique<IO> (IO::midiInputNode));

    // Connected once, here: the graph refuses a connection it already has, so
    // connecting again in every prepare would take the refusals for a mono
    // plug-in and add the mono wiring on top of the stereo one.
    const auto in = audioInputNode->nodeID, out = audioOutputNode->nodeID, plugin = instanceNode->nodeID;
    // Returns the graph's acceptance, which the mono fallbacks below test: a refused stereo
    // connection means the plug-in lacks that channel.
    const auto connect = [this] (Graph::NodeID from, int fromChannel, Graph::NodeID to, int toChannel) {
        return graph->addConnection ({ { from, fromChannel }, { to, toChannel } });
    };
    connect (in, 0, plugin, 0);
    if (! connect (in, 1, plugin, 1))
        connect (in, 1, plugin, 0); // a mono input takes both channels summed
    connect (plugin, 0, out, 0);
    if (! connect (plugin, 1, out, 1))
        connect (plugin, 0, out, 1); // a mono output feeds both channels
    connect (midiInputNode->nodeID, Graph::midiChannelIndex, plugin, Graph::midiChannelIndex);
}

// The graph and the base are released while the instance still exists; graph.reset comes last
// because it deletes the instance that instance points to.
ExternalProcessor::~ExternalProcessor()
{
    graph->releaseResources();
    graphRate = 0;
    VSTHostProcessor::release();
    graph.reset(); // deletes the instance and the I/O processors
}

juce::AudioProcessorParameter* ExternalProcessor::parameterAt (int index) const
{
    const auto& parameters = instance->getParameters();
    // isPositiveAndBelow also rejects negative indices, so every parameter call below falls back
    // to its empty result for -1 as for too large an index.
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getUnchecked (index) : nullptr;
}

//==============================================================================
juce::String ExternalProcessor::getName() { return instance->getName(); }

int ExternalProcessor::getNumPrograms() { return instance->getNumPrograms(); }

juce::String ExternalProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, instance->getNumPrograms()) ? instance->getProgramName (index) : juce::String();
}

juce::String ExternalProcessor::getCurrentProgramName()
{
    int index = instance->getCurrentProgram();
    // For example, after setCurrentProgram (3), an instance that reports 0 gives the name of
    // program 3; while no program has been set through the wrapper, the instance's own index is
    // used.
    if (index <= 0 && currentProgram >= 0)
        index = currentProgram;
    return getProgramName (index);
}

void ExternalProcessor::setCurrentProgram (int index)
{
    // Stored before forwarding, so getCurrentProgramName can fall back to it even when the
    // instance does not keep the program.
    currentProgram = index;
    instance->setCurrentProgram (index);
}

int ExternalProcessor::getNumParameters() { return instance->getParameters().size(); }

juce::String ExternalProcessor::getParameterName (int index)
{
    auto* parameter = parameterAt (index);
    // 1024 is the longest name requested from the parameter.
    return parameter != nullptr ? parameter->getName (1024) : juce::String();
}

float ExternalProcessor::getParameter (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void ExternalProcessor::setParameter (int index, float value)
{
    if (auto* parameter = parameterAt (index))
        parameter->setValueNotifyingHost (value);
}

juce::String ExternalProcessor::getParameterText (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

juce::String ExternalProcessor::getParameterLabel (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getLabel() : juce::String();
}

void ExternalProcessor::getStateInformation (juce::MemoryBlock& out) { instance->getStateInformation (out); }

void ExternalProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    instance->setStateInformation (data, sizeInBytes);
}

bool ExternalProcessor::hasEditor() { return instance->hasEditor(); }

std::unique_ptr<juce::Component> ExternalProcessor::createEditor()
{
    // The instance's editor pointer is wrapped, so the caller's unique_ptr holds it from here on.
    return std::unique_ptr<juce::Component> (instance->createEditorIfNeeded());
}

void ExternalProcessor::fillInPluginDescription (juce::PluginDescription& description)
{
    instance->fillInPluginDescription (description);
}

//==============================================================================
void ExternalProcessor::prepare (int sampleRate, int blockSize)
{
    // The base is told on every call; only the graph is spared when the rate is unchanged. A new
    // block size alone never re-prepares it, because it is always prepared for maximumBlockSize.
    VSTHostProcessor::prepare (sampleRate, blockSize);
    if (graphRate == sampleRate)
        return;
    // Always for the largest block: a VST3 plug-in must never receive a block
    // larger than it was set up for.
    graph->prepareToPlay (sampleRate, maximumBlockSize);
    // Recorded only after a successful call, so a second prepare at 48000 Hz returns early above.
    graphRate = sampleRate;
}

void ExternalProcessor::release()
{
    graph->releaseResources();
    // Resetting to 0 makes the next prepare re-prepare the graph even at the previous rate.
    graphRate = 0;
    VSTHostProcessor::release();
}

void ExternalProcessor::releaseResources()
{
    // Skipped when graphRate is 0, that is, before the first prepare or after a release.
    if (graphRate != 0)
        graph->releaseResources();
    release();
}

void ExternalProcessor::process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame)
{
    blockMidi.clear();
    // writeMidi must see the previous block's notes before listNotes replaces them. Notes that are
    // missing from this frame become note-offs, and swapping the two calls would lose them.
    frame.writeMidi (previousNotes, blockMidi);
    frame.listNotes (previousNotes);
    graph->processBlock (buffer, blockMidi);
}

VSTHostProcessor::Ptr createExternalProcessor (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    // A null instance gives a null module rather than a wrapper with nothing to forward to.
    if (instance == nullptr)
        return nullptr;
    return new ExternalProcessor (std::move (instance));
}
} // namespace corvane
