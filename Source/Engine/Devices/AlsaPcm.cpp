/*
 * Wraps one ALSA PCM, opened non-blocking, for an audio device. probe opens a PCM briefly to read
 * its channel range and test the standard rates. The constructor opens the PCM and keeps a
 * readable error. configure then settles access, sample format, rate and channels, tries two
 * buffer plans through chooseBuffer, applies one, and reserves the scratch bytes that read and
 * write use. read and write convert between float channel pointers and the device's bytes in that
 * scratch, and the remaining calls pass straight to ALSA. Nothing but probe, the constructor and
 * configure allocates, so read, write and the wrappers can run on the I/O thread once configure
 * has succeeded.
 */
#include "Engine/Devices/AlsaPcm.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane
{
namespace
{
// The only rates probe offers; each is tested on its own, so a PCM that accepts any rate in a
// range still lists only these.
constexpr double standardRates[] = { 8000.0,  11025.0, 16000.0, 22050.0,  32000.0,  44100.0,
                                     48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// Virtual PCMs (dmix, plug) report thousands of channels.
constexpr unsigned int channelLimit = 256;

juce::String describe (int alsaError) { return juce::String (snd_strerror (alsaError)); }

// Divides by the format's full scale, e.g. int16 -32768 / 32768 = -1.0 and 32767 gives about
// 0.99997, so integer input stays within -1..1.
float fromInt (std::int64_t value, double fullScale) noexcept { return (float) ((double) value / fullScale); }

std::int64_t toInt (float sample, double fullScale) noexcept
{
    // NaN and infinity become 0 and the rest is clamped to -1..1, so 1.0 at 16 bits yields 32768;
    // callers clamp that one step over the format's maximum.
    const double v = std::isfinite (sample) ? juce::jlimit (-1.0, 1.0, (double) sample) : 0.0;
    return (std::int64_t) std::llround (v * fullScale);
}
} // namespace

AlsaPcm::Capabilities AlsaPcm::probe (const juce::String& id, bool capture)
{
    Capabilities caps;
    snd_pcm_t* pcm = nullptr;
    // An empty id returns empty capabilities without touching ALSA; the non-blocking open keeps
    // probe from waiting on a busy or unserved device.
    if (id.isEmpty()
        || snd_pcm_open (&pcm, id.toRawUTF8(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                         SND_PCM_NONBLOCK)
               < 0)
        return caps;

    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca (&params);
    if (snd_pcm_hw_params_any (pcm, params) >= 0)
    {
        snd_pcm_hw_params_get_channels_min (params, &caps.minChannels);
        snd_pcm_hw_params_get_channels_max (params, &caps.maxChannels);
        caps.maxChannels = std::min (caps.maxChannels, channelLimit);
        // After maxChannels is capped, minChannels is pulled down too, so the range never turns
        // over.
        caps.minChannels = std::min (caps.minChannels, caps.maxChannels);

        // The configuration space is reset before each rate test.
        for (const double r : standardRates)
            if (snd_pcm_hw_params_any (pcm, params) >= 0
                && snd_pcm_hw_params_test_rate (pcm, params, (unsigned int) r, 0) == 0)
                caps.sampleRates.add (r);
    }
    // Closed on every path after a successful open.
    snd_pcm_close (pcm);
    return caps;
}

AlsaPcm::AlsaPcm (const juce::String& id, bool capture) : isCapture (capture), deviceId (id)
{
    const int result = snd_pcm_open (&handle, id.toRawUTF8(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                                     SND_PCM_NONBLOCK);
    // handle stays null on failure, so isOpen is false and every later call returns early or gives
    // -EBADFD.
    if (result < 0)
    {
        handle = nullptr;
        if (result == -EBUSY)
            error = "The device \"" + id + "\" is busy (another application is using it).";
        else if (result == -ENOENT)
            error = "The device \"" + id + "\" is not available.";
        else
            error = "Could not open " + juce::String (capture ? "input" : "output") + " device \"" + id
                    + "\": " + describe (result) + " (" + juce::String (result) + ")";
    }
}

juce::String AlsaPcm::direction() const { return isCapture ? "input" : "output"; }

// Builds the message for a buffer too small, e.g. "cannot buffer 1536 frames, 2 periods of 512
// played ahead (it holds at most 1024)".
juce::String AlsaPcm::cannotBuffer (int frames, int periodsAhead, int periodFrames, int mostFrames) const
{
    return "The " + direction() + " device \"" + deviceId + "\" cannot buffer " + juce::String (frames) + " frames, "
           + juce::String (periodsAhead) + " periods of " + juce::String (periodFrames)
           + " played ahead (it holds at most " + juce::String (mostFrames)
           + "): choose a smaller buffer size";
}

AlsaPcm::~AlsaPcm()
{
    if (handle != nullptr)
    {
        // Pending frames are discarded before closing, so a playback stream is not drained on
        // close.
        snd_pcm_drop (handle);
        snd_pcm_close (handle);
    }
}

// Narrows hw in order: buffer floor for the room, then the period near wantedPeriod, then the
// exact floor for that period, an optional two-period floor, and a buffer near four periods. E.g.
// own pace (loopPeriod 0), periodsAhead 2, room asked, period granted 256: at least 3 periods,
// needed = 2*256 + 256 = 768, buffer near max(768, 1024) = 1024.
bool AlsaPcm::chooseBuffer (snd_pcm_hw_params_t* hw, int wantedPeriod, BufferNeed need, bool roomForMovedPeriod)
{
    // What the card offers at most, for the message when it is too little.
    snd_pcm_uframes_t maxBuffer = 0;
    unsigned int maxPeriods = 0;
    int dir = 0;
    // These maxima serve only the error messages.
    snd_pcm_hw_params_get_buffer_size_max (hw, &maxBuffer);
    snd_pcm_hw_params_get_periods_max (hw, &maxPeriods, &dir);

    // The room is asked for before the period is chosen, so that the period
    // chosen leaves it. A buffer without it runs dry at every block; a card
    // that cannot give it is told in numbers instead.
    const auto loopPeriod = (snd_pcm_uframes_t) juce::jmax (0, need.loopPeriodFrames);
    const auto ahead = (unsigned int) juce::jmax (0, need.periodsAhead);
    // At least one period, so an input with periodsAhead 0 and no room still gets a floor.
    const auto periodsNeeded = juce::jmax (1u, ahead + (roomForMovedPeriod ? 1u : 0u));
    // When this PCM sets the pace its period is not yet known, so the floor is a count of periods;
    // otherwise the loop's period is known and the floor is set in frames.
    if (loopPeriod == 0)
    {
        unsigned int atLeast = periodsNeeded;
        dir = 0;
        if (snd_pcm_hw_params_set_periods_min (handle, hw, &atLeast, &dir) < 0)
        {
            error = "The " + direction() + " device \"" + deviceId + "\" cannot buffer " + juce::String (periodsNeeded)
                    + " periods (it holds at most " + juce::String (maxPeriods) + ")";
            return false;
        }
    }
    else
    {
        snd_pcm_uframes_t atLeast = periodsNeeded * loopPeriod;
        if (snd_pcm_hw_params_set_buffer_size_min (handle, hw, &atLeast) < 0)
        {
            error = cannotBuffer ((int) (periodsNeeded * loopPeriod), (int) ahead, (int) loopPeriod, (int) maxBuffer);
            return false;
        }
    }

    // Never asks for fewer than 16 frames.
    snd_pcm_uframes_t period = (snd_pcm_uframes_t) juce::jmax (16, wantedPeriod);
    dir = 0;
    if (const int result = snd_pcm_hw_params_set_period_size_near (handle, hw, &period, &dir); result < 0)
    {
        error = describe (result);
        return false;
    }

    const auto aheadUnit = loopPeriod > 0 ? loopPeriod : period;
    // E.g. loopPeriod 512, ahead 2, room asked, own period 256: 2*512 + max(512, 256) = 1536
    // frames.
    const auto needed = juce::jmax ((snd_pcm_uframes_t) 1,
                                    ahead * aheadUnit + (roomForMovedPeriod ? std::max (loopPeriod, period) : 0));
    snd_pcm_uframes_t atLeast = needed;
    if (snd_pcm_hw_params_set_buffer_size_min (handle, hw, &atLeast) < 0)
    {
        error = cannotBuffer ((int) needed, (int) ahead, (int) aheadUnit, (int) maxBuffer);
        return false;
    }

    // A buffer of one period runs over (or out) whenever that period is moved
    // a little late, so two at least where the card holds them at the period
    // chosen; asked only now, so that it never changes the period, and a card
    // that holds one period still opens.
    snd_pcm_hw_params_t* twoPeriods = nullptr;
    snd_pcm_hw_params_alloca (&twoPeriods);
    // Tried on a copy so that a card refusing two periods leaves hw as it was.
    snd_pcm_hw_params_copy (twoPeriods, hw);
    if (snd_pcm_uframes_t two = std::max (needed, 2 * period);
        snd_pcm_hw_params_set_buffer_size_min (handle, twoPeriods, &two) >= 0)
        snd_pcm_hw_params_copy (hw, twoPeriods);

    // The floors set above keep the nearest size from falling below needed; four periods is aimed
    // at when that is larger.
    snd_pcm_uframes_t buffer = std::max (needed, 4 * period);
    if (const int result = snd_pcm_hw_params_set_buffer_size_near (handle, hw, &buffer); result < 0)
    {
        error = describe (result);
        return false;
    }
    return true;
}

bool AlsaPcm::configure (unsigned int sampleRate, int numChannels, int wantedPeriod, BufferNeed need)
{
    if (handle == nullptr)
        return false;

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca (&hw);
    if (snd_pcm_hw_params_any (handle, hw) < 0)
    {
        error = "Broken configuration for this PCM: no configurations available";
        return false;
    }

    // Interleaved access is preferred; read and write pick the matching ALSA call and strides from
    // this flag.
    if (snd_pcm_hw_params_set_access (handle, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0)
        interleaved = true;
    else if (snd_pcm_hw_params_set_access (handle, hw, SND_PCM_ACCESS_RW_NONINTERLEAVED) >= 0)
        interleaved = false;
    else
    {
        error = "The device \"" + deviceId + "\" offers no read/write access";
        return false;
    }

    struct Candidate
    {
        snd_pcm_format_t alsa;
        SampleFormat ours;
        int bytes, bits;
    };
    // The first format the PCM accepts wins, in this order: float, then 32-, 24- in 3 bytes, and
    // 16-bit integer.
    static constexpr Candidate candidates[] = { { SND_PCM_FORMAT_FLOAT_LE, SampleFormat::float32, 4, 32 },
                                                { SND_PCM_FORMAT_S32_LE, SampleFormat::int32, 4, 32 },
                                                { SND_PCM_FORMAT_S24_3LE, SampleFormat::int24in3, 3, 24 },
                                                { SND_PCM_FORMAT_S16_LE, SampleFormat::int16, 2, 16 } };
    // 0 marks that no format was accepted.
    bitDepth = 0;
    for (const auto& c : candidates)
    {
        if (snd_pcm_hw_params_set_format (handle, hw, c.alsa) >= 0)
        {
            format = c.ours;
            bytesPerSample = c.bytes;
            bitDepth = c.bits;
            break;
        }
    }
    if (bitDepth == 0)
    {
        error = "device doesn't support a compatible PCM format";
        return false;
    }

    unsigned int grantedRate = sampleRate;
    int dir = 0;
    int result = 0;
    // The rate is taken as near as the card gives and read back after the parameters are applied;
    // the channel count must match exactly.
    if ((result = snd_pcm_hw_params_set_rate_near (handle, hw, &grantedRate, nullptr)) < 0
        || (result = snd_pcm_hw_params_set_channels (handle, hw, (unsigned int) numChannels)) < 0)
    {
        error = describe (result);
        return false;
    }

    // Room for the period being moved besides the silence ahead lets the
    // loop write each block at once; a card whose buffer holds only two
    // periods (as some fix it) writes each block as soon as a period has
    // played instead, with the same silence ahead and so the same latency.
    // The room is never bought with another period: on such a card it exists
    // only at a longer one, and where the card runs one interrupt interval
    // for both directions (as some professional cards do), the output's
    // longer period would move the interrupt under an input set up for the
    // shorter one, which then runs over at every turn. So where the room
    // changes the period, the period the card gives without it decides,
    // whether the card lists its sizes or gives a range.
    snd_pcm_hw_params_t *withRoom = nullptr, *withoutRoom = nullptr;
    snd_pcm_hw_params_alloca (&withRoom);
    snd_pcm_hw_params_alloca (&withoutRoom);
    snd_pcm_hw_params_copy (withRoom, hw);
    snd_pcm_hw_params_copy (withoutRoom, hw);
    // Both plans are tried on copies of the same narrowed space, so neither attempt affects the
    // other.
    const bool roomFits = chooseBuffer (withRoom, wantedPeriod, need, true);
    // When only the plan with room fits, it stands in for the plan without, and the period
    // comparison below then finds them equal.
    if (! chooseBuffer (withoutRoom, wantedPeriod, need, false))
    {
        if (! roomFits)
            return false;
        snd_pcm_hw_params_copy (withoutRoom, withRoom);
    }
    // A plan that failed may have left a message although another one fits.
    error.clear();
    snd_pcm_uframes_t periodWithRoom = 0, periodWithoutRoom = 0;
    snd_pcm_hw_params_get_period_size (withRoom, &periodWithRoom, &dir);
    snd_pcm_hw_params_get_period_size (withoutRoom, &periodWithoutRoom, &dir);
    // The room is used only when it leaves the period unchanged, e.g. with room 512 and without
    // 256, the 256-frame plan is applied.
    hw = roomFits && periodWithRoom == periodWithoutRoom ? withRoom : withoutRoom;
    if ((result = snd_pcm_hw_params (handle, hw)) < 0)
    {
        error = describe (result);
        return false;
    }

    snd_pcm_uframes_t grantedPeriod = 0, grantedBuffer = 0;
    snd_pcm_hw_params_get_period_size (hw, &grantedPeriod, &dir);
    snd_pcm_hw_params_get_buffer_size (hw, &grantedBuffer);
    snd_pcm_hw_params_get_rate (hw, &grantedRate, &dir);

    // Starting and stopping is the I/O thread's business: the stream never
    // starts by itself and never stops at an xrun, which the thread recovers.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca (&sw);
    // avail_min of one period makes wait report ready only when a whole period can move; the start
    // threshold at the boundary keeps the stream from starting on its own.
    snd_pcm_uframes_t boundary = 0;
    if ((result = snd_pcm_sw_params_current (handle, sw)) < 0
        || (result = snd_pcm_sw_params_get_boundary (sw, &boundary)) < 0
        || (result = snd_pcm_sw_params_set_avail_min (handle, sw, grantedPeriod)) < 0
        || (result = snd_pcm_sw_params_set_start_threshold (handle, sw, boundary)) < 0
        || (result = snd_pcm_sw_params_set_stop_threshold (handle, sw, grantedBuffer)) < 0
        || (result = snd_pcm_sw_params (handle, sw)) < 0)
    {
        error = describe (result);
        return false;
    }

    rate = grantedRate;
    channels = numChannels;
    periodFrames = (int) grantedPeriod;
    bufferFrames = (int) grantedBuffer;
    // The xrun count starts from zero with each configure.
    xruns = 0;

    // One period of every channel in the device's format, for either layout.
    scratch.assign ((size_t) (periodFrames * channels * bytesPerSample), 0);
    channelAreas.resize ((size_t) channels);
    for (int c = 0; c < channels; ++c)
        channelAreas[(size_t) c] = scratch.data() + (size_t) (c * periodFrames * bytesPerSample);
    return true;
}

// Strides select the layout: interleaved moves bytesPerSample between channels and a whole frame
// per sample; non-interleaved moves a channel's slice between channels and bytesPerSample per
// sample.
void AlsaPcm::convertFromDevice (const std::uint8_t* bytes, float* const* destination, int numChannels, int offset,
                                 int frames, int channelStride, int sampleStride) const noexcept
{
    // Only channels both sides have are converted; extra device channels are dropped.
    const int n = juce::jmin (numChannels, channels);
    for (int c = 0; c < n; ++c)
    {
        float* out = destination[c];
        // A null destination channel is skipped, not written.
        if (out == nullptr)
            continue;
        out += offset;
        const std::uint8_t* p = bytes + c * channelStride;
        for (int i = 0; i < frames; ++i, p += sampleStride)
        {
            switch (format)
            {
                case SampleFormat::float32:
                {
                    float v;
                    std::memcpy (&v, p, sizeof v);
                    // Floats beyond full scale pass through; only non-finite values become 0.
                    out[i] = std::isfinite (v) ? v : 0.0f;
                    break;
                }
                case SampleFormat::int32:
                {
                    std::int32_t v;
                    std::memcpy (&v, p, sizeof v);
                    out[i] = fromInt (v, 2147483648.0);
                    break;
                }
                case SampleFormat::int24in3:
                {
                    // The three little-endian bytes fill the top of a 32-bit word and the
                    // arithmetic shift right by 8 restores the sign, e.g. bytes 00 00 80 give
                    // -8388608, read as -1.0.
                    std::int32_t v = (std::int32_t) ((std::uint32_t) p[0] << 8 | (std::uint32_t) p[1] << 16
                                                     | (std::uint32_t) p[2] << 24)
                                     >> 8;
                    out[i] = fromInt (v, 8388608.0);
                    break;
                }
                case SampleFormat::int16:
                {
                    std::int16_t v;
                    std::memcpy (&v, p, sizeof v);
                    out[i] = fromInt (v, 32768.0);
                    break;
                }
            }
        }
    }
    // Destination channels the device lacks are cleared for the same frames, so the caller never
    // sees stale data.
    for (int c = n; c < numChannels; ++c)
        if (destination[c] != nullptr)
            juce::FloatVectorOperations::clear (destination[c] + offset, frames);
}

// Loops over every device channel; a missing or null source channel is written as silence.
void AlsaPcm::convertToDevice (const float* const* source, std::uint8_t* bytes, int numChannels, int offset,
                               int frames, int channelStride, int sampleStride) const noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        const float* in = c < numChannels && source[c] != nullptr ? source[c] + offset : nullptr;
        std::uint8_t* p = bytes + c * channelStride;
        for (int i = 0; i < frames; ++i, p += sampleStride)
        {
            const float s = in != nullptr ? in[i] : 0.0f;
            switch (format)
            {
                case SampleFormat::float32:
                {
                    // Clipped like the integer formats, so what reaches the card does not
                    // depend on the format it chose.
                    const float v = std::isfinite (s) ? juce::jlimit (-1.0f, 1.0f, s) : 0.0f;
                    std::memcpy (p, &v, sizeof v);
                    break;
                }
                case SampleFormat::int32:
                {
                    // The clamp catches +1.0, which scales to 2147483648 and would not fit int32.
                    const auto v = (std::int32_t) juce::jlimit<std::int64_t> (INT32_MIN, INT32_MAX, toInt (s, 2147483648.0));
                    std::memcpy (p, &v, sizeof v);
                    break;
                }
                case SampleFormat::int24in3:
                {
                    const auto v = (std::int32_t) juce::jlimit<std::int64_t> (-8388608, 8388607, toInt (s, 8388608.0));
                    // Stored low byte first, three bytes per sample.
                    p[0] = (std::uint8_t) (v & 0xff);
                    p[1] = (std::uint8_t) ((v >> 8) & 0xff);
                    p[2] = (std::uint8_t) ((v >> 16) & 0xff);
                    break;
                }
                case SampleFormat::int16:
                {
                    const auto v = (std::int16_t) juce::jlimit<std::int64_t> (-32768, 32767, toInt (s, 32768.0));
                    std::memcpy (p, &v, sizeof v);
                    break;
                }
            }
        }
    }
}

long AlsaPcm::read (float* const* destination, int numChannels, int offset, int frames) noexcept
{
    // Capped at one period because scratch holds only that much.
    frames = juce::jmin (frames, periodFrames);
    if (handle == nullptr || frames <= 0)
        return 0;

    const snd_pcm_sframes_t got = interleaved ? snd_pcm_readi (handle, scratch.data(), (snd_pcm_uframes_t) frames)
                                              : snd_pcm_readn (handle, channelAreas.data(), (snd_pcm_uframes_t) frames);
    // Nothing ready on the non-blocking PCM is reported as 0 frames, not as an error.
    if (got == -EAGAIN)
        return 0;
    if (got <= 0)
        return (long) got;

    // Only the frames actually read are converted.
    if (interleaved)
        convertFromDevice (scratch.data(), destination, numChannels, offset, (int) got, bytesPerSample,
                           channels * bytesPerSample);
    else
        convertFromDevice (scratch.data(), destination, numChannels, offset, (int) got, periodFrames * bytesPerSample,
                           bytesPerSample);
    return (long) got;
}

long AlsaPcm::write (const float* const* source, int numChannels, int offset, int frames) noexcept
{
    frames = juce::jmin (frames, periodFrames);
    if (handle == nullptr || frames <= 0)
        return 0;

    // Samples are converted into scratch before the write call; for the non-interleaved layout
    // channelAreas point into the same scratch.
    if (interleaved)
        convertToDevice (source, scratch.data(), numChannels, offset, frames, bytesPerSample, channels * bytesPerSample);
    else
        convertToDevice (source, scratch.data(), numChannels, offset, frames, periodFrames * bytesPerSample,
                         bytesPerSample);

    const snd_pcm_sframes_t done = interleaved
                                       ? snd_pcm_writei (handle, scratch.data(), (snd_pcm_uframes_t) frames)
                                       : snd_pcm_writen (handle, channelAreas.data(), (snd_pcm_uframes_t) frames);
    if (done == -EAGAIN)
        return 0;
    // May be fewer frames than asked, or a negative ALSA error for the caller to recover from.
    return (long) done;
}

// Loops because write moves at most one period, e.g. 1024 frames with 256-frame periods take four
// writes. Stops at the first write that moves nothing: it returns the partial count if some frames
// went, else that write's 0 or error.
long AlsaPcm::writeSilence (int frames) noexcept
{
    long total = 0;
    while (total < frames)
    {
        const long done = write (nullptr, 0, 0, frames - (int) total);
        if (done <= 0)
            return total > 0 ? total : done;
        total += done;
    }
    return total;
}

// Each wrapper gives -EBADFD when the PCM never opened.
int AlsaPcm::wait (int timeoutMs) noexcept { return handle != nullptr ? snd_pcm_wait (handle, timeoutMs) : -EBADFD; }
int AlsaPcm::prepare() noexcept { return handle != nullptr ? snd_pcm_prepare (handle) : -EBADFD; }
int AlsaPcm::start() noexcept { return handle != nullptr ? snd_pcm_start (handle) : -EBADFD; }
int AlsaPcm::drop() noexcept { return handle != nullptr ? snd_pcm_drop (handle) : -EBADFD; }

int AlsaPcm::recover (int alsaError) noexcept
{
    if (handle == nullptr)
        return -EBADFD;
    // Only -EPIPE, an overrun or underrun, is counted; a suspend or other error is not.
    if (alsaError == -EPIPE)
        ++xruns;
    // The last argument 1 keeps snd_pcm_recover from printing its own message.
    return snd_pcm_recover (handle, alsaError, 1);
}
} // namespace corvane
