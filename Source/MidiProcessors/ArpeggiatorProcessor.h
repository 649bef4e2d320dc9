#pragma once

#include "MidiProcessors/BuiltInMidiProcessor.h"
#include "MidiProcessors/ScaleModeTable.h"

#include <array>
#include <atomic>

namespace corvane
{
/** "Arpeggiator": turns each played note into a rising figure of the diatonic
    triad on its scale degree, two octaves up, on MIDI channel 1.

    The key is a tonic and one of nine modes (ScaleModeTable); the figure has
    1 to 6 sixteenth-note steps at the tempo, played once or repeated, timed
    from each note's start or from the processor's free-running clock
    ("Master clock"). Each chord tone sounds until its played note ends or the
    same tone is struck again. Played notes are not passed on; the block's
    messages are. Out-of-key notes generate nothing; tones above note 127 are
    dropped. At tempo 0, or without a usable frame duration, no step fires and
    the clock stands.

    Parameters: "Tonic/Root" (0..11), "Mode" (0..8), "Steps" (1..6), "BPM"
    (0..200), "Repeat", "Master clock". The state is six floats; an older
    four-float state sets the first four and switches Repeat and Master clock
    off.

    Threads: process on the audio thread, which refills its own copy of the
    mode's triad qualities at the start of each block; parameters, state and
    the setting accessors on the message thread.
*/
class ArpeggiatorProcessor : public BuiltInMidiProcessor
{
public:
    enum Parameter
    {
        tonicParameter,
        modeParameter,
        stepsParameter,
        bpmParameter,
        repeatParameter,
        masterClockParameter,
        numParameters
    };

    static constexpr int maxSteps = ScaleModeTable::numChordTones;
    static constexpr int outputChannel = 1;

    /** The block timing of one figure. */
    struct Timing
    {
        bool running = false;            ///< false: no step fires, the clock stands
        int cycle = 1;                   ///< blocks per figure, at least 1
        std::array<int, maxSteps> stepTimes {}; ///< block of each step within the cycle
    };

    /** Timing of a figure of steps (1..6) sixteenths at bpm for blocks of
        frameDurationMs milliseconds. */
    static Timing timingFor (int bpm, int steps, float frameDurationMs) noexcept;

    ArpeggiatorProcessor();

    juce::String getName() override { return "Arpeggiator"; }
    void getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped) override;
    juce::String getParameterText (int index) override;
    void getParameterLayout (int cells, std::vector<int>& out) override;

    /** Also takes the older state of four floats. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    /** The degree of pitch's class in the key the last block read; -1 when
        out of key. Audio thread (or a test between blocks). */
    int degreeOfPitchClass (int pitch) const noexcept;

    //==========================================================================
    // Settings (message thread); values are clamped to their ranges.
    int getTonic() const noexcept { return tonic.load (std::memory_order_relaxed); }
    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }
    int getSteps() const noexcept { return steps.load (std::memory_order_relaxed); }
    int getBpm() const noexcept { return bpm.load (std::memory_order_relaxed); }
    bool getRepeat() const noexcept { return repeat.load (std::memory_order_relaxed); }
    bool getMasterClock() const noexcept { return masterClock.load (std::memory_order_relaxed); }
    void setTonic (int value) noexcept;
    void setMode (int value) noexcept;
    void setSteps (int value) noexcept;
    void setBpm (int value) noexcept;
    void setRepeat (bool on) noexcept { repeat.store (on, std::memory_order_relaxed); }
    void setMasterClock (bool on) noexcept { masterClock.store (on, std::memory_order_relaxed); }

protected:
    float readParameter (int index) override;
    void writeParameter (int index, float value) override;

private:
    void fire (const VorlanFrame::Note& played, int step);

    std::atomic<int> tonic { 0 };
    std::atomic<int> mode { 0 };
    std::atomic<int> steps { 4 };
    std::atomic<int> bpm { 120 };
    std::atomic<bool> repeat { true };
    std::atomic<bool> masterClock { true };

    // Audio thread only: the key as this block read it, and the figure's bookkeeping.
    int blockTonic = 0;
    int blockMode = 0;
    ScaleModeTable::TriadQualities triadQualities = ScaleModeTable::buildTriadQualities (0);
    std::array<int, 128> generatorOf {};
    int stepCounter = 0;
};
} // namespace corvane
