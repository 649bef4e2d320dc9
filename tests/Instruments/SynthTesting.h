#pragma once

#include "Instruments/SynthModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace corvane::test
{
/** Renders a model for n samples in blocks of blockSize; the messages go
    into the first block. Returns channel 0 (channel 1 into right when given). */
inline std::vector<float> renderModel (SynthModel& model, const std::vector<juce::MidiMessage>& messages, int n,
                                       int blockSize = 256, std::vector<float>* right = nullptr)
{
    std::vector<float> left ((size_t) n), other ((size_t) n);
    juce::MidiBuffer midi;

    for (const auto& message : messages)
        midi.addEvent (message, 0);

    for (int start = 0; start < n; start += blockSize)
    {
        const int count = std::min (blockSize, n - start);
        model.renderBlock (left.data() + start, other.data() + start, count, midi);
        midi.clear();
    }

    if (right != nullptr)
        *right = std::move (other);

    return left;
}

inline juce::MidiMessage noteOn (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
inline juce::MidiMessage noteOff (int note) { return juce::MidiMessage::noteOff (1, note); }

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

/** Magnitude of the Hann-windowed spectrum of x at frequency f (Hz). */
inline double spectrumAt (const std::vector<float>& x, size_t from, size_t length, double f, double rate)
{
    // A window past the rendered signal would read whatever lies beyond it.
    if (from > x.size() || length > x.size() - from)
    {
        ADD_FAILURE() << "spectrum window " << from << "+" << length << " past " << x.size() << " samples";
        return 0.0;
    }
    std::complex<double> sum;
    const double w = 2.0 * std::numbers::pi * f / rate;

    for (size_t i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double) i / (double) length);
        sum += window * (double) x[from + i] * std::polar (1.0, -w * (double) i);
    }

    return std::abs (sum);
}

/** The frequency of the strongest spectral peak within +-6 % of guess, to a
    small fraction of a cent: a grid search, then parabolic refinement. */
inline double peakFrequency (const std::vector<float>& x, size_t from, size_t length, double guess, double rate)
{
    const double lowest = guess * 0.94, highest = guess * 1.06, stepHz = 0.25;
    double best = lowest, bestLevel = -1.0;

    for (double f = lowest; f <= highest; f += stepHz)
    {
        const double level = spectrumAt (x, from, length, f, rate);
        if (level > bestLevel)
        {
            bestLevel = level;
            best = f;
        }
    }

    for (double step = stepHz / 2.0; step > 0.0005; step /= 2.0)
    {
        const double below = spectrumAt (x, from, length, best - step, rate);
        const double above = spectrumAt (x, from, length, best + step, rate);
        if (below > bestLevel && below >= above)
        {
            best -= step;
            bestLevel = below;
        }
        else if (above > bestLevel)
        {
            best += step;
            bestLevel = above;
        }
    }

    return best;
}

inline double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }
} // namespace corvane::test
