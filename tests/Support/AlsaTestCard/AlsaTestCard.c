/* A stand-in sound card for the device tests: an ALSA I/O plug-in that plays
 * into a file and records from one, in any of the sample formats and layouts
 * a card may offer, paced by a timer like a card's clock or as fast as asked.
 * The tests prove the program's own ALSA device on real sample values with it,
 * and make it run out, go away or refuse a rate, which no machine's card does
 * on demand.
 *
 * A test's private ALSA configuration names the library and defines cards:
 *
 *   pcm_type.corvane_card { lib "/path/libasound_module_pcm_corvane_card.so" }
 *   pcm.card {
 *       type corvane_card
 *       formats "S24_3LE"
 *       access noninterleaved
 *       channels 2
 *       rates "44100 48000"
 *       realtime false
 *       infile "/tmp/x/in.raw"
 *       outfile "/tmp/x/out.raw"
 *   }
 *
 * One definition serves both directions: opened for capture it reads infile,
 * for playback it writes outfile. Options (all optional):
 *
 *   formats "A B ..."    FLOAT_LE S32_LE S24_LE S24_3LE S16_LE U8, offered in
 *                        that order whatever order they are given in
 *                        (default "FLOAT_LE S32_LE S24_3LE S16_LE")
 *   access A             interleaved | noninterleaved | both (default both);
 *                        read/write access only, no mmap
 *   channels N           or channels_min N / channels_max N (default 2, at
 *                        most 256)
 *   rates "R1 R2 ..."    or rate N, or rate_min N / rate_max N
 *                        (default "44100 48000")
 *   period_min N         frames (default 16); period_max N (default 8192).
 *                        ALSA's plug-in interface limits periods in bytes:
 *                        the limits are exact for a card with one format and
 *                        one channel count, otherwise they hold for the
 *                        smallest and largest frame
 *   periods_min N        periods in the buffer (default 2); periods_max N (32)
 *   buffer_min N         frames (default none); buffer_max N (default none),
 *                        bytes as for the period limits
 *   realtime B           true (default): the card's position moves one period
 *                        at each tick of a timer at the granted rate, from
 *                        snd_pcm_start until a stop. Like a card, it runs out
 *                        (playback) or over (capture) when the application
 *                        falls behind by the stop threshold (ALSA's default:
 *                        the buffer size), and then reports an xrun (-EPIPE).
 *                        false: playback takes and capture gives as much as
 *                        is asked at once (a full buffer is always ready),
 *                        never running out or over by itself
 *   infile PATH          capture: raw 32-bit floats in the machine's byte
 *                        order (little-endian here), interleaved with the
 *                        granted channel count. Frame n after each prepare is
 *                        the file's frame n; past the end the file starts again
 *                        (loop true, the default) or silence follows (loop
 *                        false). Values are converted to the granted format as
 *                        a converter would: non-finite values become 0 and
 *                        values beyond +-1 clip in the integer formats (a
 *                        float card hands them over untouched, NaN included).
 *                        Without infile, capture gives silence
 *   outfile PATH         playback: every frame the application writes, in
 *                        order (including frames dropped before they played),
 *                        converted from the granted format to raw 32-bit
 *                        floats (integers divided by 2^(bits-1)), interleaved
 *                        with the granted channel count; emptied when the PCM
 *                        is opened for playback. Written at once, so complete
 *                        at any time. Without outfile, playback goes nowhere
 *   xrun_after N         once N periods have been moved (read or written,
 *                        counted from the PCM's open), the card reports one
 *                        xrun at its next position update; once per open
 *   disconnect_after N   once N periods have been moved, the card is gone (a
 *                        pulled USB card): its state is DISCONNECTED and every
 *                        call that touches it fails with -ENODEV, poll
 *                        included, until it is closed; a new open finds the
 *                        card again
 *   present_file PATH    the card exists only while this file does: opening
 *                        fails with -ENOENT without it, and an open card is
 *                        gone (as above) from the first call after the file
 *                        was removed
 *   busy B               true: every open fails with -EBUSY, as when another
 *                        program holds the card
 *   logfile PATH         appends a line per event: "open playback",
 *                        "hw_params S16_LE interleaved 2 48000 256 1024"
 *                        (format, access, channels, rate, period and buffer
 *                        frames), "prepare", "start", "stop", "xrun",
 *                        "disconnect", "close"
 *
 * Errors are negative errno values, as a card's: an unknown option or a bad
 * value -EINVAL, a file that cannot be opened its errno.
 *
 * Poll descriptors: an eventfd that is readable exactly while the card is
 * ready (avail reaches avail_min) or in error, and in realtime mode the
 * period timer (a timerfd), whose ticks wake a poll when the card moves. So
 * snd_pcm_wait and poll work as on a card. Linking (snd_pcm_link) is not
 * possible: ALSA's plug-in interface has no link operation.
 *
 * One thread at a time per opened PCM, as ALSA asks of its applications.
 */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#include <poll.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#define MAX_RATES 32
#define MAX_CHANNELS 256

/* In the order a card offers them; the application chooses among them. */
static const snd_pcm_format_t knownFormats[] = { SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE,
                                                 SND_PCM_FORMAT_S24_LE,   SND_PCM_FORMAT_S24_3LE,
                                                 SND_PCM_FORMAT_S16_LE,   SND_PCM_FORMAT_U8 };
#define NUM_KNOWN_FORMATS (sizeof knownFormats / sizeof knownFormats[0])

typedef struct
{
    snd_pcm_ioplug_t io;

    /* What the definition allows. */
    int formatOffered[NUM_KNOWN_FORMATS];
    int interleavedOffered, nonInterleavedOffered;
    unsigned int channelsMin, channelsMax;
    unsigned int rates[MAX_RATES], numRates, rateMin, rateMax;
    unsigned int periodMin, periodMax, periodsMin, periodsMax, bufferMin, bufferMax;
    int realtime, loop;
    long xrunAfter, disconnectAfter; /* periods; -1 for never */
    char* presentFile;

    /* Capture data: interleaved floats, read at open. */
    float* input;
    size_t inputSamples;

    int outFd, logFd, readyFd, timerFd;
    int readyLatched;

    /* The stream: frames moved by the application since prepare (and since
       open), timer ticks since start, and the position while stopped. */
    uint64_t moved, movedTotal, ticks, frozenPosition;
    snd_pcm_uframes_t lastPointer, boundary, availMin, stopThreshold;
    int running, xrunPending, xrunDone, gone;
} Card;

static void logLine (Card* card, const char* format, ...)
{
    if (card->logFd < 0)
        return;
    char line[256];
    va_list args;
    va_start (args, format);
    int length = vsnprintf (line, sizeof line - 1, format, args);
    va_end (args);
    if (length < 0)
        return;
    if (length > (int) sizeof line - 2)
        length = (int) sizeof line - 2;
    line[length++] = '\n';
    /* One write per line, appended, so lines of both directions never mix. */
    if (write (card->logFd, line, (size_t) length) < 0)
        return;
}

static const char* streamName (const Card* card)
{
    return card->io.stream == SND_PCM_STREAM_PLAYBACK ? "playback" : "capture";
}

/* ---- sample conversion ---- */

static float clampUnit (float x)
{
    if (! isfinite (x))
        return 0.0f;
    return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
}

static int64_t toInteger (float x, int bits)
{
    const double scale = (double) (1LL << (bits - 1));
    int64_t v = llround ((double) clampUnit (x) * scale);
    const int64_t top = (1LL << (bits - 1)) - 1;
    return v > top ? top : (v < -top - 1 ? -top - 1 : v);
}

static float readSample (snd_pcm_format_t format, const uint8_t* p)
{
    switch (format)
    {
        case SND_PCM_FORMAT_FLOAT_LE:
        {
            float v;
            memcpy (&v, p, sizeof v);
            return v;
        }
        case SND_PCM_FORMAT_S32_LE:
        {
            int32_t v;
            memcpy (&v, p, sizeof v);
            return (float) ((double) v / 2147483648.0);
        }
        case SND_PCM_FORMAT_S24_LE:
        {
            uint32_t u;
            memcpy (&u, p, sizeof u);
            return (float) ((double) ((int32_t) (u << 8) >> 8) / 8388608.0);
        }
        case SND_PCM_FORMAT_S24_3LE:
        {
            const uint32_t u = (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16;
            return (float) ((double) ((int32_t) (u << 8) >> 8) / 8388608.0);
        }
        case SND_PCM_FORMAT_S16_LE:
        {
            int16_t v;
            memcpy (&v, p, sizeof v);
            return (float) ((double) v / 32768.0);
        }
        case SND_PCM_FORMAT_U8: return (float) (((double) p[0] - 128.0) / 128.0);
        default: return 0.0f;
    }
}

static void writeSample (snd_pcm_format_t format, uint8_t* p, float x)
{
    switch (format)
    {
        case SND_PCM_FORMAT_FLOAT_LE: memcpy (p, &x, sizeof x); break;
        case SND_PCM_FORMAT_S32_LE:
        {
            const int32_t v = (int32_t) toInteger (x, 32);
            memcpy (p, &v, sizeof v);
            break;
        }
        case SND_PCM_FORMAT_S24_LE:
        {
            const int32_t v = (int32_t) toInteger (x, 24);
            memcpy (p, &v, sizeof v);
            break;
        }
        case SND_PCM_FORMAT_S24_3LE:
        {
            const uint32_t v = (uint32_t) toInteger (x, 24);
            p[0] = (uint8_t) v;
            p[1] = (uint8_t) (v >> 8);
            p[2] = (uint8_t) (v >> 16);
            break;
        }
        case SND_PCM_FORMAT_S16_LE:
        {
            const int16_t v = (int16_t) toInteger (x, 16);
            memcpy (p, &v, sizeof v);
            break;
        }
        case SND_PCM_FORMAT_U8: p[0] = (uint8_t) (toInteger (x, 8) + 128); break;
        default: break;
    }
}

static uint8_t* sampleAt (const snd_pcm_channel_area_t* area, snd_pcm_uframes_t frame)
{
    return (uint8_t*) area->addr + (area->first + frame * area->step) / 8;
}

/* ---- the card's position and readiness ---- */

static void setTimer (Card* card, int on)
{
    if (card->timerFd < 0)
        return;
    struct itimerspec spec;
    memset (&spec, 0, sizeof spec);
    if (on)
    {
        const long long ns = (long long) card->io.period_size * 1000000000LL / (long long) card->io.rate;
        spec.it_interval.tv_sec = (time_t) (ns / 1000000000LL);
        spec.it_interval.tv_nsec = (long) (ns % 1000000000LL);
        spec.it_value = spec.it_interval;
    }
    timerfd_settime (card->timerFd, 0, &spec, NULL);
    uint64_t expirations;
    if (! on && read (card->timerFd, &expirations, sizeof expirations) < 0)
        return; /* nothing was pending */
}

static uint64_t hardwarePosition (const Card* card)
{
    if (! card->running)
        return card->frozenPosition;
    if (card->realtime)
        return card->ticks * card->io.period_size;
    /* As fast as asked: playback has played all it was given, capture has a
       full buffer ready beyond what was read. */
    return card->io.stream == SND_PCM_STREAM_PLAYBACK ? card->moved : card->moved + card->io.buffer_size;
}

static int64_t availableFrames (const Card* card)
{
    const int64_t hw = (int64_t) hardwarePosition (card);
    if (card->io.stream == SND_PCM_STREAM_PLAYBACK)
        return (int64_t) card->io.buffer_size + hw - (int64_t) card->moved;
    return hw - (int64_t) card->moved;
}

static void goGone (Card* card)
{
    if (card->gone)
        return;
    card->gone = 1;
    card->frozenPosition = hardwarePosition (card);
    card->running = 0;
    setTimer (card, 0);
    snd_pcm_ioplug_set_state (&card->io, SND_PCM_STATE_DISCONNECTED);
    logLine (card, "disconnect");
}

static void raiseXrun (Card* card)
{
    card->frozenPosition = hardwarePosition (card);
    card->running = 0;
    card->xrunPending = 1;
    setTimer (card, 0);
    logLine (card, "xrun");
}

/* Brings the position up to date and finds out whether the card ran out,
   over or away since the last look. */
static void update (Card* card)
{
    if (card->gone)
        return;
    if (card->presentFile != NULL && access (card->presentFile, F_OK) != 0)
    {
        goGone (card);
        return;
    }
    if (card->timerFd >= 0 && card->running)
    {
        uint64_t expirations = 0;
        if (read (card->timerFd, &expirations, sizeof expirations) == (ssize_t) sizeof expirations)
            card->ticks += expirations;
    }
    if (! card->running || card->xrunPending)
        return;

    const uint64_t period = card->io.period_size;
    if (card->xrunAfter >= 0 && ! card->xrunDone && card->movedTotal >= (uint64_t) card->xrunAfter * period)
    {
        card->xrunDone = 1;
        raiseXrun (card);
        return;
    }
    if (card->realtime && availableFrames (card) >= (int64_t) card->stopThreshold)
        raiseXrun (card);
}

/* The ready descriptor mirrors the card's state: readable while a poll
   should return. */
static void syncReady (Card* card)
{
    const int wanted = card->gone || card->xrunPending || availableFrames (card) >= (int64_t) card->availMin;
    if (wanted == card->readyLatched)
        return;
    if (wanted)
    {
        const uint64_t one = 1;
        if (write (card->readyFd, &one, sizeof one) < 0)
            return;
    }
    else
    {
        uint64_t value;
        if (read (card->readyFd, &value, sizeof value) < 0)
            return;
    }
    card->readyLatched = wanted;
}

/* ---- callbacks ---- */

static int cardStart (snd_pcm_ioplug_t* io)
{
    Card* card = io->private_data;
    update (card);
    if (card->gone)
        return -ENODEV;
    /* A card refuses to start playing an empty buffer that it would run out of at once. */
    if (io->stream == SND_PCM_STREAM_PLAYBACK && card->moved == 0 && card->stopThreshold < card->boundary)
        return -EPIPE;
    card->running = 1;
    card->ticks = 0;
    setTimer (card, card->realtime);
    logLine (card, "start");
    syncReady (card);
    return 0;
}

static int cardStop (snd_pcm_ioplug_t* io)
{
    Card* card = io->private_data;
    if (card->running)
        card->frozenPosition = hardwarePosition (card);
    card->running = 0;
    setTimer (card, 0);
    logLine (card, "stop");
    syncReady (card);
    return 0;
}

static snd_pcm_sframes_t cardPointer (snd_pcm_ioplug_t* io)
{
    Card* card = io->private_data;
    update (card);
    if (card->xrunPending)
    {
        syncReady (card);
        return -EPIPE;
    }
    if (! card->gone)
        card->lastPointer = (snd_pcm_uframes_t) (hardwarePosition (card) % card->boundary);
    syncReady (card);
    return (snd_pcm_sframes_t) card->lastPointer;
}

static int writeOutput (Card* card, const float* samples, size_t count)
{
    const uint8_t* bytes = (const uint8_t*) samples;
    size_t left = count * sizeof (float);
    while (left > 0)
    {
        const ssize_t done = write (card->outFd, bytes, left);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            return -errno;
        }
        bytes += done;
        left -= (size_t) done;
    }
    return 0;
}

static snd_pcm_sframes_t cardTransfer (snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                       snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
{
    Card* card = io->private_data;
    update (card);
    if (card->gone)
        return -ENODEV;
    if (card->xrunPending)
        return -EPIPE;

    const unsigned int channels = io->channels;
    if (io->stream == SND_PCM_STREAM_PLAYBACK)
    {
        if (card->outFd >= 0)
        {
            float chunk[1024];
            size_t used = 0;
            for (snd_pcm_uframes_t f = 0; f < size; ++f)
            {
                for (unsigned int c = 0; c < channels; ++c)
                    chunk[used++] = readSample (io->format, sampleAt (&areas[c], offset + f));
                if (used + channels > sizeof chunk / sizeof chunk[0] || f + 1 == size)
                {
                    const int err = writeOutput (card, chunk, used);
                    if (err < 0)
                        return err;
                    used = 0;
                }
            }
        }
    }
    else
    {
        const size_t inputFrames = card->inputSamples / channels;
        for (snd_pcm_uframes_t f = 0; f < size; ++f)
        {
            uint64_t frame = card->moved + f;
            const int have = inputFrames > 0 && (card->loop || frame < inputFrames);
            if (have)
                frame %= inputFrames;
            for (unsigned int c = 0; c < channels; ++c)
                writeSample (io->format, sampleAt (&areas[c], offset + f),
                             have ? card->input[frame * channels + c] : 0.0f);
        }
    }

    card->moved += size;
    card->movedTotal += size;
    if (card->disconnectAfter >= 0 && card->movedTotal >= (uint64_t) card->disconnectAfter * io->period_size)
        goGone (card);
    syncReady (card);
    return (snd_pcm_sframes_t) size;
}

static int cardPrepare (snd_pcm_ioplug_t* io)
{
    Card* card = io->private_data;
    update (card);
    if (card->gone)
        return -ENODEV;
    setTimer (card, 0);
    card->running = 0;
    card->moved = card->ticks = card->frozenPosition = 0;
    card->lastPointer = 0;
    card->xrunPending = 0;
    logLine (card, "prepare");
    syncReady (card);
    return 0;
}

static const char* accessName (snd_pcm_access_t access)
{
    return access == SND_PCM_ACCESS_RW_NONINTERLEAVED ? "noninterleaved" : "interleaved";
}

static int cardHwParams (snd_pcm_ioplug_t* io, snd_pcm_hw_params_t* params)
{
    Card* card = io->private_data;
    update (card);
    if (card->gone)
        return -ENODEV;
    /* What ALSA itself takes as boundary, until sw_params tells it. */
    card->boundary = io->buffer_size;
    while (card->boundary * 2 <= LONG_MAX - io->buffer_size)
        card->boundary *= 2;
    card->availMin = io->period_size;
    card->stopThreshold = io->buffer_size;
    logLine (card, "hw_params %s %s %u %u %lu %lu", snd_pcm_format_name (io->format), accessName (io->access),
             io->channels, io->rate, (unsigned long) io->period_size, (unsigned long) io->buffer_size);
    return 0;
}

static int cardSwParams (snd_pcm_ioplug_t* io, snd_pcm_sw_params_t* params)
{
    Card* card = io->private_data;
    snd_pcm_uframes_t value;
    if (snd_pcm_sw_params_get_boundary (params, &value) >= 0 && value > 0)
        card->boundary = value;
    if (snd_pcm_sw_params_get_avail_min (params, &value) >= 0)
        card->availMin = value > 0 ? value : 1;
    if (snd_pcm_sw_params_get_stop_threshold (params, &value) >= 0)
        card->stopThreshold = value;
    syncReady (card);
    return 0;
}

static int cardPollCount (snd_pcm_ioplug_t* io)
{
    const Card* card = io->private_data;
    return card->timerFd >= 0 ? 2 : 1;
}

static int cardPollDescriptors (snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int space)
{
    const Card* card = io->private_data;
    const unsigned int count = card->timerFd >= 0 ? 2 : 1;
    if (space < count)
        return -EINVAL;
    pfd[0].fd = card->readyFd;
    pfd[0].events = POLLIN;
    pfd[0].revents = 0;
    if (count == 2)
    {
        pfd[1].fd = card->timerFd;
        pfd[1].events = POLLIN;
        pfd[1].revents = 0;
    }
    return (int) count;
}

static int cardPollRevents (snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds, unsigned short* revents)
{
    Card* card = io->private_data;
    update (card);
    syncReady (card);
    if (card->gone)
        *revents = POLLERR;
    else if (card->xrunPending)
    {
        /* As a card's driver does: the stream is in xrun before the poll says so. */
        if (io->state == SND_PCM_STATE_RUNNING)
            snd_pcm_ioplug_set_state (io, SND_PCM_STATE_XRUN);
        *revents = POLLERR;
    }
    else if (card->readyLatched)
        *revents = io->stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN;
    else
        *revents = 0;
    return 0;
}

static void freeCard (Card* card)
{
    if (card->outFd >= 0)
        close (card->outFd);
    if (card->readyFd >= 0)
        close (card->readyFd);
    if (card->timerFd >= 0)
        close (card->timerFd);
    if (card->logFd >= 0)
        close (card->logFd);
    free (card->input);
    free (card->presentFile);
    free (card);
}

static int cardClose (snd_pcm_ioplug_t* io)
{
    Card* card = io->private_data;
    logLine (card, "close");
    freeCard (card);
    return 0;
}

static const snd_pcm_ioplug_callback_t callbacks = {
    .start = cardStart,
    .stop = cardStop,
    .pointer = cardPointer,
    .transfer = cardTransfer,
    .close = cardClose,
    .hw_params = cardHwParams,
    .sw_params = cardSwParams,
    .prepare = cardPrepare,
    .poll_descriptors_count = cardPollCount,
    .poll_descriptors = cardPollDescriptors,
    .poll_revents = cardPollRevents,
};

/* ---- configuration ---- */

/* Calls take (word) for each word of a string ("a b, c") or each member of a
   compound (strings or integers); stops at the first error. */
static int forEachWord (snd_config_t* node, int (*take) (Card*, const char*), Card* card)
{
    if (snd_config_get_type (node) == SND_CONFIG_TYPE_COMPOUND)
    {
        snd_config_iterator_t i, next;
        snd_config_for_each (i, next, node)
        {
            snd_config_t* member = snd_config_iterator_entry (i);
            char* text = NULL;
            if (snd_config_get_ascii (member, &text) < 0)
                return -EINVAL;
            const int err = take (card, text);
            free (text);
            if (err < 0)
                return err;
        }
        return 0;
    }

    char* text = NULL;
    if (snd_config_get_ascii (node, &text) < 0)
        return -EINVAL;
    int err = 0;
    char* save = NULL;
    for (char* word = strtok_r (text, " ,\t", &save); word != NULL && err >= 0; word = strtok_r (NULL, " ,\t", &save))
        err = take (card, word);
    free (text);
    return err;
}

static int takeFormat (Card* card, const char* word)
{
    const snd_pcm_format_t format = snd_pcm_format_value (word);
    for (size_t i = 0; i < NUM_KNOWN_FORMATS; ++i)
        if (knownFormats[i] == format)
        {
            card->formatOffered[i] = 1;
            return 0;
        }
    SNDERR ("corvane_card: unsupported format %s", word);
    return -EINVAL;
}

static int takeRate (Card* card, const char* word)
{
    char* end = NULL;
    const long rate = strtol (word, &end, 10);
    if (end == word || *end != '\0' || rate <= 0 || card->numRates >= MAX_RATES)
    {
        SNDERR ("corvane_card: bad rate %s", word);
        return -EINVAL;
    }
    card->rates[card->numRates++] = (unsigned int) rate;
    return 0;
}

static int getUnsigned (snd_config_t* node, const char* id, unsigned int* value)
{
    long v;
    if (snd_config_get_integer (node, &v) < 0 || v < 0 || v > (long) UINT_MAX)
    {
        SNDERR ("corvane_card: %s needs a whole number of at least 0", id);
        return -EINVAL;
    }
    *value = (unsigned int) v;
    return 0;
}

static int getBool (snd_config_t* node, const char* id, int* value)
{
    const int v = snd_config_get_bool (node);
    if (v < 0)
    {
        SNDERR ("corvane_card: %s needs true or false", id);
        return -EINVAL;
    }
    *value = v;
    return 0;
}

static int getPath (snd_config_t* node, const char* id, const char** value)
{
    if (snd_config_get_string (node, value) < 0 || **value == '\0')
    {
        SNDERR ("corvane_card: %s needs a file name", id);
        return -EINVAL;
    }
    return 0;
}

static int readInput (Card* card, const char* path)
{
    const int fd = open (path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        const int err = -errno;
        SNDERR ("corvane_card: cannot read %s", path);
        return err;
    }
    struct stat info;
    int err = 0;
    if (fstat (fd, &info) < 0)
        err = -errno;
    else
    {
        card->inputSamples = (size_t) info.st_size / sizeof (float);
        card->input = malloc (card->inputSamples * sizeof (float) + 1);
        if (card->input == NULL)
            err = -ENOMEM;
        size_t got = 0;
        while (err == 0 && got < card->inputSamples * sizeof (float))
        {
            const ssize_t n = read (fd, (char*) card->input + got, card->inputSamples * sizeof (float) - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                err = n < 0 ? -errno : -EIO;
            else
                got += (size_t) n;
        }
    }
    close (fd);
    return err;
}

static int parse (Card* card, snd_config_t* conf, snd_pcm_stream_t stream, int* busy)
{
    const char *inFile = NULL, *outFile = NULL, *logFile = NULL, *presentFile = NULL;
    unsigned int channels = 0;
    int formatsGiven = 0, err = 0;

    snd_config_iterator_t i, next;
    snd_config_for_each (i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry (i);
        const char* id;
        if (snd_config_get_id (n, &id) < 0 || strcmp (id, "comment") == 0 || strcmp (id, "type") == 0
            || strcmp (id, "hint") == 0)
            continue;

        if (strcmp (id, "formats") == 0)
        {
            formatsGiven = 1;
            err = forEachWord (n, takeFormat, card);
        }
        else if (strcmp (id, "access") == 0)
        {
            const char* text;
            if (snd_config_get_string (n, &text) < 0)
                err = -EINVAL;
            else if (strcmp (text, "interleaved") == 0)
                card->nonInterleavedOffered = 0;
            else if (strcmp (text, "noninterleaved") == 0)
                card->interleavedOffered = 0;
            else if (strcmp (text, "both") != 0)
                err = -EINVAL;
            if (err < 0)
                SNDERR ("corvane_card: access is interleaved, noninterleaved or both");
        }
        else if (strcmp (id, "channels") == 0)
        {
            err = getUnsigned (n, id, &channels);
            card->channelsMin = card->channelsMax = channels;
        }
        else if (strcmp (id, "channels_min") == 0)
            err = getUnsigned (n, id, &card->channelsMin);
        else if (strcmp (id, "channels_max") == 0)
            err = getUnsigned (n, id, &card->channelsMax);
        else if (strcmp (id, "rates") == 0 || strcmp (id, "rate") == 0)
            err = forEachWord (n, takeRate, card);
        else if (strcmp (id, "rate_min") == 0)
            err = getUnsigned (n, id, &card->rateMin);
        else if (strcmp (id, "rate_max") == 0)
            err = getUnsigned (n, id, &card->rateMax);
        else if (strcmp (id, "period_min") == 0)
            err = getUnsigned (n, id, &card->periodMin);
        else if (strcmp (id, "period_max") == 0)
            err = getUnsigned (n, id, &card->periodMax);
        else if (strcmp (id, "periods_min") == 0)
            err = getUnsigned (n, id, &card->periodsMin);
        else if (strcmp (id, "periods_max") == 0)
            err = getUnsigned (n, id, &card->periodsMax);
        else if (strcmp (id, "buffer_min") == 0)
            err = getUnsigned (n, id, &card->bufferMin);
        else if (strcmp (id, "buffer_max") == 0)
            err = getUnsigned (n, id, &card->bufferMax);
        else if (strcmp (id, "realtime") == 0)
            err = getBool (n, id, &card->realtime);
        else if (strcmp (id, "loop") == 0)
            err = getBool (n, id, &card->loop);
        else if (strcmp (id, "busy") == 0)
            err = getBool (n, id, busy);
        else if (strcmp (id, "xrun_after") == 0 || strcmp (id, "disconnect_after") == 0)
        {
            unsigned int periods = 0;
            err = getUnsigned (n, id, &periods);
            if (id[0] == 'x')
                card->xrunAfter = (long) periods;
            else
                card->disconnectAfter = (long) periods;
        }
        else if (strcmp (id, "infile") == 0)
            err = getPath (n, id, &inFile);
        else if (strcmp (id, "outfile") == 0)
            err = getPath (n, id, &outFile);
        else if (strcmp (id, "logfile") == 0)
            err = getPath (n, id, &logFile);
        else if (strcmp (id, "present_file") == 0)
            err = getPath (n, id, &presentFile);
        else
        {
            SNDERR ("corvane_card: unknown option %s", id);
            err = -EINVAL;
        }
        if (err < 0)
            return err;
    }

    if (! formatsGiven)
        for (size_t f = 0; f < NUM_KNOWN_FORMATS; ++f)
            card->formatOffered[f] = knownFormats[f] != SND_PCM_FORMAT_S24_LE && knownFormats[f] != SND_PCM_FORMAT_U8;
    if (card->channelsMin == 0 || card->channelsMax < card->channelsMin || card->channelsMax > MAX_CHANNELS
        || card->periodMin == 0
        || card->periodMax < card->periodMin || card->periodsMin < 1 || card->periodsMax < card->periodsMin
        || (card->bufferMax > 0 && card->bufferMax < card->bufferMin)
        || (card->rateMax > 0 && card->rateMax < card->rateMin))
    {
        SNDERR ("corvane_card: contradicting limits");
        return -EINVAL;
    }

    if (logFile != NULL && (card->logFd = open (logFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) < 0)
        return -errno;
    if (presentFile != NULL && (card->presentFile = strdup (presentFile)) == NULL)
        return -ENOMEM;
    if (stream == SND_PCM_STREAM_CAPTURE && inFile != NULL && (err = readInput (card, inFile)) < 0)
        return err;
    if (stream == SND_PCM_STREAM_PLAYBACK && outFile != NULL
        && (card->outFd = open (outFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) < 0)
    {
        err = -errno;
        SNDERR ("corvane_card: cannot write %s", outFile);
        return err;
    }
    return 0;
}

static int setLimits (Card* card)
{
    snd_pcm_ioplug_t* io = &card->io;
    unsigned int accesses[2], numAccesses = 0;
    if (card->interleavedOffered)
        accesses[numAccesses++] = SND_PCM_ACCESS_RW_INTERLEAVED;
    if (card->nonInterleavedOffered)
        accesses[numAccesses++] = SND_PCM_ACCESS_RW_NONINTERLEAVED;

    unsigned int formats[NUM_KNOWN_FORMATS], numFormats = 0, smallestSample = 8, largestSample = 1;
    for (size_t f = 0; f < NUM_KNOWN_FORMATS; ++f)
        if (card->formatOffered[f])
        {
            formats[numFormats++] = (unsigned int) knownFormats[f];
            const unsigned int bytes = (unsigned int) snd_pcm_format_physical_width (knownFormats[f]) / 8;
            smallestSample = bytes < smallestSample ? bytes : smallestSample;
            largestSample = bytes > largestSample ? bytes : largestSample;
        }
    if (numFormats == 0)
        return -EINVAL;
    const unsigned int smallestFrame = smallestSample * card->channelsMin;
    const unsigned int largestFrame = largestSample * card->channelsMax;

    int err;
    if ((err = snd_pcm_ioplug_set_param_list (io, SND_PCM_IOPLUG_HW_ACCESS, numAccesses, accesses)) < 0
        || (err = snd_pcm_ioplug_set_param_list (io, SND_PCM_IOPLUG_HW_FORMAT, numFormats, formats)) < 0
        || (err = snd_pcm_ioplug_set_param_minmax (io, SND_PCM_IOPLUG_HW_CHANNELS, card->channelsMin,
                                                    card->channelsMax))
               < 0
        || (err = snd_pcm_ioplug_set_param_minmax (io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, card->periodMin * smallestFrame,
                                                    card->periodMax * largestFrame))
               < 0
        || (err = snd_pcm_ioplug_set_param_minmax (io, SND_PCM_IOPLUG_HW_PERIODS, card->periodsMin, card->periodsMax))
               < 0
        || (err = snd_pcm_ioplug_set_param_minmax (
                io, SND_PCM_IOPLUG_HW_BUFFER_BYTES,
                card->bufferMin > 0 ? card->bufferMin * smallestFrame : card->periodMin * card->periodsMin * smallestFrame,
                card->bufferMax > 0 ? card->bufferMax * largestFrame : card->periodMax * card->periodsMax * largestFrame))
               < 0)
        return err;

    if (card->rateMin > 0 || card->rateMax > 0)
        return snd_pcm_ioplug_set_param_minmax (io, SND_PCM_IOPLUG_HW_RATE, card->rateMin > 0 ? card->rateMin : 1,
                                                card->rateMax > 0 ? card->rateMax : 768000);
    if (card->numRates == 0)
    {
        card->rates[card->numRates++] = 44100;
        card->rates[card->numRates++] = 48000;
    }
    return snd_pcm_ioplug_set_param_list (io, SND_PCM_IOPLUG_HW_RATE, card->numRates, card->rates);
}

SND_PCM_PLUGIN_DEFINE_FUNC (corvane_card)
{
    (void) root;
    Card* card = calloc (1, sizeof (Card));
    if (card == NULL)
        return -ENOMEM;
    card->outFd = card->logFd = card->readyFd = card->timerFd = -1;
    card->interleavedOffered = card->nonInterleavedOffered = 1;
    card->channelsMin = card->channelsMax = 2;
    card->periodMin = 16;
    card->periodMax = 8192;
    card->periodsMin = 2;
    card->periodsMax = 32;
    card->realtime = card->loop = 1;
    card->xrunAfter = card->disconnectAfter = -1;
    card->boundary = LONG_MAX;

    int busy = 0;
    int err = parse (card, conf, stream, &busy);
    if (err >= 0 && busy)
        err = -EBUSY;
    if (err >= 0 && card->presentFile != NULL && access (card->presentFile, F_OK) != 0)
        err = -ENOENT;
    if (err >= 0 && (card->readyFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0)
        err = -errno;
    if (err >= 0 && card->realtime && (card->timerFd = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) < 0)
        err = -errno;
    if (err < 0)
    {
        freeCard (card);
        return err;
    }

    card->io.version = SND_PCM_IOPLUG_VERSION;
    card->io.name = "Corvane test card";
    card->io.callback = &callbacks;
    card->io.private_data = card;
    card->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA | SND_PCM_IOPLUG_FLAG_MONOTONIC;
    card->io.poll_fd = card->readyFd;
    card->io.poll_events = POLLIN;
    card->io.mmap_rw = 0;

    if ((err = snd_pcm_ioplug_create (&card->io, name, stream, mode)) < 0)
    {
        freeCard (card);
        return err;
    }
    if ((err = setLimits (card)) < 0)
    {
        snd_pcm_ioplug_delete (&card->io); /* calls cardClose */
        return err;
    }
    logLine (card, "open %s", streamName (card));
    *pcmp = card->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL (corvane_card);
