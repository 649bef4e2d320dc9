/*
 * Measures a chain's impulse response. replaceInput plants an impulse wherever counter says one is
 * due. captureOutput records the output into a ring, turns each completed 4096-sample window into
 * a magnitude spectrum, and hands it over through a spin flag that copySpectrum also takes.
 */
#include "Engine/Player/FrequencyCapture.h"

#include <thread>

namespace corvane
{
FrequencyCapture::FrequencyCapture()
    : fft (createFFT (responseLength)),
      window (responseLength)
{
}

void FrequencyCapture::replaceInput (juce::AudioBuffer<float>& input) const
{
    input.clear();
    const int n = input.getNumSamples();
    const int channels = juce::jmin (2, input.getNumChannels());
    // The first impulse lands where the running count reaches 4096, e.g. counter 4000 puts it at
    // offset 96 and counter 0 at offset 0.
    for (int offset = (responseLength - counter) % responseLength; offset < n; offset += responseLength)
        for (int ch = 0; ch < channels; ++ch)
            input.setSample (ch, offset, 1.0f);
}

void FrequencyCapture::captureOutput (juce::AudioBuffer<float>& output)
{
    const int n = output.getNumSamples();
    const float* source = output.getNumChannels() > 0 ? output.getReadPointer (0) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        // The index advances before the write, so ringIndex names the newest sample.
        ringIndex = (ringIndex + 1) % ringLength;
        ring[static_cast<std::size_t> (ringIndex)] = source != nullptr ? source[i] : 0.0f;
    }

    const long total = static_cast<long> (counter) + n;
    if (total >= responseLength)
    {
        // The response began at the impulse `counter` samples before this
        // block; the next impulse went in r samples before its end.
        const int r = static_cast<int> (total % responseLength);
        unrollRing (window.data, r);
        fft->magnitudeSpectrum (window, spectrum.data(), numBins);
        responseCount.fetch_add (1, std::memory_order_relaxed);
        publishPending = true;
        counter = r;
    }
    else
    {
        counter = static_cast<int> (total);
    }

    // A spectrum that could not be published because copySpectrum held the flag is retried on each
    // later block until it gets through.
    if (publishPending)
        publishSpectrum();

    output.clear();
}

void FrequencyCapture::unrollRing (float* out, int samplesBeforeNewest) const
{
    const int start = ringIndex - samplesBeforeNewest - (responseLength - 1);
    for (int k = 0; k < responseLength; ++k)
        out[k] = ring[static_cast<std::size_t> (((start + k) % ringLength + ringLength) % ringLength)];
}

void FrequencyCapture::publishSpectrum()
{
    int expected = 0;
    if (! publishedBusy.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return;
    published = spectrum;
    publishedBusy.exchange (0, std::memory_order_release);
    hasSpectrum.store (true, std::memory_order_release);
    publishPending = false;
}

bool FrequencyCapture::copySpectrum (float* out, int bins)
{
    if (! hasSpectrum.load (std::memory_order_acquire))
        return false;

    for (;;)
    {
        int expected = 0;
        if (publishedBusy.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            break;
        std::this_thread::yield();
    }
    std::copy_n (published.begin(), juce::jlimit (0, numBins, bins), out);
    publishedBusy.exchange (0, std::memory_order_release);
    return true;
}
} // namespace corvane
