#pragma once

#include <random>

namespace corvane
{
/** Uniform white noise in [offset - volume, offset + volume).

    A 32-bit Mersenne twister from its default seed, scaled by our own code
    (the standard distributions' algorithms vary between libraries), so a
    generator always produces the same sequence. Owned by one thread; nothing
    allocates after construction.
*/
class WhiteNoise
{
public:
    void setVolume (double v) noexcept { volume = v; }
    void setOffset (double o) noexcept { offset = o; }

    /** Back to the start of the sequence. */
    void restart() noexcept { engine.seed(); }

    double next() noexcept { return offset + volume * (2.0 * ((double) engine() / 4294967296.0) - 1.0); }

    void process (double* output, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            output[i] = next();
    }

    /** Runs the generator on its own for n samples. */
    void skip (int n) noexcept { engine.discard ((unsigned long long) (n > 0 ? n : 0)); }

private:
    std::mt19937 engine;
    double volume = 1.0;
    double offset = 0.0;
};

/** y = offset + volume * x. Plain record. */
struct OffsetVolume
{
    double offset = 0.0;
    double volume = 1.0;

    void process (double* samples, int n) const noexcept
    {
        for (int i = 0; i < n; ++i)
            samples[i] = offset + volume * samples[i];
    }
};
} // namespace corvane
