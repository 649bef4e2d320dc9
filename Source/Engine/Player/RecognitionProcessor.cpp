/*
 * Maps a device sample rate to a base rate and window multiplier. It also stores the pitch-bend
 * options and supplies the shared empty capture list that recognisers without captures return.
 */
#include "Engine/Player/RecognitionProcessor.h"

#include <cmath>

namespace corvane
{
namespace
{
bool within200Hz (double rate, double centre) { return std::abs (rate - centre) <= 200.0; }

RecognitionProcessor::RateSetting familySetting (double rate, int base)
{
    // Rounds rate/base to the nearest whole number: 88190 / 44100 = 1.9998, plus 0.5 is 2.4998,
    // and the floor gives {44100, 2}.
    return { base, static_cast<int> (std::floor (rate / base + 0.5)) };
}
} // namespace

RecognitionProcessor::RateSetting RecognitionProcessor::resolveSampleRate (double rate)
{
    if (within200Hz (rate, 44100.0) || within200Hz (rate, 88200.0) || within200Hz (rate, 176400.0))
        return familySetting (rate, 44100);
    if (within200Hz (rate, 48000.0) || within200Hz (rate, 96000.0) || within200Hz (rate, 192000.0))
        return familySetting (rate, 48000);
    // A refused rate gives {0, 0}, which accepted() reports as false.
    return {};
}

void RecognitionProcessor::setPitchBendOptions (int mode, int range)
{
    // Each value is stored on its own, so a reader may see the new mode together with the old
    // range.
    pitchBendMode.store (mode, std::memory_order_relaxed);
    pitchBendRange.store (range, std::memory_order_relaxed);
}

const RecognitionProcessor::CaptureData& RecognitionProcessor::getCapture()
{
    // A function-local static: its first initialisation is safe under concurrent calls.
    static const CaptureData empty;
    return empty;
}
} // namespace corvane
