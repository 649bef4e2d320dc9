/* The card's position, its callbacks and the plug-in's entry point; the
   options and how the card behaves are described in AlsaTestCard.h. */
#define _GNU_SOURCE
#include "AlsaTestCard.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

/* Does nothing without a logfile. vsnprintf returns the untruncated length, so a longer message is
   cut to 254 characters, leaving room for the newline. */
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

static uint8_t* sampleAt (const snd_pcm_channel_area_t* area, snd_pcm_uframes_t frame)
{
    /* Area offsets are in bits. Frame 3 of an area with first 16 and step 32 lies at byte (16 + 3
       * 32) / 8 = 14. */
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
        /* One period in nanoseconds: 256 frames at 48000 Hz give 5333333 ns, so the first tick
           comes one period after arming and the ticks repeat at that interval. */
        const long long ns = (long long) card->io.period_size * 1000000000LL / (long long) card->io.rate;
        spec.it_interval.tv_sec = (time_t) (ns / 1000000000LL);
        spec.it_interval.tv_nsec = (long) (ns % 1000000000LL);
        spec.it_value = spec.it_interval;
    }
    timerfd_settime (card->timerFd, 0, &spec, NULL);
    uint64_t expirations;
    /* When the timer is disarmed, expirations counted before the stop are read away so that a poll
       on the timerfd does not wake for them. */
    if (! on && read (card->timerFd, &expirations, sizeof expirations) < 0)
        return; /* nothing was pending */
}

static uint64_t hardwarePosition (const Card* card)
{
    if (! card->running)
        return card->frozenPosition;
    /* In realtime mode the position moves in whole periods, one for each timer expiration since
       start. */
    if (card->realtime)
        return card->ticks * card->io.period_size;
    /* As fast as asked: playback has played all it was given, capture has a
       full buffer ready beyond what was read. */
    return card->io.stream == SND_PCM_STREAM_PLAYBACK ? card->moved : card->moved + card->io.buffer_size;
}

/* For playback this is free space: with a buffer of 1024, position 256 and 768 frames moved, 1024
   + 256 - 768 = 512 frames can be written. For capture it is the frames captured but not yet read. */
static int64_t availableFrames (const Card* card)
{
    const int64_t hw = (int64_t) hardwarePosition (card);
    if (card->io.stream == SND_PCM_STREAM_PLAYBACK)
        return (int64_t) card->io.buffer_size + hw - (int64_t) card->moved;
    return hw - (int64_t) card->moved;
}

static void goGone (Card* card)
{
    /* Repeat calls do nothing. The position is frozen before running is cleared, because
       hardwarePosition reads running. */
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
    /* Freezes the position as goGone does, but sets xrunPending, which only prepare clears. */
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
    /* The file is checked on every update, so once it is removed, the card is gone from the next
       callback that updates it. */
    if (card->presentFile != NULL && access (card->presentFile, F_OK) != 0)
    {
        goGone (card);
        return;
    }
    if (card->timerFd >= 0 && card->running)
    {
        uint64_t expirations = 0;
        /* The timerfd is nonblocking, so with no tick pending the read fails and ticks stays as it
           was. */
        if (read (card->timerFd, &expirations, sizeof expirations) == (ssize_t) sizeof expirations)
            card->ticks += expirations;
    }
    if (! card->running || card->xrunPending)
        return;

    const uint64_t period = card->io.period_size;
    /* movedTotal survives prepare. With xrun_after 4 and 256-frame periods, the xrun comes at the
       first update after 1024 frames have been moved since open, and xrunDone keeps it to once per
       open. */
    if (card->xrunAfter >= 0 && ! card->xrunDone && card->movedTotal >= (uint64_t) card->xrunAfter * period)
    {
        card->xrunDone = 1;
        raiseXrun (card);
        return;
    }
    /* Only the timed card falls behind by itself: once avail reaches the stop threshold, it raises
       an xrun. */
    if (card->realtime && availableFrames (card) >= (int64_t) card->stopThreshold)
        raiseXrun (card);
}

/* The ready descriptor mirrors the card's state: readable while a poll
   should return. */
static void syncReady (Card* card)
{
    /* readyLatched mirrors the eventfd, so writes and reads alternate and the counter never goes
       above 1. If a write or read fails, the latch is left unchanged and the next sync tries
       again. */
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
    /* The realtime position counts ticks from this start. */
    card->ticks = 0;
    /* Passing realtime as the switch means the card that is not realtime starts without a timer. */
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
    /* Every pointer query reports -EPIPE until prepare clears the pending xrun. */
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
        /* Retries short writes and EINTR, so either every byte reaches the outfile or an error is
           returned. */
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
                    chunk[used++] = cardReadSample (io->format, sampleAt (&areas[c], offset + f));
                /* A chunk is flushed when another whole frame would not fit, or at the last frame,
                   so a frame never spans two writes: with 6 channels, 1020 + 6 > 1024 flushes at
                   1020 samples. */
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
            /* Frames are numbered from prepare. With a 1000-frame infile, frame 1003 reads file
               frame 3 when looping; without looping, it and every later frame are silent. */
            const int have = inputFrames > 0 && (card->loop || frame < inputFrames);
            if (have)
                frame %= inputFrames;
            for (unsigned int c = 0; c < channels; ++c)
                cardWriteSample (io->format, sampleAt (&areas[c], offset + f),
                             have ? card->input[frame * channels + c] : 0.0f);
        }
    }

    card->moved += size;
    card->movedTotal += size;
    /* The frames just moved are still reported as a success; only the calls after this one fail
       with -ENODEV. */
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
    /* movedTotal is kept, so xrun_after and disconnect_after go on counting across prepares. */
    card->moved = card->ticks = card->frozenPosition = 0;
    card->lastPointer = 0;
    card->xrunPending = 0;
    logLine (card, "prepare %s %llu", streamName (card), (unsigned long long) card->movedTotal);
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
    /* Doubles the boundary, starting from the buffer size, while boundary * 2 + buffer_size stays
       within LONG_MAX. */
    while (card->boundary * 2 <= LONG_MAX - io->buffer_size)
        card->boundary *= 2;
    /* Defaults until sw_params arrives: ready at one period available, xrun at one whole buffer. */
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
    /* Must agree with cardPollDescriptors: the eventfd, plus the period timer in realtime mode. */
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
    /* Brings the card up to date first, so revents describe its state now rather than at the last
       callback. */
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
    /* Also runs on a card that was only partly opened, so each descriptor is checked against -1
       before it is closed. */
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

SND_PCM_PLUGIN_DEFINE_FUNC (corvane_card)
{
    (void) root;
    Card* card = calloc (1, sizeof (Card));
    if (card == NULL)
        return -ENOMEM;
    /* Every descriptor starts at -1, so freeCard can run at any failure point below. */
    card->outFd = card->logFd = card->readyFd = card->timerFd = -1;
    card->interleavedOffered = card->nonInterleavedOffered = 1;
    card->channelsMin = card->channelsMax = 2;
    card->periodMin = 16;
    card->periodMax = 8192;
    card->periodsMin = 2;
    card->periodsMax = 32;
    card->realtime = card->loop = 1;
    card->xrunAfter = card->disconnectAfter = -1;
    /* Stays at this value until hw_params computes a boundary from the buffer size. */
    card->boundary = LONG_MAX;

    int busy = 0;
    int err = cardParse (card, conf, stream, &busy);
    /* The checks run in order, and each is skipped once an earlier one has failed, so busy only
       counts if parsing succeeded. */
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
    /* Data moves only through the transfer callback; no mmap. */
    card->io.mmap_rw = 0;

    if ((err = snd_pcm_ioplug_create (&card->io, name, stream, mode)) < 0)
    {
        freeCard (card);
        return err;
    }
    if ((err = cardSetLimits (card)) < 0)
    {
        snd_pcm_ioplug_delete (&card->io); /* calls cardClose */
        return err;
    }
    logLine (card, "open %s", streamName (card));
    *pcmp = card->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL (corvane_card);
