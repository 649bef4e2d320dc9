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
class ScriptedEditorStream;

/** The interface of every module that can sit in a module slot: built-in MIDI
    processors, instruments, effects, analysis tools and hosted plug-ins.

    A module is reference counted; the slot that holds it, and whoever else keeps
    a Ptr, keep it alive, and the last release deletes it (on the message thread:
    the audio thread never holds the last reference, see PluginManager).

    A module is prepared before it reaches the audio thread: the slot that
    receives it, and the player when a device starts, call prepareForRate with
    the device's sample rate and block size. The block size is the device's,
    not a maximum: a module sizes its per-block buffers for maximumBlockSize
    samples, whatever prepare received. processBlock adapts the caller's buffers
    to the module's channel counts and calls the module's own process; only a
    module that reaches a block unprepared, or prepared at another rate, is
    prepared there, on the audio thread, as a fallback that is counted
    (getFallbackPrepareCount) so that it never goes unnoticed.

    Threads: prepare and release run off the audio thread (the thread that
    installs the module or starts or stops the device), except for the counted
    fallback; process never allocates. processBlock and process run on the
    audio thread; names, programs, parameters, state, editors and the
    description on the message thread, possibly while the module processes.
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

    /** Whether the module is prepared (at some rate). Any thread. */
    bool isPrepared() const noexcept { return getPreparedRate() != notPrepared; }
    /** The sample rate in Hz the module was last prepared at, or notPrepared. Any thread. */
    int getPreparedRate() const noexcept { return preparedRate.load (std::memory_order_acquire); }
    static constexpr int notPrepared = -1;

    /** Prepares the module for blocks at sampleRate (Hz), blockSize being the
        device's block size in samples, unless it is already prepared at that
        rate: a module that is already running may be installed again and must
        not be prepared under its running blocks. Returns whether it prepared.
        Never on the audio thread; callers keep two threads from preparing one
        module at once (PluginManager's lock). */
    bool prepareForRate (int sampleRate, int blockSize);

    /** How many times, in this process, a block found its module unprepared or
        prepared at another rate and prepared it on the audio thread. Any thread. */
    static int getFallbackPrepareCount() noexcept;

    //==========================================================================
    // Audio thread

    /** Runs the module on one block: copies in to out (or into a scratch buffer
        when out has fewer channels than the module needs), calls process and
        spreads the module's channels over out. Refuses (false, nothing touched)
        when in and out differ in sample count. Sample rate in Hz; a module not
        prepared at that rate is prepared first (the counted fallback). */
    virtual bool processBlock (const juce::AudioBuffer<float>& in,
                               juce::AudioBuffer<float>& out,
                               int sampleRate,
                               VorlanFrame& frame);

    /** The module's own processing of one block, in place. */
    virtual void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) = 0;

    /** Reserves what the module's blocks need. Called through prepareForRate
        (off the audio thread) or, as the fallback, by processBlock. Sample rate
        in Hz; block size in samples (the device's, or the fallback's block). */
    virtual void prepare (int sampleRate, int blockSize);
    /** Frees what prepare reserved; the module is prepared again before its
        next block. Overrides call the base. Off the audio thread. */
    virtual void release();

    /** Calls release. */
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
    /** Scripted effects append the layout (or the painting) of one editor panel
        to the stream; false when the module has none. */
    virtual bool createScriptedEditor (int panel, ScriptedEditorStream& stream);
    virtual bool paintScriptedEditor (int panel, ScriptedEditorStream& stream);
    /** Width of the module's editor in half rows for a given column height in pixels. */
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
    std::atomic<int> preparedRate { notPrepared };
    std::atomic<int> pitchBendRange { 12 };
    juce::AudioBuffer<float> scratch;
};
} // namespace corvane
