#pragma once

#include "Effects/Scripted/ScriptedModule.h"
#include "Engine/Player/VorlanFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <vector>

namespace corvane::test
{
/** A module object for resynthesis tests: harmonics pass unchanged (or are
    replaced by a callback), the residual passes, and every mode is counted. */
class ProbeModule final : public ScriptedModule
{
public:
    bool voiceHook = true;
    bool transientHook = true;
    int attackMs = 7, releaseMs = 100;
    double bandQ = 10.0;
    std::array<int, 4> modeCounts {};
    std::vector<int> firstModes; // the mode of each voice call on a block's first sample, when recording

    bool has (int hook) const noexcept override
    {
        return hook == ScriptedEffectHooks::prepare || (hook == ScriptedEffectHooks::processVoice && voiceHook)
            || (hook == ScriptedEffectHooks::processTransient && transientHook);
    }
    ScriptedPrepareOutputs& outputs() noexcept override { return out; }
    void construct() override {}
    void prepare (std::uint8_t, int, int) override
    {
        out.first = attackMs;
        out.second = releaseMs;
        out.third = bandQ;
    }
    void processFrame (int, std::uint8_t*, float*, float*, float**) override {}
    void processEq (float*, float*) override {}
    void processVoice (int, int mode, double*, double*) override { ++modeCounts[(size_t) juce::jlimit (0, 3, mode)]; }
    double processTransient (double sample, double) override { return sample; }
    const char* getParameterName (int) override { return nullptr; }
    double getParameterValue (int) override { return 0.0; }
    void getParameterText (int, char*, int*, char*) override {}
    void setParameterValue (int, double) override {}
    int getNumPrograms() override { return 1; }
    const char* getProgramName (int) override { return nullptr; }
    void setCurrentProgram (int) override {}
    int getEditorWidth (int) override { return 16; }
    void createEditor (int, ScriptedEditorStream&) override {}
    void paint (int, ScriptedEditorStream&) override {}

    ScriptedPrepareOutputs out;
};

inline juce::AudioBuffer<float> sine (double hz, double rate, int length, float amplitude = 0.25f)
{
    juce::AudioBuffer<float> b (2, length);
    for (int i = 0; i < length; ++i)
    {
        const float v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        b.setSample (0, i, v);
        b.setSample (1, i, v);
    }
    return b;
}

/** Adds a note of the frame with its pitch ring at pitch and harmonic amplitudes set. */
inline VorlanFrame::Note& addNote (VorlanFrame& frame, int pitch, int frames = 1, int channel = 1)
{
    frame.addNote (channel, pitch, 100.0f, false);
    auto& note = frame.notes.back();
    note.frames = frames;
    for (auto& h : note.harmonics)
        h.amplitude = 1.0f;
    return note;
}

/** Runs a buffer through process in blocks of blockSize, the frame's notes ageing by one a block. */
template <typename Effect>
void processInBlocks (Effect& effect, juce::AudioBuffer<float>& audio, VorlanFrame& frame, int blockSize = 256)
{
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, audio.getNumSamples() - start);
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, audio, c, start, n);
        effect.process (block, frame);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, start, block, c, 0, n);
        for (auto& note : frame.notes)
            ++note.frames;
    }
}

inline double rms (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    return b.getRMSLevel (channel, from, to - from);
}
} // namespace corvane::test
