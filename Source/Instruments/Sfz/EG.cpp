#include "Instruments/Sfz/EG.h"

#include <cmath>
#include <limits>

namespace corvane::sfzero
{
namespace
{
// Exponential segments fall by this much (about 80 dB) over their length.
constexpr double exponentialFall = -9.226;
// The single-precision 0.01 s of the fast and the shortest release, widened to double.
constexpr double shortRelease = (double) 0.01f;

/** trunc(seconds * rate) samples, saturating at the int range (and 0 for NaN)
    so that absurd times from a file stay defined. */
int samplesFor (double seconds, double rate) noexcept
{
    const double n = std::trunc (seconds * rate);
    if (! (n > 0.0))
        return 0;
    return n >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : (int) n;
}

/** A segment shorter than one sample is left at once; its slope must still be finite. */
double atLeastOne (int n) noexcept { return n > 0 ? (double) n : 1.0; }
} // namespace

void EG::startEnvelope (const EGParameters& p, float v, double rate, const EGParameters& amounts)
{
    parameters = p;
    parameters.delay += v * amounts.delay;
    parameters.attack += v * amounts.attack;
    parameters.hold += v * amounts.hold;
    parameters.decay += v * amounts.decay;
    parameters.sustain = juce::jlimit (0.0f, 100.0f, parameters.sustain + v * amounts.sustain);
    parameters.release += v * amounts.release;
    sampleRate = rate;
    beginDelay();
}

void EG::enter (int newSegment, float newLevel, float newSlope, int length, bool exponential) noexcept
{
    segment = newSegment;
    level = newLevel;
    slope = newSlope;
    samplesUntilNextSegment = length;
    segmentIsExponential = exponential;
}

void EG::finish() noexcept { enter (done, 0.0f, 0.0f, std::numeric_limits<int>::max(), false); }

void EG::beginDelay()
{
    if (! (parameters.delay > 0.0f))
        return beginAttack();
    enter (delay, 0.0f, 0.0f, samplesFor (parameters.delay, sampleRate), false);
}

void EG::beginAttack()
{
    if (! (parameters.attack > 0.0f))
        return beginHold();
    const int n = samplesFor (parameters.attack, sampleRate);
    // Rises by 1/n a sample from the start level and jumps to 1 at the hold.
    enter (attack, parameters.start / 100.0f, (float) (1.0 / atLeastOne (n)), n, false);
}

void EG::beginHold()
{
    if (! (parameters.hold > 0.0f))
    {
        level = 1.0f;
        return beginDecay();
    }
    enter (hold, 1.0f, 0.0f, samplesFor (parameters.hold, sampleRate), false);
}

void EG::beginDecay()
{
    if (! (parameters.decay > 0.0f))
        return beginSustain();
    const int n = samplesFor (parameters.decay, sampleRate);
    if (! exponentialDecay)
    {
        enter (decay, 1.0f, (float) ((parameters.sustain / 100.0 - 1.0) / atLeastOne (n)), n, false);
        return;
    }
    const double rate = exponentialFall / atLeastOne (n);
    int length = n;
    if (parameters.sustain > 0.0f)
    {
        const double toSustain = std::trunc (std::log (parameters.sustain / 100.0) / rate);
        if (! (toSustain >= 1.0))
            return beginSustain();
        length = toSustain >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : (int) toSustain;
    }
    enter (decay, 1.0f, (float) std::exp (rate), length, true);
}

void EG::beginSustain()
{
    if (! (parameters.sustain > 0.0f))
        return beginRelease();
    enter (sustain, parameters.sustain / 100.0f, 0.0f, std::numeric_limits<int>::max(), false);
}

void EG::beginRelease()
{
    const double seconds = parameters.release > 0.0f ? (double) parameters.release : shortRelease;
    const int n = samplesFor (seconds, sampleRate);
    if (exponentialDecay)
        enter (release, level, (float) std::exp (exponentialFall / atLeastOne (n)), n, true);
    else
        enter (release, level, (float) (-level / atLeastOne (n)), n, false);
}

void EG::beginFastRelease()
{
    const int n = samplesFor (shortRelease, sampleRate);
    enter (release, level, (float) (-level / atLeastOne (n)), n, false);
}

void EG::enterNextSegment()
{
    switch (segment)
    {
        case delay: beginAttack(); break;
        case attack: beginHold(); break;
        case hold: beginDecay(); break;
        case decay: beginSustain(); break;
        case sustain: break;
        default: finish(); break;
    }
}
} // namespace corvane::sfzero
