#pragma once

#include "MidiProcessors/BuiltInMidiProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane
{
/** "Transposer": shifts the notes it lets through by octaves and semitones.

    The shift is gated either by velocity (no pedal controller: notes played at
    least minVelocity hard are shifted) or by a controller used as a pedal
    (shifted only while the pedal is down, i.e. the controller's value is above
    62). The shift applied at each note-on is remembered per incoming channel
    and pitch, so that the note-off and the per-block pitch updates find the
    shifted note even after the settings or the pedal changed. With Retrigger
    on, a pedal change strikes every held note again at its new shift in the
    same block.

    Parameters: "Octaves" (-2..2), "Semitones" (-12..12), "Min. Velocity"
    (0..127), "CC" (0..127, 0 = no pedal), "Retrigger" (switch). Every
    parameter change (and so every restored state) ends the shifted notes at
    the next block; played notes sound again only when struck anew.

    Threads: process and the callbacks on the audio thread; parameters, state
    and the editor's accessors on the message thread (the accessors change the
    setting without ending notes).
*/
class TransposeMidiProcessor : public BuiltInMidiProcessor
{
public:
    enum Parameter
    {
        octavesParameter,
        semitonesParameter,
        minVelocityParameter,
        controllerParameter,
        retriggerParameter,
        numParameters
    };

    static constexpr int numChannels = 17; // 0..16 as the frame's notes carry them
    static constexpr int numPitches = 128;
    /** Controller values above this are "pedal down". */
    static constexpr int pedalThreshold = 62;

    TransposeMidiProcessor();

    juce::String getName() override { return "Transposer"; }
    void getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped) override;
    juce::String getParameterText (int index) override;
    void getParameterLayout (int cells, std::vector<int>& out) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;
    void noteOnOff (int channel, int pitch, int velocity) override;
    void rawMidi (juce::MidiMessage message) override;

    //==========================================================================
    // The editor's direct access (message thread); values are clamped to their ranges.
    int getOctaves() const noexcept { return octaves.load (std::memory_order_relaxed); }
    int getSemitones() const noexcept { return semitones.load (std::memory_order_relaxed); }
    int getMinVelocity() const noexcept { return minVelocity.load (std::memory_order_relaxed); }
    int getController() const noexcept { return controller.load (std::memory_order_relaxed); }
    bool getRetrigger() const noexcept { return retrigger.load (std::memory_order_relaxed); }
    bool isControllerDown() const noexcept { return controllerDown.load (std::memory_order_relaxed); }
    void setOctaves (int value) noexcept;
    void setSemitones (int value) noexcept;
    void setMinVelocity (int value) noexcept;
    void setController (int value) noexcept;
    void setRetrigger (bool on) noexcept { retrigger.store (on, std::memory_order_relaxed); }

    /** The shift remembered for a note that came in on channel and pitch; 0
        outside the table. Audio thread (or a test between blocks). */
    int getAppliedOffset (int channel, int pitch) const noexcept;

protected:
    float readParameter (int index) override;
    void writeParameter (int index, float value) override;

private:
    static bool isInTable (int channel, int pitch) noexcept;
    int currentShift() const noexcept { return getOctaves() * 12 + getSemitones(); }

    std::atomic<int> octaves { 0 };
    std::atomic<int> semitones { 0 };
    std::atomic<int> minVelocity { 0 };
    std::atomic<int> controller { 0 };
    std::atomic<bool> retrigger { false };
    std::atomic<bool> controllerDown { false };

    // Audio thread only.
    bool retriggerPending = false;
    std::array<std::array<std::int8_t, numPitches>, numChannels> appliedOffsets {};
};
} // namespace corvane
