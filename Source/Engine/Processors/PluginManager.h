#pragma once

#include "Engine/Realtime/RealtimeHandover.h"
#include "Engine/Processors/VSTHostProcessor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane
{
class VorlanFrame;

/** One module slot of the player: holds the slot's module, runs it on each
    audio block, and owns the module's editor window.

    Replacing or clearing a module does not click: the module that left keeps
    playing for exactly one more block, faded linearly from 1 to 0 and added to
    the output, in the block right after the change. It stays referenced by the
    slot until the next change or the slot's destruction.

    The slot's state (current module, previous module and which fade-out is
    pending) is handed to the audio thread through a RealtimeHandover as one unit,
    so a block never sees a half-swapped slot, never drops the last reference to
    a module and never runs a module's destructor: modules always die on the
    message thread (in setProcessor, clear, releaseRetired or the destructor).

    Modules reach the audio thread prepared: setProcessor prepares the new
    module at the rate and block size of the running (or last) device before
    it publishes it, and prepareModules, called when a device starts, prepares
    the installed module and the one waiting for its fade-out at the new rate.
    Both take a lock that the audio thread never takes, so one module is never
    prepared on two threads at once. Before the first device start the slot
    knows no rate and a module set into it waits for prepareModules.

    Threads: process on the audio thread; prepareModules and releaseModule on
    the thread that starts and stops the device, while no block runs;
    everything else on the message thread.
*/
class PluginManager
{
public:
    class VSTPluginWindow;

    /** Builds an embedded view of this slot's editor; the embedding interface
        owns what it builds. */
    using EditorFactory = std::function<void (PluginManager&)>;

    /** Where an editor window opens until the user moves one. */
    static constexpr int defaultWindowX = 100;
    static constexpr int defaultWindowY = 100;

    PluginManager();
    virtual ~PluginManager();

    PluginManager (const PluginManager&) = delete;
    PluginManager& operator= (const PluginManager&) = delete;

    //==========================================================================
    // Message thread

    /** Installs processor (clearing the slot first when it holds another
        module) and stores bendRange (semitones) in the module; the module is
        prepared first when the slot knows a device rate (prepareModules) and
        the module is not prepared at it. Installing the module that is already
        installed changes nothing else. A null processor just clears. Returns
        the installed module. */
    virtual VSTHostProcessor::Ptr setProcessor (VSTHostProcessor::Ptr processor, int bendRange);

    /** Closes the editor window; the installed module, if any, fades out in the
        next block and the slot is empty. A module still waiting for its fade-out
        from an earlier change is released at once. */
    virtual void clear();

    virtual bool hasProcessor() const;
    virtual VSTHostProcessor::Ptr getProcessor() const;

    /** Brings an open editor window to the front; else, with a factory, lets it
        build the editor for this slot; else opens the module's own editor in a
        VSTPluginWindow. Nothing for an empty slot or a module without editor. */
    virtual void showEditor (const EditorFactory& factory);
    /** Closes the window when one is open, else showEditor without factory. */
    virtual void toggleEditor();

    /** Deletes the editor window, keeping its position. It dispatches no
        messages: it is called from inside message callbacks (a click, the quit
        path), where a nested message loop breaks the framework's Linux event
        loop, whose dispatch is not re-entrant. Messages still pending for the
        window run later in the ordinary loop, before a quit posted after them. */
    void closeEditor();
    void showEditorIfLoaded();

    VSTPluginWindow* getEditorWindow() const noexcept { return editorWindow.get(); }
    /** Where the editor window opens next (screen pixels). */
    int getWindowX() const noexcept { return windowX; }
    int getWindowY() const noexcept { return windowY; }

    /** The installed module's display name, or empty. */
    juce::String getProcessorDisplayName() const;
    /** The installed module's current program name, or empty. */
    juce::String getCurrentProgramName() const;

    /** Deletes what the audio thread gave up since the last change; call it
        periodically (the engine's dispatch). */
    void releaseRetired();

    //==========================================================================
    // Device start and stop (no block runs)

    /** Remembers the device's sample rate (Hz) and block size (samples) for the
        modules set from now on, and prepares the installed module and one still
        waiting for its fade-out at that rate. */
    void prepareModules (int sampleRate, int blockSize);
    /** releaseResources of the installed module, when there is one. */
    void releaseModule();

    //==========================================================================
    // Audio thread

    /** Runs the slot on one block: the current module from in into out, plus
        the fade-out of the module that just left. Returns whether out was
        written; when the slot is empty and nothing fades, out is untouched. */
    bool process (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int sampleRate, VorlanFrame& frame);

private:
    struct SlotState
    {
        VSTHostProcessor::Ptr current;
        VSTHostProcessor::Ptr previous;
        std::uint64_t fadeId = 0;  ///< identifies previous's fade-out; 0 = none
    };

    RealtimeHandover<SlotState> state;
    std::uint64_t nextFadeId = 1;  // message thread
    std::atomic<std::uint64_t> fadedId { 0 };  // written by the audio thread: the last fade-out played

    // Serialises the two preparing paths; the audio thread never takes it.
    std::mutex preparationLock;
    int deviceSampleRate = 0;  // 0 until the first prepareModules
    int deviceBlockSize = 0;

    std::unique_ptr<VSTPluginWindow> editorWindow;
    int windowX = defaultWindowX;
    int windowY = defaultWindowY;

    juce::AudioBuffer<float> sideBuffer;  // the fading module's block
};
} // namespace corvane
