#include "Engine/Devices/AlsaIoThread.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <pthread.h>
#include <sched.h>

namespace corvane
{
namespace
{
/** 0, or the errno value that refused real-time scheduling. */
int raiseToRealtime (std::thread& thread)
{
    // Only possible where the user may use real-time scheduling; otherwise
    // the thread keeps the normal policy, as any other program's would.
    sched_param param {};
    param.sched_priority = juce::jmin (70, sched_get_priority_max (SCHED_FIFO));
    const int refused = pthread_setschedparam (thread.native_handle(), SCHED_FIFO, &param);
    pthread_setname_np (thread.native_handle(), "Corvane ALSA");
    return refused;
}

bool meansDisconnected (int alsaError)
{
    // -EBADFD and -ENOTTY are ALSA's answers to a call in the wrong state; a
    // card that really went away shows in its PCM state, which fail() reads.
    return alsaError == -ENODEV || alsaError == -ENXIO;
}
} // namespace

juce::String AlsaIoThread::describeFailure (int alsaError)
{
    if (meansDisconnected (alsaError))
        return "device disconnected";
    return snd_strerror (alsaError);
}

std::shared_ptr<AlsaIoThread> AlsaIoThread::create (std::unique_ptr<AlsaPcm> in, std::unique_ptr<AlsaPcm> out,
                                                    const juce::BigInteger& inputChannelsUsed,
                                                    const juce::BigInteger& outputChannelsUsed, int periodFrames)
{
    return std::shared_ptr<AlsaIoThread> (
        new AlsaIoThread (std::move (in), std::move (out), inputChannelsUsed, outputChannelsUsed, periodFrames));
}

AlsaIoThread::AlsaIoThread (std::unique_ptr<AlsaPcm> in, std::unique_ptr<AlsaPcm> out,
                            const juce::BigInteger& inputChannelsUsed, const juce::BigInteger& outputChannelsUsed,
                            int periodFrames)
    : input (std::move (in)), output (std::move (out)), period (periodFrames)
{
    jassert (input != nullptr || output != nullptr);

    const int pcmIns = input != nullptr ? input->getNumChannels() : 0;
    const int pcmOuts = output != nullptr ? output->getNumChannels() : 0;
    inputBuffer.setSize (juce::jmax (1, pcmIns), period);
    outputBuffer.setSize (juce::jmax (1, pcmOuts), period);
    inputBuffer.clear();
    outputBuffer.clear();

    inputPcmChannels.calloc ((size_t) juce::jmax (1, pcmIns));
    outputPcmChannels.calloc ((size_t) juce::jmax (1, pcmOuts));
    callbackInputs.calloc ((size_t) juce::jmax (1, pcmIns));
    callbackOutputs.calloc ((size_t) juce::jmax (1, pcmOuts));

    for (int c = 0; c < pcmIns; ++c)
    {
        inputPcmChannels[c] = inputBuffer.getWritePointer (c);
        if (inputChannelsUsed[c])
            callbackInputs[numCallbackInputs++] = inputBuffer.getReadPointer (c);
    }
    for (int c = 0; c < pcmOuts; ++c)
    {
        outputPcmChannels[c] = outputBuffer.getWritePointer (c);
        if (outputChannelsUsed[c])
            callbackOutputs[numCallbackOutputs++] = outputBuffer.getWritePointer (c);
    }

    if (input != nullptr && output != nullptr)
        linked = snd_pcm_link (input->getHandle(), output->getHandle()) == 0;
}

AlsaIoThread::~AlsaIoThread()
{
    if (thread.joinable())
    {
        exitRequested.store (true);
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    if (linked && input != nullptr)
        snd_pcm_unlink (input->getHandle());
}

bool AlsaIoThread::start (juce::String& error)
{
    const int result = restartStreams();
    if (result < 0)
    {
        error = snd_strerror (result);
        return false;
    }

    thread = std::thread ([self = shared_from_this()] { self->run(); });
    realtimeError = raiseToRealtime (thread);
    return true;
}

void AlsaIoThread::setCallback (juce::AudioIODeviceCallback* newCallback)
{
    const juce::SpinLock::ScopedLockType sl (callbackLock);
    callback = newCallback;
}

bool AlsaIoThread::stop (int timeoutMs)
{
    exitRequested.store (true);
    if (! thread.joinable())
        return true;

    bool left = false;
    {
        std::unique_lock<std::mutex> lock (finishedLock);
        left = finishedSignal.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return finished; });
    }
    if (left)
        thread.join();
    else
        thread.detach();
    return left;
}

int AlsaIoThread::restartStreams() noexcept
{
    // Each PCM is dropped and prepared by itself, linked or not. A link makes
    // the kernel drop and prepare both cards' streams at once, but plug-in
    // layers over them (plug, route, softvol) keep positions of their own that
    // only their own prepare resets; skipped, they write to stale places.
    for (auto* pcm : { input.get(), output.get() })
        if (pcm != nullptr)
            pcm->drop();

    int result = 0;
    for (auto* pcm : { input.get(), output.get() })
        if (pcm != nullptr && (result = pcm->prepare()) < 0)
            return result;

    if (output != nullptr)
    {
        const long written = output->writeSilence (prefillPeriods * period);
        if (written < 0)
            return (int) written;
    }

    if (input != nullptr && (result = input->start()) < 0)
        return result;
    // A link starts the output with the input; an output still waiting starts now.
    if (output != nullptr && snd_pcm_state (output->getHandle()) == SND_PCM_STATE_PREPARED
        && (result = output->start()) < 0)
        return result;
    return 0;
}

void AlsaIoThread::fail (int alsaError) noexcept
{
    // A card that went away may answer with any error; its state says what happened.
    for (auto* pcm : { input.get(), output.get() })
        if (pcm != nullptr && snd_pcm_state (pcm->getHandle()) == SND_PCM_STATE_DISCONNECTED)
            alsaError = -ENODEV;
    failure.store (alsaError < 0 ? alsaError : -EIO, std::memory_order_release);
}

bool AlsaIoThread::recoverFrom (int alsaError) noexcept
{
    if (alsaError == -EPIPE || alsaError == -ESTRPIPE || alsaError == -EINTR)
    {
        xruns.fetch_add (1, std::memory_order_relaxed);
        if (alsaError == -ESTRPIPE)
        {
            // A suspended device resumes on its own time; keep looking for a stop request meanwhile.
            snd_pcm_t* pcm = input != nullptr ? input->getHandle() : output->getHandle();
            for (int tries = 0; tries < 20 && ! exitRequested.load() && snd_pcm_resume (pcm) == -EAGAIN; ++tries)
                std::this_thread::sleep_for (std::chrono::milliseconds (pollTimeoutMs));
        }
        const int result = restartStreams();
        if (result >= 0)
            return true;
        alsaError = result;
    }
    // Anything else (the card unplugged, say) ends the loop; the owner reads why.
    fail (alsaError);
    return false;
}

bool AlsaIoThread::capturePeriod() noexcept
{
    int filled = 0;
    bool readyButEmpty = false;
    while (filled < period)
    {
        if (exitRequested.load (std::memory_order_relaxed))
            return false;

        const long got = input->read (inputPcmChannels.getData(), input->getNumChannels(), filled, period - filled);
        if (got > 0)
        {
            filled += (int) got;
            readyButEmpty = false;
            continue;
        }

        // A plug-in that says "ready" and then has nothing must not make us spin.
        if (got == 0 && readyButEmpty)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        const int result = got == 0 ? input->wait (pollTimeoutMs) : (int) got;
        readyButEmpty = result == 1;
        if (result >= 0)
            continue;
        if (! recoverFrom (result))
            return false;
        filled = 0;
    }
    return true;
}

bool AlsaIoThread::playPeriod() noexcept
{
    int written = 0;
    bool readyButFull = false;
    while (written < period)
    {
        if (exitRequested.load (std::memory_order_relaxed))
            return false;

        const long done = output->write (outputPcmChannels.getData(), output->getNumChannels(), written, period - written);
        if (done > 0)
        {
            written += (int) done;
            readyButFull = false;
            continue;
        }

        if (done == 0 && readyButFull)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        const int result = done == 0 ? output->wait (pollTimeoutMs) : (int) done;
        readyButFull = result == 1;
        if (result >= 0)
            continue;
        // After an xrun the streams start again with fresh silence; the rest of this period is dropped.
        return recoverFrom (result);
    }
    return true;
}

bool AlsaIoThread::awaitOutputRoom() noexcept
{
    // Waiting for room first computes the block as late as it can be.
    while (! exitRequested.load (std::memory_order_relaxed))
    {
        const auto avail = snd_pcm_avail_update (output->getHandle());
        if (avail >= period)
            return true;
        const int result = avail < 0 ? (int) avail : output->wait (pollTimeoutMs);
        if (result < 0 && ! recoverFrom (result))
            return false;
    }
    return false;
}

void AlsaIoThread::runCallback() noexcept
{
    if (callbackLock.tryEnter())
    {
        if (callback != nullptr)
        {
            splitter.feed (*callback, callbackInputs.getData(), numCallbackInputs, callbackOutputs.getData(),
                           numCallbackOutputs, period, {});
            callbackLock.exit();
            return;
        }
        callbackLock.exit();
    }
    // No callback (or one being swapped right now): the output plays silence.
    for (int c = 0; c < numCallbackOutputs; ++c)
        juce::FloatVectorOperations::clear (callbackOutputs[c], period);
}

void AlsaIoThread::run()
{
    while (! exitRequested.load (std::memory_order_relaxed))
    {
        if (! (input != nullptr ? capturePeriod() : awaitOutputRoom()))
            break;

        runCallback();
        periodsDone.fetch_add (1, std::memory_order_relaxed);

        if (output != nullptr && ! playPeriod())
            break;
    }

    const std::lock_guard<std::mutex> lock (finishedLock);
    finished = true;
    finishedSignal.notify_all();
}
} // namespace corvane
