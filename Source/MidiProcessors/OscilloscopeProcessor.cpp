/*
 * Keeps a sliding history of each block's second channel and moves a window start so that
 * successive traces begin at the same phase of the first note. After each block it publishes the
 * history and the window start together for the message thread. A try-flag guards that copy, so
 * neither thread waits.
 */
#include "MidiProcessors/OscilloscopeProcessor.h"

#include <cmath>
#include <cstring>

namespace corvane
{
OscilloscopeProcessor::OscilloscopeProcessor() : MidiProcessor (oscilloscopeView) {}

void OscilloscopeProcessor::prepare (int rate, int blockSize)
{
    MidiProcessor::prepare (rate, blockSize);
    sampleRate = rate;
}

double OscilloscopeProcessor::periodInSamples (double pitch, int rate) noexcept
{
    // For pitch 69: 6.875 × 2^6 = 440 Hz, so at 44100 Hz one period is about 100.2 samples.
    const double frequency = 6.875 * std::exp ((pitch + 3.0) / 12.0 * std::log (2.0));
    return (double) rate / frequency;
}

void OscilloscopeProcessor::process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame)
{
    MidiProcessor::process (buffer, frame);

    const int n = buffer.getNumSamples();
    // A block of historySize samples or more, or a buffer with one channel, leaves the history
    // unchanged.
    if (buffer.getNumChannels() >= 2 && n < historySize)
        sampleHistory.shiftIn (buffer.getReadPointer (1), (std::uint32_t) n, 1.0f);

    if (! frame.notes.empty())
        followNote (frame.notes.front().currentPitch(), n);

    publish();
}

void OscilloscopeProcessor::followNote (float pitch, int blockLength) noexcept
{
    // Beyond these bounds the walk below would never end (a zero or NaN
    // period) or would take a period far longer than the history.
    const double period = periodInSamples (pitch, sampleRate);
    if (! (std::isfinite (period) && period >= 1.0 && period <= (double) sampleRate))
        return;

    // Example with start 10, block 256 and period 100: 10 - 256 = -246, then -146, then -46, then
    // 54.
    readPosition -= blockLength;
    while (std::floor (readPosition + 0.5) < 0.0)
        readPosition += period;
}

bool OscilloscopeProcessor::tryAcquire() noexcept
{
    bool expected = false;
    return busy.compare_exchange_strong (expected, true, std::memory_order_acquire);
}

void OscilloscopeProcessor::publish() noexcept
{
    // If the reader holds the flag, this block is not published and the next block publishes
    // instead.
    if (! tryAcquire())
        return;
    std::memcpy (publishedHistory.data(), sampleHistory.data, sizeof (float) * historySize);
    publishedReadPosition = readPosition;
    releaseFlag();
}

bool OscilloscopeProcessor::getDisplaySamples (float* out, int count)
{
    if (out == nullptr || count <= 0 || ! tryAcquire())
        return false;

    const double start = std::floor (publishedReadPosition + 0.5);
    // The check is strict, so the whole window must end before the last history index.
    const bool inside = start >= 0.0 && start + count < (double) historySize;
    if (inside)
        std::memcpy (out, publishedHistory.data() + (size_t) start, sizeof (float) * (size_t) count);
    releaseFlag();
    return inside;
}
} // namespace corvane
