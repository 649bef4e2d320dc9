/*
 * Runs a two-stage convolver's tail jobs on a worker thread of its own. startBackgroundProcessing
 * marks a job outstanding and posts the semaphore. The worker's run loop takes each post in
 * runNextJob, does the work, then clears the flag and notifies. waitForBackgroundProcessing
 * returns at once on a clear flag and otherwise blocks until it clears.
 */
#include "Effects/Convolution/Convolver.h"

namespace corvane
{
ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& c) : juce::Thread ("v"), owner (c) {}

ConvolverBackgroundThread::~ConvolverBackgroundThread() = default;

void ConvolverBackgroundThread::run()
{
    while (owner.runNextJob())
    {
    }
}

Convolver::Convolver() : thread (*this)
{
    // Priority 7 of the 0..10 scale; JUCE gives Linux threads the default
    // scheduling at this level, as for normal.
    thread.startThread (juce::Thread::Priority::high);
}

Convolver::~Convolver()
{
    // Set before the semaphore post so the woken worker returns false instead of running a job.
    exitRequested.store (true, std::memory_order_relaxed);
    thread.signalThreadShouldExit();
    wakeUp.release();
    thread.stopThread (2000);
}

bool Convolver::runNextJob()
{
    wakeUp.acquire();
    if (exitRequested.load (std::memory_order_relaxed) || thread.threadShouldExit())
        return false;

    if (const int delay = jobDelayMs.load (std::memory_order_relaxed); delay > 0)
        juce::Thread::sleep (delay);

    doBackgroundProcessing();
    // The release store publishes the job's output to the acquire loads in
    // waitForBackgroundProcessing.
    jobOutstanding.store (0, std::memory_order_release);
    jobOutstanding.notify_one();
    return true;
}

void Convolver::startBackgroundProcessing() noexcept
{
    jobOutstanding.store (1, std::memory_order_relaxed);
    wakeUp.release();
}

void Convolver::waitForBackgroundProcessing() noexcept
{
    if (jobOutstanding.load (std::memory_order_acquire) == 0)
        return;

    lateWaits.fetch_add (1, std::memory_order_relaxed);
    // Looped because wait can return spuriously; it only blocks while the value is still 1.
    while (jobOutstanding.load (std::memory_order_acquire) != 0)
        jobOutstanding.wait (1, std::memory_order_acquire);
}
} // namespace corvane
