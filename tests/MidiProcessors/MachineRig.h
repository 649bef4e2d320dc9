#pragma once

#include "Engine/Processors/MidiProcessor.h"
// GCC 12 reports a false -Wrestrict inside the string concatenation of
// midiText when it is inlined at -O3.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include "Engine/MidiText.h"
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::test
{
/** Drives one MIDI machine the way the player does, without a player: the
    played notes live in a frame that ages once per block, the machine
    processes it, and the machine's output is turned into MIDI against the
    notes of the previous block. Messages given to send() go into the next
    block only. */
struct MachineRig
{
    static constexpr float frameMs = 5.8f;

    MidiProcessor& machine;
    VorlanFrame played;
    VorlanFrame::NoteKeyList previousOutput;
    juce::AudioBuffer<float> noAudio { 0, 0 };
    juce::MidiBuffer midi;

    explicit MachineRig (MidiProcessor& m, float frameDurationMs = frameMs) : machine (m)
    {
        played.frameDuration = frameDurationMs;
        midi.ensureSize (VorlanFrame::midiCapacityBytes);
    }

    /** A note played (again): new in the next block. */
    void strike (int channel, int pitch, float amplitude)
    {
        played.removeNote (channel, pitch, nullptr);
        ASSERT_TRUE (played.addNote (channel, pitch, amplitude, false));
        played.notes.back().frames = 0;
    }

    void release (int channel, int pitch) { played.removeNote (channel, pitch, nullptr); }

    /** Moves a played note's latest pitch (a bend) and amplitude. */
    void bend (int channel, int pitch, float newPitch, float amplitude)
    {
        auto* note = played.findNote (channel, pitch);
        ASSERT_NE (note, nullptr);
        note->pitchHistory.write (newPitch);
        note->amplitudeHistory.write (amplitude);
    }

    void send (const juce::MidiMessage& message) { played.addMidiEvent (message); }
    void controller (int channel, int number, int value) { send (juce::MidiMessage::controllerEvent (channel, number, value)); }

    /** One block; the MIDI the machine's output produced. */
    Lines block()
    {
        played.ageNotes();
        machine.process (noAudio, played);
        played.clearMidi();
        auto out = machine.getOutput();
        out.writeMidi (previousOutput, midi);
        out.listNotes (previousOutput);
        return midiText (midi);
    }

    /** One block; only its note-on and note-off lines. */
    Lines noteBlock()
    {
        Lines notes;
        for (auto& line : block())
            if (line.rfind ("on ", 0) == 0 || line.rfind ("off ", 0) == 0)
                notes.push_back (line);
        return notes;
    }

    const VorlanFrame& output() const { return machine.getOutput(); }
    const VorlanFrame::Note* outputNote (int channel, int pitch) const { return machine.getOutput().findNote (channel, pitch); }
};
} // namespace corvane::test
