#pragma once

#include "Engine/Dsp/AlignedFloatBuffer.h"
#include "Engine/Dsp/FFT.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace corvane
{
/** Measures the impulse response of a player's whole chain.

    While a capture exists the player replaces its input by silence with an
    impulse every 4096 samples (replaceInput), records its output into a
    ring, takes the magnitude spectrum of every completed 4096-sample
    response and mutes the output (captureOutput). The impulses follow the
    sample count, not the block boundaries, so every block size yields a
    response every 4096 samples; the counter stays within 0..4095.

    Created and destroyed on the message thread, which also builds the
    transform here so that the audio thread never allocates. replaceInput
    and captureOutput run on the audio thread; copySpectrum on the message
    thread.
*/
class FrequencyCapture
{
public:
    static constexpr int responseLength = 4096;
    static constexpr int ringLength = 8192;
    static constexpr int numBins = 2047;

    FrequencyCapture();

    /** Audio thread: silences every channel of `input` and puts an impulse
        of 1.0 into channels 0 and 1 wherever 4096 samples have passed since
        the last one. */
    void replaceInput (juce::AudioBuffer<float>& input) const;

    /** Audio thread: records output channel 0, takes the spectrum of a
        completed response and silences the output. */
    void captureOutput (juce::AudioBuffer<float>& output);

    /** Copies the newest 4096-sample window that ends `samplesBeforeNewest`
        samples before the newest ring entry into `out`, oldest first. */
    void unrollRing (float* out, int samplesBeforeNewest = 0) const;

    /** Message thread: copies up to numBins bins of the latest spectrum.
        False, with `out` untouched, before the first response completed. */
    bool copySpectrum (float* out, int bins);

    /** Samples since the last impulse, 0..4095. */
    int getCounter() const { return counter; }

    /** Responses measured so far (audio-thread view, for tests and meters). */
    int getResponseCount() const { return responseCount.load (std::memory_order_relaxed); }

private:
    void publishSpectrum();

    int counter = 0;
    std::array<float, ringLength> ring {};
    int ringIndex = 0;

    std::unique_ptr<FFT> fft;
    AlignedFloatBuffer window;
    std::array<float, numBins + 1> spectrum {};

    // The message thread reads `published` only while holding the flag; the
    // audio side makes one attempt per block and retries while a copy waits.
    std::array<float, numBins + 1> published {};
    std::atomic<int> publishedBusy { 0 };
    bool publishPending = false;
    std::atomic<bool> hasSpectrum { false };
    std::atomic<int> responseCount { 0 };
};
} // namespace corvane
