/*
 * Builds the window table, the FFT, the padded FFT input and the history. pushSamples shifts
 * scaled samples into the history, and computeMagnitudeSpectrum windows part of it, zero-pads and
 * transforms.
 */
#include "Engine/Dsp/STFT.h"

#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Dsp/WindowKind.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
std::uint32_t clampedWindowLength (int windowLength, int fftSize)
{
    // The window length is clamped to 0..fftSize, with a negative fftSize counting as 0; for
    // example L = 3000 with N = 2048 gives 2048.
    return static_cast<std::uint32_t> (std::clamp (windowLength, 0, std::max (fftSize, 0)));
}
} // namespace

// The history's size reads window.size, which works because window is declared, and so built,
// before history.
STFT::STFT (int windowLength, int fftSize, int kind)
    : windowKind (kind),
      fft (fftSize),
      window (makeWindow (kind, clampedWindowLength (windowLength, fftSize))),
      input (static_cast<std::uint32_t> (std::max (fftSize, 0))),
      history (window.size < 2048 ? 2 * window.size : window.size),
      historyDoubled (window.size < 2048)
{
}

float STFT::getRms()
{
    return rootMeanSquare (history.data, static_cast<int> (history.size));
}

void STFT::pushSamples (const float* samples, int count, float gain)
{
    if (count < 0)
        return;
    history.shiftIn (samples, static_cast<std::uint32_t> (count), gain);
}

void STFT::computeMagnitudeSpectrum (float* out, int bins)
{
    const auto length = window.size;
    // A doubled history holds 2L samples, and the spectrum reads its second half, starting at
    // offset L.
    const float* newest = historyDoubled ? history.data + length : history.data;
    for (std::uint32_t i = 0; i < length; ++i)
        input.data[i] = newest[i] * window.data[i];
    // The remaining N - L input samples are zeroed as padding.
    std::fill (input.data + length, input.data + input.size, 0.0f);

    fft.magnitudeSpectrum (input, out, bins);
}
} // namespace corvane
