#pragma once

#include "Engine/Player/RecognitionProcessor.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/GuiControllerTest.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test
{
/** A recogniser that reports fixed notes (key, string, fractional pitch) in
    every block; with `hold` set it keeps the player's lock until the test
    opens `release`, as a long block on the audio thread would. */
class StringNotesRecogniser : public RecognitionProcessor
{
public:
    struct StringNote
    {
        int key, string;
        float pitch;
    };

    bool process (const float*, int, int, VorlanFrame& out) override
    {
        out.clearNotes();
        for (const auto& n : notes)
            if (out.addNote (1, n.key, 80.0f, false))
            {
                out.notes.back().string = n.string;
                out.notes.back().pushPitch (n.pitch);
            }
        out.summary.durationMs = 5.8;
        if (hold.load())
        {
            entered.signal();
            release.wait (60000);
        }
        return true;
    }
    float getPitchLevel (int) override { return 0.0f; }
    float getLevel() override { return 0.0f; }
    void setSensitivity (float) override {}
    float getConfidence() override { return 0.0f; }

    std::vector<StringNote> notes;
    std::atomic<bool> hold { false };
    juce::WaitableEvent entered, release;
};

/** The interface over a controller whose audio device the test drives by
    hand, its MIDI going to the port "Synth A": `played` runs one block and
    returns the note messages that left. */
class KeyboardFixture : public GuiControllerTest
{
protected:
    void SetUp() override
    {
        // Before anything reaches the display: see ScopedGuiForTests.
        gui = std::make_unique<ScopedGuiForTests>();
        GuiControllerTest::SetUp();
        controller->applicationActivated();
        ASSERT_TRUE (controller->openMidiOutput ("Synth A"));
        engine().play();
        // The velocity stage passes velocities unchanged, so the notes read
        // back carry the velocities the interface queued.
        player().setVelocityGain (1.0f);
        player().setVelocityTone (0.5f);
        player().setVelocityCurve (0.0f);
        portLog.sent.clear();
    }

    void TearDown() override
    {
        GuiControllerTest::TearDown();
        gui.reset();
    }

    VorlanEngine& engine() const { return *controller->getEngine(); }
    VorlanPlayer& player() const { return *controller->getPlayer(); }

    void runBlock() { deviceType->lastCreated->runBlock (256); }

    /** The note messages of one block, without the port name, joined by "|". */
    std::string played()
    {
        portLog.sent.clear();
        runBlock();
        juce::StringArray notes;
        for (const auto& sent : portLog.sent)
            if (sent.contains ("Note o"))
                notes.add (sent.fromFirstOccurrenceOf (":", false, false));
        return notes.joinIntoString ("|").toStdString();
    }

    /** The player's recogniser reports these notes from the next block on. */
    StringNotesRecogniser& recognise (std::vector<StringNotesRecogniser::StringNote> notes)
    {
        if (recogniser == nullptr)
        {
            recogniser = new StringNotesRecogniser();
            auto r = recogniser;
            player().setRecogniserFactory ([r] (int, int, const Tuning&, int) { return r; });
            player().setRecognitionMode (20);
        }
        recogniser->notes = std::move (notes);
        return *recogniser;
    }

    static VorlanFrame frameOf (std::initializer_list<int> keys)
    {
        VorlanFrame frame;
        for (const int key : keys)
            frame.addNote (1, key, 80.0f, false);
        return frame;
    }

    std::unique_ptr<ScopedGuiForTests> gui;
    juce::ReferenceCountedObjectPtr<StringNotesRecogniser> recogniser;
};
} // namespace corvane::test
