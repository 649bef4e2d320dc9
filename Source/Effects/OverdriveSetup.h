#pragma once

#include "Effects/ButterworthFilter.h"
#include "Effects/Circuits/DiodeClipperFilter.h"
#include "Effects/Circuits/PedalToneFilter.h"
#include "Effects/Oversampler2x.h"

#include <array>

namespace corvane
{
/** The overdrive pedal's signal chain, holding every filter whatever the model:

        k = 2: high-pass 80 Hz -> shelf 300 Hz (0.5) -> 2x oversampler -> clipper
               -> low-pass 17 kHz (order 3) -> keep one in two -> shelf 300 Hz (2.0) -> tone
        k = 1: high-pass 80 Hz -> shelf (0.5) -> clipper -> shelf (2.0) -> tone

    The clipper and tone filter are the model's: 0 the VD1's, any other the
    VS9's. The two shelves cut the lows before clipping and restore them
    after. Double precision between the float ends; the tone filter runs in
    single precision.

    configure() re-rates everything in place: every filter state cleared,
    the clippers' records fresh, the shelves back at 0.5 and 2.0; the drive
    and tone stay. Nothing allocates. Owned by the pedal effect; only the
    audio thread touches it once the effect is constructed.
*/
class OverdriveSetup
{
public:
    static constexpr int maximumBlock = 1024;
    static constexpr double defaultShelfGain = 0.5;

    explicit OverdriveSetup (int model) noexcept;

    /** Sample rate in Hz, oversampling factor 1 or 2. */
    void configure (int sampleRate, int factor) noexcept;

    /** The clippers' drive (the knob cubed), already checked. */
    void setDrive (double clipperDrive) noexcept;
    /** The model's tone, already checked. */
    void setTone (float tone) noexcept { toneFilter().applyTone (tone); }
    /** Gain g of the first shelf, 1 / g of the second. */
    void setShelf (double gain) noexcept;

    /** n samples (at most maximumBlock) through the chain; the arrays may be the same. */
    void run (const float* input, float* output, int n) noexcept;

    int getModel() const noexcept { return model; }
    int getFactor() const noexcept { return factor; }
    PedalToneFilter& toneFilter() noexcept { return model == 0 ? (PedalToneFilter&) sd1Tone : (PedalToneFilter&) ts9Tone; }
    DiodeClipperFilter& clipper() noexcept { return model == 0 ? (DiodeClipperFilter&) sd1Clipper : (DiodeClipperFilter&) ts9Clipper; }

    ButterworthFilter highPass;
    LowShelf firstShelf;
    Oversampler2x oversampler;
    SD1OverdriveFilter sd1Clipper;
    TS9OverdriveFilter ts9Clipper;
    ButterworthFilter lowPass;
    Decimator decimator;
    LowShelf secondShelf;
    SD1ToneCoefficients sd1Tone;
    TS9ToneCoefficients ts9Tone;

private:
    const int model;
    int sampleRate = 0;
    int factor = 2;
    std::array<double, maximumBlock> outer {};
    std::array<double, 2 * maximumBlock> inner {};
};
} // namespace corvane
