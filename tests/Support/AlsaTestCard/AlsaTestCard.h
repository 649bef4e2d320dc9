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
 *   period_sizes "A B ..."
 *                        frames, rising (at most 32 sizes): the only period
 *                        sizes offered, a list (as the drivers of some
 *                        professional cards give "32 64 ... 8192") in place
 *                        of period_min and period_max. Also in bytes: exact
 *                        for a card with one format and one channel count,
 *                        otherwise the sizes hold for the smallest frame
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
 *                        frames), "prepare playback 4096" (the direction and
 *                        the frames moved since the open: for playback, how
 *                        many outfile holds), "start", "stop", "xrun",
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
 *
 * Files: AlsaTestCard.c (the card's position, its callbacks and the entry
 * point), AlsaTestCardConfig.c (the options), AlsaTestCardSamples.c (the
 * sample formats).
 */
#ifndef CORVANE_ALSA_TEST_CARD_H
#define CORVANE_ALSA_TEST_CARD_H

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <stddef.h>
#include <stdint.h>

#define MAX_RATES 32
#define MAX_PERIOD_SIZES 32
#define MAX_CHANNELS 256

/* The formats the card can take, in the order a card offers them. */
#define NUM_KNOWN_FORMATS 6
extern const snd_pcm_format_t cardKnownFormats[NUM_KNOWN_FORMATS];

typedef struct
{
    snd_pcm_ioplug_t io;

    /* What the definition allows. */
    int formatOffered[NUM_KNOWN_FORMATS];
    int interleavedOffered, nonInterleavedOffered;
    unsigned int channelsMin, channelsMax;
    unsigned int rates[MAX_RATES], numRates, rateMin, rateMax;
    unsigned int periodMin, periodMax, periodsMin, periodsMax, bufferMin, bufferMax;
    unsigned int periodSizes[MAX_PERIOD_SIZES], numPeriodSizes; /* frames, ascending; none: min..max */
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

/* Reads the PCM definition's options into the card and opens its files;
   busy tells whether opening must fail as on a card in use. */
int cardParse (Card* card, snd_config_t* conf, snd_pcm_stream_t stream, int* busy);

/* Hands the card's limits to ALSA's plug-in interface (after snd_pcm_ioplug_create). */
int cardSetLimits (Card* card);

/* One sample in a card format, as a float (integers divided by 2^(bits-1)). */
float cardReadSample (snd_pcm_format_t format, const uint8_t* p);

/* One float as a converter writes it in a card format: non-finite values as 0,
   integers clipped and rounded; floats untouched. */
void cardWriteSample (snd_pcm_format_t format, uint8_t* p, float x);

#endif
