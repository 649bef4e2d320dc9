#pragma once

#include "MidiProcessors/BuiltInMidiProcessor.h"

#include <atomic>

namespace corvane
{
/** "Bassline only": the simpler bass-line machine, whose output is a single
    note: the last new lowest played note up to the highest bass pitch that was
    played at least minVelocity hard, sustained until the next such note of
    another pitch replaces it. A new note within half a semitone of the
    sounding one continues it without a new note-on. Other notes do not pass;
    the block's messages do. Built by name from patches only.

    Parameters: "Highest bass pitch" (a note name; the knob spans the lowest
    pitch plus 0..17 semitones, the member 0..127) and "Min trigger velocity"
    (0..127, set by truncation).

    Threads: process on the audio thread; parameters and state on the message
    thread.
*/
class BassMidiProcessor : public BuiltInMidiProcessor
{
public:
    enum Parameter
    {
        highestPitchParameter,
        minVelocityParameter,
        numParameters
    };

    static constexpr int pitchSpan = 17;

    /** productKind: ProductKinds::bass gives the lowest pitch 28, any other 38. */
    explicit BassMidiProcessor (int productKind);

    juce::String getName() override { return "Bassline only"; }
    void getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped) override;
    juce::String getParameterText (int index) override;
    void getParameterLayout (int cells, std::vector<int>& out) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    int getLowestPitch() const noexcept { return lowestPitch; }
    int getHighestPitch() const noexcept { return highestPitch.load (std::memory_order_relaxed); }
    int getMinVelocity() const noexcept { return minVelocity.load (std::memory_order_relaxed); }

    /** A note name with the octave numbered so that 60 is "C3". */
    static juce::String noteName (int pitch);

protected:
    float readParameter (int index) override;
    void writeParameter (int index, float value) override;

private:
    const int lowestPitch;
    std::atomic<int> highestPitch { 48 };
    std::atomic<int> minVelocity { 40 };
};
} // namespace corvane
