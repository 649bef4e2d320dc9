#pragma once

#include "Engine/Processors/PluginManager.h"
#include "Engine/Realtime/RealtimeHandover.h"

namespace corvane
{
class MidiProcessor;
class Synth;

/** A module slot of the player lane that also hands its module to the audio
    thread, so that the chain can ask what kind of module sits in a slot (any
    module, a MIDI machine, an instrument) and read a MIDI machine's output
    frame without touching the slot's writer side.

    The view is published whenever the module changes (setProcessor, clear);
    like the slot's own state it is released on the message thread
    (releaseRetired), never by the audio thread.

    Threads: as PluginManager; readView on the audio thread.
*/
class PlayerSlot : public PluginManager
{
public:
    struct View
    {
        VSTHostProcessor::Ptr processor;
        MidiProcessor* midiProcessor = nullptr; // processor as a MIDI machine, or null
        Synth* synth = nullptr;                 // processor as an instrument, or null
    };

    VSTHostProcessor::Ptr setProcessor (VSTHostProcessor::Ptr processor, int bendRange) override;
    void clear() override;

    /** Deletes what the audio thread gave up, of the slot and of the view. */
    void releaseRetired();

    /** Audio thread: the module as last published, held for the scope. */
    RealtimeHandover<View>::ReadAccess readView() noexcept { return view.read(); }

private:
    RealtimeHandover<View> view;
};
} // namespace corvane
