/*
 * Checks that objects the player swaps out while a block thread runs are never destroyed on that
 * thread. The watched objects are recognisers, recorders and slot effects. Each watched subclass
 * calls noteDeath from its destructor, which counts every death and separately those on the thread
 * recorded in blockThread. The test thread changes settings, slots and queued MIDI in a loop while
 * a second thread calls processTop continuously. The counts are checked after the engine's scope
 * closes.
 */
#include "Engine/EngineStubs.h"
#include "Engine/Processors/ModuleSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace corvane
{
using namespace corvane::test;

namespace
{
// Where each kind of swapped object died: counts of destructions on the block thread.
std::atomic<std::thread::id> blockThread;
// Process-wide counters, so the test zeroes them before it starts.
std::atomic<int> diedOnBlockThread { 0 };
std::atomic<int> died { 0 };

void noteDeath()
{
    died.fetch_add (1);
    // Until the audio thread stores its id, blockThread holds a default id, which equals no
    // running thread's id, so earlier deaths count only in died.
    if (std::this_thread::get_id() == blockThread.load())
        diedOnBlockThread.fetch_add (1);
}

struct WatchedRecogniser : StubRecogniser
{
    ~WatchedRecogniser() override { noteDeath(); }
};
struct WatchedRecorder : KeepingRecorder
{
    ~WatchedRecorder() override { noteDeath(); }
};
struct WatchedEffect : PerSampleEffect
{
    WatchedEffect() : PerSampleEffect ([] (int, float x, float&) { return x * 0.5f; }) {}
    ~WatchedEffect() override { noteDeath(); }
};
} // namespace

TEST (PlayerConcurrency, SwapsWhileBlocksRunNeverDestroyOnTheBlockThread)
{
    died = 0;
    diedOnBlockThread = 0;
    {
        VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
        auto& player = *engine->getPlayer (0);
        // Every recogniser the factory builds starts with one note to report.
        player.setRecogniserFactory ([] (int, int, const Tuning&, int) {
            auto* r = new WatchedRecogniser();
            r->notes = { { 1, 40, 50.0f, 1 } };
            return RecognitionProcessor::Ptr (r);
        });
        player.setRecorderFactory ([] { return Recorder::Ptr (new WatchedRecorder()); });
        engine->prepareToPlay (48000, 128);

        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&] {
            blockThread = std::this_thread::get_id();
            // Mono input, stereo output, both made once outside the loop.
            juce::AudioBuffer<float> in (1, 128), out (2, 128);
            for (int i = 0; i < 128; ++i)
                in.setSample (0, i, std::sin (0.05f * (float) i));
            juce::MidiBuffer midiIn, midiOut;
            midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
            while (! stop.load())
            {
                engine->processTop (in, out, midiIn, &midiOut);
                blocks.fetch_add (1);
            }
        });

        for (int round = 0; round < 300; ++round)
        {
            // Recognition mode is 0 on every third round and 20 otherwise.
            player.setRecognitionMode (round % 3 == 0 ? 0 : 20);
            player.setLegato (round % 2 == 0 ? 0 : 100 + round);
            player.toggleCapture();
            if (round % 2 == 0)
                player.startRecording (false);
            else
                player.stopRecording();
            // A new effect every round replaces the previous one. Every fifth round the slot is
            // also cleared straight after.
            player.getSlot (ampSlot).setProcessor (new WatchedEffect(), 0);
            if (round % 5 == 0)
                player.getSlot (ampSlot).clear();
            player.setNoiseGate ((float) round / 300.0f);
            player.setTuning (Tuning (round % 2 == 0 ? ProductKinds::guitar : ProductKinds::violin));
            player.setMasterSync ((float) (round % 25));
            engine->queueMidi (juce::MidiMessage::noteOn (1, 30 + round % 40, (juce::uint8) 80));
            if (round % 10 == 0)
                engine->allNotesOff();
            engine->dispatchToObservers();
            VorlanFrame copy;
            player.tryCopyNoteList (copy);
            // The pause lets the block thread run blocks between rounds.
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }

        stop = true;
        audio.join();
        // More than 100 blocks show that the rounds really overlapped running blocks.
        EXPECT_GT (blocks.load(), 100);
        engine->dispatchToObservers();
    }
    // Each round makes one WatchedEffect, so the 300 effects alone reach 300. The excess comes
    // from recognisers and recorders, all released by the time the engine scope ends.
    EXPECT_GT (died.load(), 300);
    EXPECT_EQ (diedOnBlockThread.load(), 0);
}
} // namespace corvane
