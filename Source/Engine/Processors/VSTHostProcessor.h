#pragma once

#include "Engine/Processors/EditorKind.h"
#include "Engine/Processors/Processor2.h"

#include <atomic>
#include <memory>

namespace juce
{
class Component;
class PluginDescription;
}

namespace corvane
{
class VorlanFrame;

/** The interface of every module that can sit in a module slot: built-in MIDI
    processors, instruments, effects, analysis tools and hosted plug-ins.

    A module is reference counted; the slot that holds it, and whoever else keeps
    a Ptr, keep it alive, and the last release deletes it (on the message thread:
    the audio thread never holds the last reference, see PluginManager).

    Processing goes through processBlock, which adapts the caller's buffers to the
    module's channel counts and prepares the module lazily on its first block,
    then calls the module's own process. The block size given to that first
    prepare is the first block's, not a maximum: a module sizes its per-block
    buffers for maximumBlockSize samples, whatever prepare received.

    Threads: processBlock, process, prepare and release run on the audio thread;
    names, programs, parameters, state, editors and the description on the
    message thread, possibly while the module processes.
*/
class VSTHostProcessor : public Processor2
{
public:
    /** The largest block the player hands to a module, in samples. */
    static constexpr int maximumBlockSize = 2048;
    /** Manufacturer of every built-in module. */
    static constexpr const char* manufacturerName = "Vennor";

    explicit VSTHostProcessor (int editorKind = noEditor);
    ~VSTHostProcessor() override;

    int getEditorKind() const noexcept { return editorKind; }

    /** Pitch-bend range in semitones that the module should answer to; 12 until
        the slot or the player stores theirs. Any thread. */
    int getPitchBendRange() const noexcept { return pitchBendRange.load (std::memory_order_relaxed); }
    void setPitchBendRange (int semitones) noexcept { pitchBendRange.store (semitones, std::memory_order_relaxed); }

    /** Whether the next processBlock runs without preparing first. Audio thread. */
    bool isPrepared() const noexcept { return prepared; }

    //==========================================================================
    // Audio thread

    /** Runs the module on one block: copies in to out (or into a scratch buffer
        when out has fewer channels than the module needs), calls process and
        spreads the module's channels over out. Refuses (false, nothing touched)
        when in and out differ in sample count. Sample rate in Hz. */
    virtual bool processBlock (const juce::AudioBuffer<float>& in,
                               juce::AudioBuffer<float>& out,
                               int sampleRate,
                               VorlanFrame& frame);

    /** The module's own processing of one block, in place. */
    virtual void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) = 0;

    /** Called by processBlock before the first block after construction or after
        release. Sample rate in Hz; block size of that first block in samples. */
    virtual void prepare (int sampleRate, int blockSize);
    virtual void release();

    /** Calls release, so that the next block prepares again. */
    void releaseResources() override;

    virtual int getNumInputChannels() = 0;
    virtual int getNumOutputChannels() = 0;

    //==========================================================================
    // Message thread

    /** Fills count samples that the module shows (the oscilloscope); false when
        it has none. */
    virtual bool getDisplaySamples (float* out, int count);

    virtual bool hasEditor();
    /** A new editor component, owned by the caller, or null. */
    virtual std::unique_ptr<juce::Component> createEditor();
    /** Scripted effects write their editor's layout or drawing commands into the
        buffer; false when the module has none. */
    virtual bool createScriptedEditor (int sizeInBytes, juce::uint8* buffer);
    virtual bool paintScriptedEditor (int sizeInBytes, juce::uint8* buffer);
    /** Height of the module's editor in half-row units for a given width. */
    virtual int getEditorHeightUnits (int width);

    virtual void fillInPluginDescription (juce::PluginDescription& description) = 0;

    using Ptr = juce::ReferenceCountedObjectPtr<VSTHostProcessor>;

protected:
    /** The fields shared by every built-in module's description: manufacturer,
        version "1.0", identifier = name, the built-in file time. */
    static void fillInBuiltInDescription (juce::PluginDescription& description,
                                          const juce::String& name,
                                          const juce::String& descriptiveName,
                                          const juce::String& format,
                                          const juce::String& category,
                                          int uniqueId,
                                          bool isInstrument,
                                          int numInputs,
                                          int numOutputs);

private:
    void processInScratch (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out,
                           int ins, int outs, int needed, VorlanFrame& frame);

    const int editorKind;
    bool prepared = false;
    std::atomic<int> pitchBendRange { 12 };
    juce::AudioBuffer<float> scratch;
};
} // namespace corvane
