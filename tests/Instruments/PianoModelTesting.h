#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace corvane::test
{
/** Both channels of a rendered stretch. */
struct StereoSignal
{
    std::vector<float> left, right;
};

/** Renders n samples of a model in blocks of blockSize; the messages go into the first block. */
template <typename Model>
StereoSignal renderModel (Model& model, const std::vector<juce::MidiMessage>& messages, int n, int blockSize = 256)
{
    StereoSignal out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    juce::MidiBuffer midi;
    for (const auto& message : messages)
        midi.addEvent (message, 0);

    for (int start = 0; start < n; start += blockSize)
    {
        model.renderBlock (out.left.data() + start, out.right.data() + start, std::min (blockSize, n - start), midi);
        midi.clear();
    }

    return out;
}

inline juce::MidiMessage noteOn (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
inline juce::MidiMessage noteOff (int note) { return juce::MidiMessage::noteOff (1, note); }
inline juce::MidiMessage controller (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }

/** RMS of samples [from, to). */
inline double rmsOf (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    to = std::min (to, x.size());
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }
inline double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }

/** Magnitude of the Hann-windowed spectrum of x[from, from + length) at f (Hz). */
inline double spectrumAt (const std::vector<float>& x, size_t from, size_t length, double f, double rate)
{
    std::complex<double> sum;
    const double w = 2.0 * std::numbers::pi * f / rate;
    for (size_t i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double) i / (double) length);
        sum += window * (double) x[from + i] * std::polar (1.0, -w * (double) i);
    }
    return std::abs (sum);
}

/** Frequency of the strongest spectral peak within +-6 % of guess: a grid
    search, then halving steps toward the higher neighbour. */
inline double peakFrequency (const std::vector<float>& x, size_t from, size_t length, double guess, double rate)
{
    double best = guess * 0.94, bestLevel = -1.0;
    for (double f = guess * 0.94; f <= guess * 1.06; f += 0.25)
        if (const double level = spectrumAt (x, from, length, f, rate); level > bestLevel)
        {
            bestLevel = level;
            best = f;
        }

    for (double step = 0.125; step > 0.0005; step /= 2.0)
        for (const double candidate : { best - step, best + step })
            if (const double level = spectrumAt (x, from, length, candidate, rate); level > bestLevel)
            {
                bestLevel = level;
                best = candidate;
            }

    return best;
}
} // namespace corvane::test
