#pragma once

#include "Instruments/Sfz/EG.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::sfzero
{
struct Region;

/** Plays one region's sample: transposed to the note, bent by the wheel,
    scaled by volume, velocity and pan, looped as the region says and shaped by
    the amplitude envelope. Runs inside the synthesiser on the audio thread;
    allocates nothing. */
class Voice : public juce::SynthesiserVoice
{
public:
    Voice();
    ~Voice() override;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newValue) override;
    void controllerMoved (int controllerNumber, int newValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** The region the next startNote plays; the synthesiser assigns it. */
    void setRegion (const Region* r) noexcept { region = r; }
    const Region* getRegion() const noexcept { return region; }

    void updatePitchRatio();
    /** Ends at once: no region and, for the framework, no current note. */
    void cutNote();
    void fadeOutQuickly();
    void stopForGroup();

    const EG& getEnvelope() const noexcept { return envelope; }
    double getPitchRatio() const noexcept { return pitchRatio; }
    float getGainLeft() const noexcept { return gainLeft; }
    float getGainRight() const noexcept { return gainRight; }

private:
    const Region* region = nullptr;
    int midiNote = 0;
    int pitchWheel = 8192;
    double pitchRatio = 1.0;
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    double position = 0.0;
    EG envelope;
    juce::int64 sampleEnd = 0;
    juce::int64 loopStart = 0;
    juce::int64 loopEnd = 0;
};
} // namespace corvane::sfzero
