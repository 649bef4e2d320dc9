#pragma once

#include <array>
#include <cstddef>

namespace corvane
{
/** A direct-form IIR filter of fixed order on one channel.

    y[n] = sum(k = 0..N) ff[k] * x[n - N + k] + sum(k = 0..N - 1) fb[k] * y[n - N + k],
    computed in the sample type (the feed-forward terms first, each sum in
    order of k). The last N inputs and outputs are kept across blocks, and
    replacing the taps between samples keeps them: a tone change takes effect
    at the next sample without a restart transient.

    Owned by one thread; the owner changes the taps only between blocks.
*/
template <typename Sample, int Order>
class IIRFilter
{
public:
    static constexpr int order = Order;

    std::array<Sample, Order + 1> feedForward {};
    std::array<Sample, Order> feedBack {};

    /** n samples from input to output; the two may be the same array. */
    void process (const Sample* input, Sample* output, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const Sample x = input[i];
            Sample y = Sample (0);

            for (int k = 0; k < Order; ++k)
                y += feedForward[(std::size_t) k] * inputs[(std::size_t) k];

            y += feedForward[(std::size_t) Order] * x;

            for (int k = 0; k < Order; ++k)
                y += feedBack[(std::size_t) k] * outputs[(std::size_t) k];

            for (int k = 0; k + 1 < Order; ++k)
            {
                inputs[(std::size_t) k] = inputs[(std::size_t) k + 1];
                outputs[(std::size_t) k] = outputs[(std::size_t) k + 1];
            }

            inputs[(std::size_t) Order - 1] = x;
            outputs[(std::size_t) Order - 1] = y;
            output[i] = y;
        }
    }

    /** Forgets the history (the taps stay). */
    void clearHistory() noexcept
    {
        inputs.fill (Sample (0));
        outputs.fill (Sample (0));
    }

private:
    std::array<Sample, Order> inputs {};  // x[n - N] .. x[n - 1]
    std::array<Sample, Order> outputs {}; // y[n - N] .. y[n - 1]
};
} // namespace corvane
