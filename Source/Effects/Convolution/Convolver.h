#pragma once

#include "Effects/Convolution/TwoStageFFTConvolver.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <semaphore>

namespace corvane
{
class Convolver;

/** The worker "v" of one Convolver: sleeps until the audio thread hands it a
    tail block, convolves it and reports completion. */
class ConvolverBackgroundThread final : public juce::Thread
{
public:
    explicit ConvolverBackgroundThread (Convolver& owner);
    ~ConvolverBackgroundThread() override;

    void run() override;

private:
    Convolver& owner;
};

/** The two-stage convolver whose long tail runs on a worker thread of its own.

    At each tail boundary (every T samples) the audio thread waits for the
    previous tail job, collects its output and hands the worker the next block.
    The worker has a whole tail block of audio time for a job that takes a small
    fraction of it, so the audio thread normally finds the job done: completion
    is an atomic flag it reads without blocking, and the wake-up is a semaphore
    post, neither of which takes a lock. Only a late worker makes the audio
    thread wait for it (counted in getLateWaitCount); giving up instead would
    race the worker on the tail buffers or drop the tail.

    Construction starts the worker and destruction stops it: message thread or
    another preparing thread, never the audio thread. process runs on the audio
    thread.
*/
class Convolver final : public Convolve::TwoStageFFTConvolver
{
public:
    Convolver();
    ~Convolver() override;

    /** How often the audio thread found the tail job still running. Any thread. */
    int getLateWaitCount() const noexcept { return lateWaits.load (std::memory_order_relaxed); }

    /** Test hook: the worker sleeps this long before each tail job. */
    void setTailJobDelayForTesting (int milliseconds) noexcept { jobDelayMs.store (milliseconds, std::memory_order_relaxed); }

protected:
    void startBackgroundProcessing() noexcept override;
    void waitForBackgroundProcessing() noexcept override;

private:
    friend class ConvolverBackgroundThread;

    /** The worker's side: waits for a job (false once asked to exit), runs it. */
    bool runNextJob();

    std::counting_semaphore<8> wakeUp { 0 };
    std::atomic<int> jobOutstanding { 0 };
    std::atomic<int> lateWaits { 0 };
    std::atomic<int> jobDelayMs { 0 };
    std::atomic<bool> exitRequested { false };
    ConvolverBackgroundThread thread;
};
} // namespace corvane
