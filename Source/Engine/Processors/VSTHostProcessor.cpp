/*
 * Shared machinery for slot modules. processBlock fits the caller's buffers to the module's
 * channel counts around the pure virtual process, and prepares on the audio thread only as a
 * counted fallback. prepareForRate is the off-thread path: it prepares, presizes the scratch
 * buffer and then publishes the rate through preparedRate, which release resets. The other
 * virtuals default to nothing: no editor and no display samples.
 */
#include "Engine/Processors/VSTHostProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace corvane
{
namespace
{
// One count for every module in the process; relaxed order is enough because it is only read as a
// tally.
std::atomic<int> fallbackPrepares { 0 };
} // namespace

VSTHostProcessor::VSTHostProcessor (int kind) : editorKind (kind) {}

VSTHostProcessor::~VSTHostProcessor() = default;

bool VSTHostProcessor::processBlock (const juce::AudioBuffer<float>& in,
                                     juce::AudioBuffer<float>& out,
                                     int sampleRate,
                                     VorlanFrame& frame)
{
    const int n = in.getNumSamples();
    if (n != out.getNumSamples())
        return false;

    // notPrepared is -1, so a module that was never prepared, or was released, fails this test on
    // its first block and is prepared with this block's size.
    if (getPreparedRate() != sampleRate)
    {
        // The fallback: the scratch is left to grow on demand, as before.
        fallbackPrepares.fetch_add (1, std::memory_order_relaxed);
        prepare (sampleRate, n);
        // Published after prepare, so a thread that acquires the rate also sees what prepare set
        // up.
        preparedRate.store (sampleRate, std::memory_order_release);
    }

    const int ins = getNumInputChannels();
    const int outs = getNumOutputChannels();
    const int needed = std::max (ins, outs);
    if (out.getNumChannels() < needed)
    {
        // Example: a stereo synth (0 in, 2 out) handed a mono out buffer runs in a two-channel
        // scratch instead.
        processInScratch (in, out, ins, outs, needed, frame);
        return true;
    }

    const int inChannels = in.getNumChannels();
    // Each out channel takes input channel min(i, inChannels - 1), so a mono input fills both
    // sides of a stereo out. With no input every channel is cleared; when in and out are one
    // buffer nothing is copied.
    for (int i = 0; i < out.getNumChannels(); ++i)
    {
        if (inChannels == 0)
            out.clear (i, 0, n);
        else if (&in != &out)
            out.copyFrom (i, 0, in, std::min (i, inChannels - 1), 0, n);
    }

    process (out, frame);

    // A mono module fills every output channel.
    if (outs > 0)
        for (int i = outs; i < out.getNumChannels(); ++i)
            out.copyFrom (i, 0, out, 0, 0, n);

    return true;
}

void VSTHostProcessor::processInScratch (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out,
                                         int ins, int outs, int needed, VorlanFrame& frame)
{
    const int n = in.getNumSamples();
    // The scratch keeps room for the largest block, so a smaller or varying
    // block size never reallocates on the audio thread.
    if (scratch.getNumChannels() != needed || scratch.getNumSamples() != n)
    {
        // The first call reserves at least maximumBlockSize samples. Because avoidReallocating is
        // true, the second call only trims the visible size to n and keeps that allocation.
        scratch.setSize (needed, std::max (n, maximumBlockSize), false, false, true);
        scratch.setSize (needed, n, false, false, true);
    }
    // Channels the input does not fill (every channel for a synth) must start silent, not hold the
    // last block.
    scratch.clear();

    const int inChannels = in.getNumChannels();
    if (inChannels > 0)
        for (int i = 0; i < std::min (ins, scratch.getNumChannels()); ++i)
            scratch.copyFrom (i, 0, in, std::min (i, inChannels - 1), 0, n);

    process (scratch, frame);

    for (int i = 0; i < out.getNumChannels(); ++i)
    {
        // Output channels past the module's own count repeat scratch channel 0; with outs 2 and a
        // mono out, only the left channel survives.
        const int source = (i < outs && i < scratch.getNumChannels()) ? i : 0;
        out.copyFrom (i, 0, scratch, source, 0, n);
    }
}

bool VSTHostProcessor::prepareForRate (int sampleRate, int blockSize)
{
    if (getPreparedRate() == sampleRate)
        return false;
    prepare (sampleRate, blockSize);
    // The scratch takes the largest block now, so that no block allocates it.
    const int needed = std::max (getNumInputChannels(), getNumOutputChannels());
    // Sizing now lets processInScratch's setSize find the allocation already large enough. Modules
    // with no channels skip the scratch entirely.
    if (needed > 0 && (scratch.getNumChannels() != needed || scratch.getNumSamples() < maximumBlockSize))
        scratch.setSize (needed, maximumBlockSize, false, false, true);
    preparedRate.store (sampleRate, std::memory_order_release);
    return true;
}

int VSTHostProcessor::getFallbackPrepareCount() noexcept { return fallbackPrepares.load (std::memory_order_relaxed); }

void VSTHostProcessor::prepare (int, int) {}

// Resetting to notPrepared makes the next prepareForRate at the same rate prepare again.
void VSTHostProcessor::release() { preparedRate.store (notPrepared, std::memory_order_release); }

void VSTHostProcessor::releaseResources() { release(); }

bool VSTHostProcessor::getDisplaySamples (float*, int) { return false; }

bool VSTHostProcessor::hasEditor() { return false; }

std::unique_ptr<juce::Component> VSTHostProcessor::createEditor() { return nullptr; }

bool VSTHostProcessor::createScriptedEditor (int, ScriptedEditorStream&) { return false; }

bool VSTHostProcessor::paintScriptedEditor (int, ScriptedEditorStream&) { return false; }

int VSTHostProcessor::getEditorHeightUnits (int) { return 8; }

void VSTHostProcessor::fillInBuiltInDescription (juce::PluginDescription& d,
                                                 const juce::String& name,
                                                 const juce::String& descriptiveName,
                                                 const juce::String& format,
                                                 const juce::String& category,
                                                 int uniqueId,
                                                 bool isInstrument,
                                                 int numInputs,
                                                 int numOutputs)
{
    d.name = name;
    d.descriptiveName = descriptiveName;
    d.pluginFormatName = format;
    d.category = category;
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = name;
    d.lastFileModTime = juce::Time (2015, 1, 1, 1, 1, 0, 0, true); // 1 February 2015, 01:01:00 local
    d.uniqueId = uniqueId;
    d.deprecatedUid = uniqueId;
    d.isInstrument = isInstrument;
    d.numInputChannels = numInputs;
    d.numOutputChannels = numOutputs;
    d.hasSharedContainer = false;
}
} // namespace corvane
