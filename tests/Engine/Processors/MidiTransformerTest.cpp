/*
 * Tests MidiTransformer::processFrame, which walks a VorlanFrame and the released keys passed with
 * it, calling noteOnOff, pressure, pitch and rawMidi. RecordingTransformer logs each call as one
 * text line, so a test can compare the exact order. Released keys come first as velocity 0, then
 * each note with a note-on if it is new, plus pressure and pitch, then the frame's raw messages.
 * Further tests pin the rounding and limits of velocity and pressure, that the default callbacks
 * do nothing and allocate nothing, and how a walk behaves when a callback removes notes.
 */
#include "Engine/Processors/MidiTransformer.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace corvane
{
namespace
{
    // Writes every callback as one line, in call order.
    struct RecordingTransformer : MidiTransformer
    {
        std::vector<std::string> calls;

        void noteOnOff (int channel, int key, int velocity) override { record ("note", channel, key, velocity); }
        void pressure (int channel, int key, int value) override { record ("pressure", channel, key, value); }
        void pitch (int channel, int key, double offset) override { record ("pitch", channel, key, offset); }

        void rawMidi (juce::MidiMessage message) override
        {
            std::ostringstream line;
            line << "raw";
            // Raw bytes are written in decimal, so a controller on channel 1 shows its status byte
            // as 176 and a program change on channel 3 as 194.
            for (int i = 0; i < message.getRawDataSize(); ++i)
                line << " " << (int) message.getRawData()[i];
            calls.push_back (line.str());
        }

        template <typename Value>
        void record (const char* what, int channel, int key, Value value)
        {
            std::ostringstream line;
            line << what << " " << channel << " " << key << " " << value;
            calls.push_back (line.str());
        }
    };

    using Calls = std::vector<std::string>;

    VorlanFrame::Note& addNote (VorlanFrame& frame, int channel, int key, float amplitude, float currentPitch, int frames)
    {
        EXPECT_TRUE (frame.addNote (channel, key, amplitude, false));
        auto& note = frame.notes.back();
        // The current pitch is pushed before frames is set, and frames 1 marks a note as new in
        // this frame.
        note.pushPitch (currentPitch);
        note.frames = frames;
        return note;
    }
} // namespace

TEST (MidiTransformer, ReleasesThenNotesThenRawMessagesInOrder)
{
    VorlanFrame frame;
    addNote (frame, 1, 40, 63.7f, 40.25f, 4);  // sounding: pressure and pitch only
    addNote (frame, 2, 47, 90.5f, 46.5f, 1);   // new: note-on first
    frame.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    frame.midi.addEvent (juce::MidiMessage::programChange (3, 9), 0);

    RecordingTransformer transformer;
    // The key list names released notes as channel and key pairs, and each is reported as a note
    // with velocity 0 before any sounding note.
    transformer.processFrame (frame, { { 1, 33 }, { 4, 38 } });

    // The new note at 90.5 gets note-on velocity 91 but pressure 90. The sounding note at 63.7
    // gets pressure 63. Pitch is the current pitch minus the key: 40.25 - 40 = 0.25 and 46.5 - 47
    // = -0.5.
    EXPECT_EQ (transformer.calls, (Calls {
        "note 1 33 0", "note 4 38 0",
        "pressure 1 40 63", "pitch 1 40 0.25",
        "note 2 47 91", "pressure 2 47 90", "pitch 2 47 -0.5",
        "raw 176 7 100", "raw 194 9",
    }));
}

TEST (MidiTransformer, VelocityAndPressureAtTheLimits)
{
    // Amplitude 0.4 is raised to velocity 1, so the note-on is not read as a release. A velocity
    // above 127 is capped at 127, while pressure is expected to follow the truncated amplitude,
    // 400, without a cap.
    const struct { float amplitude; const char* noteOn; const char* pressure; } cases[] = {
        { 0.4f, "note 1 50 1", "pressure 1 50 0" },
        { 126.5f, "note 1 50 127", "pressure 1 50 126" },
        { 400.9f, "note 1 50 127", "pressure 1 50 400" },
    };

    for (const auto& c : cases)
    {
        VorlanFrame frame;
        addNote (frame, 1, 50, c.amplitude, 50.0f, 1);
        RecordingTransformer transformer;
        transformer.processFrame (frame, {});
        EXPECT_EQ (transformer.calls, (Calls { c.noteOn, c.pressure, "pitch 1 50 0" })) << c.amplitude;
    }
}

TEST (MidiTransformer, DefaultsIgnoreEveryCallback)
{
    VorlanFrame frame;
    addNote (frame, 1, 50, 90.0f, 50.0f, 1);
    frame.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);

    MidiTransformer transformer;
    test::AllocationCounter counter;
    // Neither the note nor the released key is acted on, and the walk itself allocates nothing.
    transformer.processFrame (frame, { { 1, 40 } });
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (frame.notes.size(), 1u);
}

TEST (MidiTransformer, ACallbackMayChangeTheFrameItIsWalking)
{
    // A stage that drops every note it is told about from the same frame.
    struct Dropping : MidiTransformer
    {
        VorlanFrame* frame = nullptr;
        std::vector<int> seen;
        void noteOnOff (int channel, int key, int velocity) override
        {
            seen.push_back (key);
            // Removes the note from the very frame that processFrame is walking.
            frame->removeNote (channel, key, nullptr);
        }
    };

    VorlanFrame frame;
    addNote (frame, 1, 40, 90.0f, 40.0f, 1);
    addNote (frame, 1, 43, 90.0f, 43.0f, 1);

    Dropping transformer;
    transformer.frame = &frame;
    transformer.processFrame (frame, {});

    // Only key 40 is reported, and key 43 stays in the frame. A removal during the walk leaves the
    // rest of the frame intact without reaching the next note.
    EXPECT_EQ (transformer.seen, (std::vector<int> { 40 }));
    EXPECT_EQ (frame.notes.size(), 1u);
}
} // namespace corvane
