#pragma once

#include "Effects/ATKMonoUnit.h"
#include "Effects/DelayLines.h"
#include "Effects/MyLowpassFilter.h"
#include "Effects/WhiteNoise.h"

#include <array>

namespace corvane
{
/** One chorus voice: white noise, low-passed into a slow modulation m in
    [-0.99, 0.99], sets the delay D_v (1 + m) samples of a variable delay
    line that the voice's channel runs through (offset = volume = D_v).

    The line holds R / 16 samples (R the sample rate); a delay beyond it is
    clamped. Voices start their noise from one seed and skip
    floor(sqrt(i) 100) samples (i the noise offset index), so they wander
    differently. setSampleRate allocates (prepare); process does not.
*/
class ATKMonoChorus : public ATKMonoUnit
{
public:
    ATKMonoChorus (int noiseOffsetIndex, int sampleRate);

    void setSampleRate (int sampleRate) override;
    void process (const float* source, float* destination, int n) noexcept override;

    /** The centre delay D_v in samples. Audio thread (between blocks). */
    void setCentreDelay (double samples) noexcept { offsetVolume.offset = offsetVolume.volume = samples; }
    double getCentreDelay() const noexcept { return offsetVolume.offset; }
    /** The modulation's cutoff in Hz. */
    void setCutoff (float hz) noexcept { lowpass.cutoff = hz; }
    int getMaximumDelay() const noexcept { return line.getMaximumDelay(); }

private:
    const int noiseOffsetIndex;
    int rate = 0;
    WhiteNoise noise;
    MyLowpassFilter lowpass;
    OffsetVolume offsetVolume { 20.0, 10.0 };
    VariableDelayLine line;
    std::array<double, maximumBlock> delays {}, signal {};
};
} // namespace corvane
