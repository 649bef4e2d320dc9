/*
 * Runs one chorus voice per block: the noise, low-pass and offset/volume stages turn the delays
 * array into per-sample delay times, and the line then delays the widened source by those times.
 */
#include "Effects/ATKMonoChorus.h"

#include <cmath>

namespace corvane
{
ATKMonoChorus::ATKMonoChorus (int index, int sampleRate) : noiseOffsetIndex (index)
{
    noise.setVolume (1.0);
    noise.setOffset (0.0);
    lowpass.cutoff = 1.0f;
    line.setMaximumDelay (sampleRate / 16);
}

void ATKMonoChorus::setSampleRate (int sampleRate)
{
    // Only a changed rate re-rates the filter and resizes the line; e.g. 48000 Hz gives a
    // 3000-sample line.
    if (sampleRate != rate)
    {
        rate = sampleRate;
        lowpass.setSampleRate (sampleRate);
        line.setMaximumDelay (sampleRate / 16);
    }

    line.clear();
    // Each call also clears the line and skips the noise; e.g. index 2 skips 141 samples.
    noise.skip ((int) std::floor (std::sqrt ((double) noiseOffsetIndex) * 100.0));
}

void ATKMonoChorus::process (const float* source, float* destination, int n) noexcept
{
    noise.process (delays.data(), n);
    lowpass.process (delays.data(), n);
    offsetVolume.process (delays.data(), n);

    for (int i = 0; i < n; ++i)
        signal[(size_t) i] = source[i];

    line.process (signal.data(), delays.data(), signal.data(), n);

    for (int i = 0; i < n; ++i)
        destination[i] = (float) signal[(size_t) i];
}
} // namespace corvane
