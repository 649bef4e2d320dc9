#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/Synth.h"
#include "Engine/Voices/VorlanFilterContext.h"
#include "Engine/Voices/VorlanWave.h"
#include "Instruments/PadSampleBank.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

namespace corvane
{
class SamplerVorlanFilter;

/** "Nimbrel", the pad instrument: every note plays the looping pad sample of
    its MIDI note from a generated PadSampleBank, scaled by its velocity and
    shaped by the default envelope, driven by a fixed gain and filtered by a
    resonant low-pass whose cutoff follows the note's pitch and sweeps with a
    sine that runs per note.

    The bank takes seconds to build: a warm-up thread builds it and a 1000 ms
    timer installs it as bank 0 of the module's filter context (a lock-free
    hand-over: a lookup sees no bank or the whole bank). Until then notes are
    silent, and so are notes started before it arrived.

    Voices are renderers with three filter nodes (sampler, gain in dB,
    ladder), taken from a pool made in the constructor: the pool keeps a
    reference to each, so none is freed on the audio thread; a renderer is free
    again when only the pool holds it. Nothing on the audio thread allocates.

    Threads: process and prepare on the audio thread; parameters and state on
    the message thread (atomic floats); the timer on the message thread.
*/
class Nimbrel2Synth final : public Synth,
                            public VorlanFilterContext,
                            private juce::Timer
{
public:
    static constexpr int numParameters = 6;
    static constexpr int stateSize = 4 * numParameters;
    static constexpr int lowestNote = 26;
    static constexpr int highestNote = 87;
    static constexpr int heldVoices = VorlanFrame::maxNotes;
    static constexpr int poolSize = 2 * heldVoices; // held and releasing

    Nimbrel2Synth();
    ~Nimbrel2Synth() override;

    /** The pad bank of notes 26..87: 500 harmonics of 6 cents each. shouldStop
        is asked between notes; when it answers true the result is null. */
    static PadSampleBank::Ptr generatePadBank (const std::function<bool()>& shouldStop = {});

    juce::String getDescriptiveName() override { return "Vennor"; }
    int getNumPrograms() override { return 1; }
    juce::String getProgramName (int) override { return "Default"; }
    void setCurrentProgram (int) override {}

    int getNumParameters() override { return numParameters; }
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    void getParameterLayout (int rows, std::vector<int>& out) override;

    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void prepare (int sampleRate, int blockSize) override;
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    /** Installs the warm-up's bank once the thread has ended. Message thread. */
    void timerCallback() override;

    /** Whether the bank is installed. Message thread. */
    bool isWarm() const { return warmupThread == nullptr; }

    /** One note's voice: the three-node chain, its position and release. */
    class SVoiceRenderer final : public VorlanFrame::VoiceRenderer
    {
    public:
        SVoiceRenderer (VorlanFilterContext& context);

        bool render (VorlanFrame::Note& note, VorlanAudio& audio) override;
        void reassignPitch (double newValue) override { value = (float) newValue; }
        void release() override;
        bool isFinished() override { return finished; }
        void reset (float notePitch) noexcept override;

        int samplePosition = 0;
        int releasePosition = 0;
        Sampler::Sound::Ptr sound;
        bool finished = false;
        float value = 0.0f;
    };

    double getLfoTime() const noexcept { return lfoTime; }
    float getLfoStart (int pitch) const noexcept { return pitch >= 0 && pitch < 128 ? lfoStart[(size_t) pitch] : 0.0f; }
    const VorlanFrame& getHeldFrame() const noexcept { return heldFrame; }
    const VorlanFrame& getReleasedNotes() const noexcept { return releasedNotes; }

    /** Cutoff in Hz of slot 3 for a note of frequency f (Hz) at a sweep phase in ms. */
    float sweepCutoff (float frequency, double phaseMs) const noexcept;

private:
    class GenerateSamplesThread;

    SVoiceRenderer* takeFreeRenderer (float pitch) noexcept;
    void setupVoiceFilters (VorlanFrame::Note& note, SVoiceRenderer& voice, float frameDurationMs) noexcept;
    void renderVoice (VorlanFrame::Note& note, int numChannels, int numSamples) noexcept;
    void dropFinishedNotes() noexcept;

    VorlanFrame heldFrame;
    VorlanFrame releasedNotes;
    std::array<std::atomic<float>, numParameters> parameters;
    double lfoTime = 0.0;
    std::array<float, 128> lfoStart {};
    std::array<VorlanFrame::VoiceRendererPtr, poolSize> pool;
    VorlanWave work;
    juce::AudioBuffer<float> mix;
    std::unique_ptr<GenerateSamplesThread> warmupThread;
};
} // namespace corvane
