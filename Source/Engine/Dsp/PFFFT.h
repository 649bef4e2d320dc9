#pragma once

#include "Engine/Dsp/FFT.h"

#include <mutex>

namespace corvane
{
/** The lock every user of the FFT library holds while it makes or destroys a
    plan: the library's planner shares global state and is not thread-safe
    (executing a plan is). Never taken on the audio thread. */
std::mutex& fftwPlannerLock();

/** The FFT over the system's single-precision real-transform library.

    Plans are made once in the constructor, with deterministic estimation so
    that every machine computes bit-identical spectra, behind one process-wide
    lock because the planner is not thread-safe. The library works on buffers
    of its own alignment; the transforms copy in and out of them, so callers'
    buffers need only the 16 bytes of AlignedFloatBuffer.

    A size the library cannot plan (0, or odd) leaves the object inert: every
    transform writes zeros.
*/
class PFFFT final : public FFT
{
public:
    explicit PFFFT (int n);
    ~PFFFT() override;

    PFFFT (const PFFFT&) = delete;
    PFFFT& operator= (const PFFFT&) = delete;

    void magnitudeSpectrum (const AlignedFloatBuffer& input, float* out, int bins) override;
    void performForward (const AlignedFloatBuffer& input, AlignedFloatBuffer& output) override;
    void performInverse (const AlignedFloatBuffer& input, AlignedFloatBuffer& output) override;

    /** False when the size could not be planned. */
    bool isValid() const noexcept { return forwardPlan != nullptr && backwardPlan != nullptr; }

private:
    void forwardFrom (const AlignedFloatBuffer& input) noexcept;

    float* timeBuffer = nullptr;    // n real samples, library-aligned
    float* complexBuffer = nullptr; // n/2 + 1 interleaved complex values, library-aligned
    void* forwardPlan = nullptr;
    void* backwardPlan = nullptr;
};
} // namespace corvane
