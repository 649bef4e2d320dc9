#pragma once

namespace corvane
{
/** One mono processing chain of an effect: reads one channel's float
    samples, runs its filters in double precision and writes float samples.
    Subclasses (the chorus voice, the delay line) hold the filters and build
    or re-rate them for a sample rate.

    setSampleRate runs in prepare (it may allocate); process on the audio
    thread allocates nothing. Owned by its effect.
*/
class ATKMonoUnit
{
public:
    virtual ~ATKMonoUnit() = default;

    /** Builds or re-rates the chain for a sample rate in Hz. */
    virtual void setSampleRate (int sampleRate) = 0;

    /** n samples (at most ATKMonoUnit::maximumBlock) from source to destination. */
    virtual void process (const float* source, float* destination, int n) noexcept = 0;

    /** The longest block a unit runs; effects pass longer blocks through. */
    static constexpr int maximumBlock = 1024;
};
} // namespace corvane
