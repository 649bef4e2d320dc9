#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;
typedef struct _snd_pcm_hw_params snd_pcm_hw_params_t;

namespace corvane
{
/** One ALSA PCM of a device in one direction, opened non-blocking.

    Reads and writes never wait: they move what the device has ready and
    return. The device's I/O thread does the waiting, by polling with a time
    limit, so a stream that the sound server never serves (a PipeWire stream
    that no session manager links) cannot hold a thread that is asked to leave.
    Blocking ALSA calls on such a stream never return, and the only way out of
    them would be killing the thread.

    Samples are exchanged as float channels; the PCM's own format (32-bit
    float, 32-, 24- or 16-bit integer, interleaved or not) is converted in
    buffers reserved by configure. Written samples are clipped to -1..1 and
    non-finite ones written as 0, in every format; read float samples keep
    values beyond full scale and non-finite ones read as 0.

    Threads: opened and configured on the message thread; afterwards used by
    one thread at a time (the device's I/O thread), which must not allocate.
*/
class AlsaPcm
{
public:
    /** What a PCM accepts, found by opening it briefly. */
    struct Capabilities
    {
        unsigned int minChannels = 0, maxChannels = 0;
        juce::Array<double> sampleRates;
    };

    /** Empty capabilities when the PCM cannot be opened. Message thread. */
    static Capabilities probe (const juce::String& id, bool capture);

    /** Opens the PCM; getError says why when it could not. */
    AlsaPcm (const juce::String& id, bool capture);
    ~AlsaPcm();

    AlsaPcm (const AlsaPcm&) = delete;
    AlsaPcm& operator= (const AlsaPcm&) = delete;

    bool isOpen() const noexcept { return handle != nullptr; }
    const juce::String& getError() const noexcept { return error; }
    snd_pcm_t* getHandle() const noexcept { return handle; }

    /** What the device's I/O loop needs the buffer to hold: `periodsAhead`
        periods of `loopPeriodFrames` frames, the silence kept ahead of the
        loop (0 for an input, which keeps none). loopPeriodFrames 0: the loop
        moves this PCM's own periods (the PCM that sets the pace). */
    struct BufferNeed
    {
        int periodsAhead = 0;
        int loopPeriodFrames = 0;
    };

    /** Sets rate (Hz), channels and period (frames) with a buffer that holds
        what `need` asks for and, where the PCM can at the same period, the
        period being moved besides; two periods at least where the PCM holds
        them at the period chosen, about four when that is more. False with
        getError set, which names the sizes when the buffer cannot hold even
        `need`. The period is the one nearest `periodFrames` that leaves
        room for `need`: never a longer one just to make the room besides.
        The rate and period the device granted are read back with
        getSampleRate and getPeriodFrames. */
    bool configure (unsigned int sampleRate, int numChannels, int periodFrames, BufferNeed need);

    unsigned int getSampleRate() const noexcept { return rate; }
    int getPeriodFrames() const noexcept { return periodFrames; }
    int getBufferFrames() const noexcept { return bufferFrames; }
    int getNumChannels() const noexcept { return channels; }
    int getBitDepth() const noexcept { return bitDepth; }

    /** Frames the device holds beyond the one period being worked on. */
    int getLatencyFrames() const noexcept { return bufferFrames > periodFrames ? bufferFrames - periodFrames : 0; }

    /** Moves up to `frames` frames, at most one period, between the PCM and
        channels [0, numChannels) starting at frame `offset` of each channel
        (extra PCM channels are dropped on reading and silent on writing; a
        null channel reads as silence). Returns the frames moved, 0 when the
        PCM has none ready, or a negative ALSA error. No allocation. */
    long read (float* const* destination, int numChannels, int offset, int frames) noexcept;
    long write (const float* const* source, int numChannels, int offset, int frames) noexcept;

    /** Writes `frames` frames of silence, as far as the PCM takes them now. */
    long writeSilence (int frames) noexcept;

    /** Waits until the PCM is ready or timeoutMs has passed: 1 ready, 0 timed
        out, negative an ALSA error. */
    int wait (int timeoutMs) noexcept;

    int prepare() noexcept;
    int start() noexcept;
    int drop() noexcept;
    /** Brings the PCM back after an xrun or a suspend; negative when it cannot. */
    int recover (int alsaError) noexcept;

    /** How often the PCM ran out (playback) or over (capture) since configure. */
    int getXRunCount() const noexcept { return xruns; }
    void countXRun() noexcept { ++xruns; }

private:
    enum class SampleFormat { float32, int32, int24in3, int16 };

    /** "input" or "output", for messages. */
    juce::String direction() const;
    juce::String cannotBuffer (int frames, int periodsAhead, int periodFrames, int mostFrames) const;
    /** Narrows hw to a period near wantedPeriod and a buffer for `need`, with
        room for the period being moved besides when asked; false with error set. */
    bool chooseBuffer (snd_pcm_hw_params_t* hw, int wantedPeriod, BufferNeed need, bool roomForMovedPeriod);

    void convertFromDevice (const std::uint8_t* bytes, float* const* destination, int numChannels, int offset,
                            int frames, int deviceChannelStride, int sampleStride) const noexcept;
    void convertToDevice (const float* const* source, std::uint8_t* bytes, int numChannels, int offset, int frames,
                          int deviceChannelStride, int sampleStride) const noexcept;

    snd_pcm_t* handle = nullptr;
    const bool isCapture;
    const juce::String deviceId;
    juce::String error;
    SampleFormat format = SampleFormat::float32;
    bool interleaved = true;
    unsigned int rate = 0;
    int channels = 0, periodFrames = 0, bufferFrames = 0, bitDepth = 0, bytesPerSample = 4;
    int xruns = 0;
    std::vector<std::uint8_t> scratch;
    std::vector<void*> channelAreas;
};
} // namespace corvane
