#pragma once

#include "MidiProcessors/BuiltInMidiProcessor.h"

#include <atomic>

namespace corvane
{
/** "Sustain": interprets a controller as a sustain pedal.

    Types: 0 none (the controller passes on like any other message); 1 piano
    sustain (notes released while the pedal is down sound on until it goes
    up); 2 hold (while the pedal is down the sounding notes are held and new
    notes are ignored); 3 forward (the pedal leaves as controller 64 on its own
    channel). The pedal is down above 63.

    Released notes wait in a fixed list of (channel, pitch) pairs: a pair is
    listed only while the output holds its note and only once, so the list
    never outgrows the output's notes.

    Parameters: "Sustain Type" (0..3, read as type / 100), "Sustain CC"
    (0..127, read as number / 128). Changing them ends no notes.

    Threads: process and the callbacks on the audio thread; parameters, state
    and the editor's accessors on the message thread; the pedal state is
    written by the audio thread and read by the editor's pedal display.
*/
class SustainMidiProcessor : public BuiltInMidiProcessor
{
public:
    enum Parameter
    {
        typeParameter,
        controllerParameter,
        numParameters
    };

    enum Type
    {
        noSustain = 0,
        pianoSustain = 1,
        holdInstrument = 2,
        forwardToInstrument = 3
    };

    /** Controller values above this are "pedal down". */
    static constexpr int pedalThreshold = 63;
    static constexpr int forwardedController = 64;

    SustainMidiProcessor();

    juce::String getName() override { return "Sustain"; }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;
    void noteOnOff (int channel, int pitch, int velocity) override;
    void rawMidi (juce::MidiMessage message) override;

    //==========================================================================
    // The editor's direct access (message thread); values are clamped to their ranges.
    int getSustainType() const noexcept { return sustainType.load (std::memory_order_relaxed); }
    int getSustainController() const noexcept { return sustainController.load (std::memory_order_relaxed); }
    bool isPedalDown() const noexcept { return pedalDown.load (std::memory_order_relaxed); }
    void setSustainType (int type) noexcept;
    void setSustainController (int number) noexcept;

    /** The notes waiting for the pedal to go up. Audio thread (or a test between blocks). */
    const VorlanFrame::NoteKeyList& getDeferredNoteOffs() const noexcept { return deferredNoteOffs; }

protected:
    float readParameter (int index) override;
    void writeParameter (int index, float value) override;

private:
    bool defersReleases (int type) const noexcept { return type == pianoSustain || type == holdInstrument; }
    void forget (VorlanFrame::NoteKey key) noexcept;

    std::atomic<int> sustainType { pianoSustain };
    std::atomic<int> sustainController { 64 };
    std::atomic<bool> pedalDown { false };

    // Audio thread only.
    VorlanFrame::NoteKeyList deferredNoteOffs;
};
} // namespace corvane
