#pragma once

#include "Engine/Dsp/AlignedFloatBuffer.h"
#include "Engine/Processors/MidiProcessor.h"

#include <array>
#include <atomic>

namespace corvane
{
/** "Oscilloscope": keeps the last 4096 samples of the master signal's second
    channel and a display window that stands still on the first sounding
    note's period.

    Each block the history slides by the block's length (a block of 4096
    samples or more leaves it as it is) and, while a note sounds, the window
    start moves back with it and then forward by whole periods of the note
    until it is no longer before the history's start: successive traces start
    at the same phase. A note whose period is not between one sample and one
    second (a pitch that is not finite or lies far outside the audible range)
    leaves the window where it was. Without a note the window stays.

    After each block the audio thread publishes the history and window start
    together; getDisplaySamples reads only that published pair. A try-flag
    guards it: the audio thread skips a publish while the reader copies, and
    the reader answers false while a publish runs, so neither ever waits.

    Threads: process and prepare on the audio thread; getDisplaySamples on the
    message thread.
*/
class OscilloscopeProcessor : public MidiProcessor
{
public:
    static constexpr int historySize = 4096;

    OscilloscopeProcessor();

    juce::String getName() override { return "Oscilloscope"; }

    void prepare (int sampleRate, int blockSize) override;
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    /** Copies count samples of the published history from the window start
        (rounded) on; false, with out untouched, when count is not positive,
        the window does not lie wholly inside the history, or a publish is
        running. Message thread. */
    bool getDisplaySamples (float* out, int count) override;

    /** The window start in history samples. Audio thread (or a test between blocks). */
    double getReadPosition() const noexcept { return readPosition; }
    /** The history, newest last. Audio thread (or a test between blocks). */
    const AlignedFloatBuffer& getHistory() const noexcept { return sampleHistory; }

    /** One period of a note of this pitch at this rate, in samples. */
    static double periodInSamples (double pitch, int sampleRate) noexcept;

private:
    void followNote (float pitch, int blockLength) noexcept;
    void publish() noexcept;
    bool tryAcquire() noexcept;
    void releaseFlag() noexcept { busy.store (false, std::memory_order_release); }

    AlignedFloatBuffer sampleHistory { historySize };
    double readPosition = 0.0;
    int sampleRate = 44100;

    std::array<float, historySize> publishedHistory {};
    double publishedReadPosition = 0.0;
    std::atomic<bool> busy { false };
};
} // namespace corvane
