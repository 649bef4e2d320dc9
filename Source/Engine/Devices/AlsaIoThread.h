#pragma once

#include "Engine/Devices/AlsaPcm.h"
#include "Engine/Devices/BlockSplitter.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace corvane
{
/** The audio thread of an ALSA device: reads a period from the input PCM,
    hands it with the output period to the device callback and writes the
    output, for as long as it runs.

    It only ever waits by polling with a short time limit, so a request to
    stop is seen within one poll however the PCMs behave. A PCM that delivers
    nothing (a sound server that never serves the stream) simply gives no
    blocks; the owner sees that as a device that does not deliver. Xruns are
    recovered by starting both PCMs again. An error that recovery cannot mend
    (the card unplugged) ends the thread; the cause is kept for the owner,
    who reads it with getFailure.

    The thread owns the PCMs and its buffers through this object, which it
    holds by a shared pointer: `stop` waits a bounded time for the thread to
    leave, and when an ALSA call should ever hang in spite of the non-blocking
    mode, the thread is left to finish on its own instead of being killed
    (a forced kill cannot unwind through the framework and aborts the program).
    The callback is never called again once `setCallback (nullptr)` returns.

    Threads: create, setCallback and stop on the message thread; the loop on
    its own thread (no allocation, no blocking lock, no logging there).
*/
class AlsaIoThread : public std::enable_shared_from_this<AlsaIoThread>
{
public:
    /** Either PCM may be null (output only, input only), not both. The PCMs
        are configured; the output's channel count is the number of output
        channels the device has open, the input's likewise.
        inputChannelsUsed / outputChannelsUsed: the PCM channels handed to the
        callback, in order (bit i = PCM channel i). */
    static std::shared_ptr<AlsaIoThread> create (std::unique_ptr<AlsaPcm> input, std::unique_ptr<AlsaPcm> output,
                                                 const juce::BigInteger& inputChannelsUsed,
                                                 const juce::BigInteger& outputChannelsUsed, int periodFrames);
    ~AlsaIoThread();

    /** Starts the PCMs and the thread; false (with the ALSA text in error) when the PCMs cannot start. */
    bool start (juce::String& error);

    /** Swaps the callback; returns after the thread has left any block that
        used the old one. */
    void setCallback (juce::AudioIODeviceCallback* callback);

    /** Asks the thread to leave and waits up to timeoutMs; true when it left.
        After a false return the thread is detached and ends by itself. */
    bool stop (int timeoutMs);

    /** Periods handed to the callback (or played silent without one) since start. */
    juce::uint64 getPeriodsDone() const noexcept { return periodsDone.load (std::memory_order_relaxed); }
    int getXRunCount() const noexcept { return xruns.load (std::memory_order_relaxed); }

    /** The negative ALSA error that ended the thread for good, 0 while it runs
        (or after it left because it was asked to). Any thread. */
    int getFailure() const noexcept { return failure.load (std::memory_order_acquire); }

    /** What a failure means to the user: "device disconnected" for a card
        that went away, else ALSA's text for the error. */
    static juce::String describeFailure (int alsaError);

    /** The error pthread_setschedparam gave when start asked for real-time
        scheduling (an errno value), 0 when the thread got it. Message thread,
        after start. */
    int getRealtimeError() const noexcept { return realtimeError; }

    /** How long one poll waits at most, which bounds how late a stop request is seen. */
    static constexpr int pollTimeoutMs = 50;

    /** Periods of silence the output holds ahead of the input once both run:
        the time the callback has for a block before the output runs dry. The
        output's buffer holds at least these; where it holds no more (a card
        whose buffer is two periods), each block is written as soon as a
        period has played. */
    static constexpr int prefillPeriods = 2;

private:
    AlsaIoThread (std::unique_ptr<AlsaPcm> input, std::unique_ptr<AlsaPcm> output,
                  const juce::BigInteger& inputChannelsUsed, const juce::BigInteger& outputChannelsUsed,
                  int periodFrames);

    void run();
    /** Drops and prepares each PCM, fills the output with silence and starts them. */
    int restartStreams() noexcept;
    /** Reads one whole period; false when asked to stop or on a fatal error. */
    bool capturePeriod() noexcept;
    /** Writes one whole period (or gives it up after an xrun); false when asked to stop or on a fatal error. */
    bool playPeriod() noexcept;
    /** Output only: waits until the output has room for a period; false when asked to stop or on a fatal error. */
    bool awaitOutputRoom() noexcept;
    void runCallback() noexcept;
    /** Handles a negative ALSA result: true when the streams run again, else
        the cause is kept in `failure`. */
    bool recoverFrom (int alsaError) noexcept;
    void fail (int alsaError) noexcept;

    std::unique_ptr<AlsaPcm> input, output;
    bool linked = false;
    const int period;

    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    juce::HeapBlock<float*> inputPcmChannels, outputPcmChannels;     // one per PCM channel
    juce::HeapBlock<const float*> callbackInputs;                       // one per used input channel
    juce::HeapBlock<float*> callbackOutputs;                            // one per used output channel
    int numCallbackInputs = 0, numCallbackOutputs = 0;

    juce::SpinLock callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    BlockSplitter splitter;  // periods longer than the engine's block reach the callback in pieces

    std::atomic<bool> exitRequested { false };
    std::atomic<juce::uint64> periodsDone { 0 };
    std::atomic<int> xruns { 0 };
    std::atomic<int> failure { 0 };
    int realtimeError = 0;

    std::mutex finishedLock;
    std::condition_variable finishedSignal;
    bool finished = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (AlsaIoThread)
};
} // namespace corvane
