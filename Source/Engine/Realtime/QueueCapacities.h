#pragma once

namespace corvane
{
/** Slot counts of the program's hand-over queues (LockFreeQueue's N; each holds one
    less). Kept in one place so that owners and their tests agree. */
struct QueueCapacities
{
    static constexpr int midiInput = 200;          // device MIDI input thread -> audio thread
    static constexpr int engineMidi = 200;         // interface (keyboards, sustain, all notes off) -> audio thread
    static constexpr int playerOutgoingMidi = 200; // audio thread -> engine dispatch
    static constexpr int playerValues = 100;       // each of the player's three value queues
    static constexpr int mediaEvents = 100;        // media source -> engine dispatch
    static constexpr int engineNotifications = 2;  // posted messages -> engine dispatch (holds one)
    static constexpr int midiMonitor = 50;         // audio thread -> MIDI monitor display
    static constexpr int scriptOutput = 300;       // script host -> script console, per script processor
    static constexpr int scannerLog = 10;          // plug-in scanner -> browser display
    static constexpr int browserConsole = 100;     // plug-in browser -> browser display
    static constexpr int updateMessages = 100;     // update checker thread -> message thread
    static constexpr int shareText = 2;            // clipboard watcher -> controller tick (holds one)
};
} // namespace corvane
