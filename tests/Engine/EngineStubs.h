/*
 * Test doubles for engine tests. Effects and a synth change audio by simple known rules, a
 * recogniser returns scripted note frames, a recorder keeps a copy of every block, and an observer
 * logs each engine callback. Counters and captured data sit in public fields, so a test can drive
 * the engine and then see exactly what each part received and in what order.
 */
#pragma once

#include "Engine/Processors/Effect.h"
#include "Engine/StubModule.h"
#include "Engine/Processors/Synth.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Engine/Player/Recorder.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane::test
{
/** An effect that works sample by sample through a function of (channel, sample, state). */
class PerSampleEffect : public StubModule<Effect>
{
public:
    using Function = std::function<float (int channel, float x, float& state)>;

    // The name is passed as both name arguments of StubModule, and the function is moved in to be
    // called once per sample.
    explicit PerSampleEffect (Function f, juce::String name = "stub effect")
        : StubModule<Effect> (name, name, 0), function (std::move (f)) {}

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame&) override
    {
        // blocks counts process calls, so a test can tell whether, and how often, the engine ran
        // this effect.
        ++blocks;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, function (ch, buffer.getSample (ch, i), state[(size_t) std::min (ch, 1)]));
    }

    static VSTHostProcessor::Ptr gain (float g)
    {
        return new PerSampleEffect ([g] (int, float x, float&) { return x * g; });
    }

    /** y = x + c * y[n-1], on each channel. */
    static VSTHostProcessor::Ptr onePole (float c)
    {
        // s holds the previous output, so for |c| < 1 a unit step settles at 1 / (1 - c); for
        // example, c = 0.5 settles at 2.
        return new PerSampleEffect ([c] (int, float x, float& s) { s = x + c * s; return s; });
    }

    /** Replaces the signal by a constant. */
    static VSTHostProcessor::Ptr constant (float value)
    {
        return new PerSampleEffect ([value] (int, float, float&) { return value; });
    }

    int blocks = 0;

private:
    Function function;
    std::array<float, 2> state {};
};

/** An instrument with a chosen input mode; its output is its input times
    `inputGain` plus `dc` on every sample, and it remembers the last frame's notes. */
class StubSynth : public StubModule<Synth>
{
public:
    // inputMode is returned unchanged by getAudioInputMode; its meaning is left to the engine.
    StubSynth (int inputMode, float inputGainToUse, float dcToAdd)
        : StubModule<Synth> ("stub synth", "stub synth", 0), mode (inputMode), gain (inputGainToUse), dc (dcToAdd) {}

    int getAudioInputMode() override { return mode; }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, buffer.getSample (ch, i) * gain + dc);
        // lastNoteCount stays -1 until the first process call, so a test can tell a frame with no
        // notes from no call at all.
        lastNoteCount = (int) frame.notes.size();
    }

    int mode;
    float gain, dc;
    int lastNoteCount = -1;
};

/** A recogniser that reports a scripted frame whenever asked, and counts its calls. */
class StubRecogniser : public RecognitionProcessor
{
public:
    struct ScriptedNote
    {
        int channel, pitch;
        float amplitude;
        int frames;
    };

    bool process (const float* samples, int count, int, VorlanFrame& out) override
    {
        ++calls;
        lastCount = count;
        // The count and first sample are recorded before the reportFrames check, so calls are
        // captured even when no frame is reported.
        lastFirstSample = count > 0 ? samples[0] : 0.0f;
        if (! reportFrames)
            return false;
        // The frame's notes are replaced by the script on every call. frames is set afterwards on
        // the note just added, since addNote takes no frame count.
        out.clearNotes();
        for (const auto& n : notes)
        {
            out.addNote (n.channel, n.pitch, n.amplitude, false);
            out.notes.back().frames = n.frames;
        }
        out.summary.durationMs = 5.8;
        return true;
    }
    float getPitchLevel (int) override { return 0.0f; }
    float getLevel() override { return 0.0f; }
    void setSensitivity (float s) override { sensitivity = s; }
    float getConfidence() override { return 0.25f; }

    std::vector<ScriptedNote> notes;
    bool reportFrames = true;
    int calls = 0;
    int lastCount = 0;
    float lastFirstSample = 0.0f;
    float sensitivity = -1.0f;
};

/** A recorder that keeps every block it is given. */
class KeepingRecorder : public Recorder
{
public:
    struct Block
    {
        int channels, samples, start, end;
        std::vector<std::vector<float>> data;
    };

    bool recordsInput() const override { return takesInput; }
    juce::int64 getSamplesWritten() const override { return written; }

    void writeAudio (const float* const* channels, int numChannels, int numSamples, bool, bool, int start, int end,
                     const VorlanFrame&, int) override
    {
        // The samples are copied, so the stored block stays the same whatever the caller later
        // does with its buffers.
        Block b { numChannels, numSamples, start, end, {} };
        for (int ch = 0; ch < numChannels; ++ch)
            b.data.emplace_back (channels[ch], channels[ch] + numSamples);
        blocks.push_back (std::move (b));
        // written feeds getSamplesWritten and grows by numSamples per block, whatever the channel
        // count.
        written += numSamples;
    }

    void update() override { ++updates; }

    Track::Ptr finish() override
    {
        ++finishes;
        // Every finish returns the same Track, which was created together with the recorder.
        return track;
    }

    bool takesInput = false;
    juce::int64 written = 0;
    int updates = 0, finishes = 0;
    Track::Ptr track { new Track() };
    std::vector<Block> blocks;
};

/** Records what an engine tells its observers. */
class RecordingObserver : public VorlanEngineObserver
{
public:
    // Registers with the engine as soon as it is built and keeps the engine's address in the
    // inherited engine member.
    explicit RecordingObserver (VorlanEngine& e) { engine = &e; e.addObserver (this); }

    void transportStopping() override { calls.push_back ("stopping"); }
    void transportStopped() override { calls.push_back ("stopped"); }
    void transportStarting() override { calls.push_back ("starting"); }
    void transportStarted() override { calls.push_back ("started"); }
    void messagePosted (PostedMessage m) override { posted.push_back (m); }
    void logMessage (int level, const juce::String& text) override { logs.push_back (std::to_string (level) + " " + text.toStdString()); }
    void playerFrame (VorlanPlayer&, const VorlanFrame& frame) override
    {
        // Each note is reduced to plain ints, so tests can compare frames without building note
        // objects.
        std::vector<std::array<int, 4>> notes; // channel, pitch, velocity, frames
        for (const auto& n : frame.notes)
            notes.push_back ({ n.channel, n.pitch, n.velocity(), n.frames });
        frames.push_back (notes);
    }
    void playerMidiMessage (VorlanPlayer&, const juce::MidiMessage& m) override { midi.push_back (m); }
    void playerValues (VorlanPlayer&, juce::int64 a, juce::int64 b, juce::int64 c) override { values.push_back ({ a, b, c }); }

    // calls holds the transport events in arrival order, as the strings stopping, stopped,
    // starting and started.
    std::vector<std::string> calls, logs;
    std::vector<PostedMessage> posted;
    std::vector<std::vector<std::array<int, 4>>> frames;
    std::vector<juce::MidiMessage> midi;
    std::vector<std::array<juce::int64, 3>> values;
};
} // namespace corvane::test
