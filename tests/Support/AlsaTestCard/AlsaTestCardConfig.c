/* The card's options; see AlsaTestCard.h. */
#include "AlsaTestCard.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The order of this table is the index into card->formatOffered: takeFormat sets the flag at the
   matching position, and cardSetLimits walks the same order when it builds the format list. */
const snd_pcm_format_t cardKnownFormats[NUM_KNOWN_FORMATS] = { SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE,
                                                                SND_PCM_FORMAT_S24_LE,   SND_PCM_FORMAT_S24_3LE,
                                                                SND_PCM_FORMAT_S16_LE,   SND_PCM_FORMAT_U8 };

/* Calls take (word) for each word of a string ("a b, c") or each member of a
   compound (strings or integers); stops at the first error. */
static int forEachWord (snd_config_t* node, int (*take) (Card*, const char*), Card* card)
{
    /* A compound hands each member to take as text rendered by snd_config_get_ascii. A plain value
       is split on spaces, commas and tabs. Runs of separators count as one, so "48000,  44100"
       gives two words, and a value with no words calls take never and returns 0. */
    if (snd_config_get_type (node) == SND_CONFIG_TYPE_COMPOUND)
    {
        snd_config_iterator_t i, next;
        snd_config_for_each (i, next, node)
        {
            snd_config_t* member = snd_config_iterator_entry (i);
            char* text = NULL;
            /* A member that cannot be rendered as text ends the walk with -EINVAL before take sees
               it. */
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
    /* The loop condition stops at the first negative result from take, and that error is returned
       after the text is freed. */
    for (char* word = strtok_r (text, " ,\t", &save); word != NULL && err >= 0; word = strtok_r (NULL, " ,\t", &save))
        err = take (card, word);
    free (text);
    return err;
}

static int takeFormat (Card* card, const char* word)
{
    /* A name snd_pcm_format_value does not recognise matches no entry of the table, so it ends in
       the error below. Naming a format twice only sets the same flag again. */
    const snd_pcm_format_t format = snd_pcm_format_value (word);
    for (size_t i = 0; i < NUM_KNOWN_FORMATS; ++i)
        if (cardKnownFormats[i] == format)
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
    /* The whole word must be a positive decimal number: "48k" fails because end stops at 'k'.
       Duplicates are accepted. Once MAX_RATES values are stored, every further word fails. */
    if (end == word || *end != '\0' || rate <= 0 || card->numRates >= MAX_RATES)
    {
        SNDERR ("corvane_card: bad rate %s", word);
        return -EINVAL;
    }
    /* numRates is never reset here, so several rates or rate keys add to one list. This differs
       from period_sizes, which starts over. */
    card->rates[card->numRates++] = (unsigned int) rate;
    return 0;
}

static int takePeriodSize (Card* card, const char* word)
{
    char* end = NULL;
    const long frames = strtol (word, &end, 10);
    const unsigned int count = card->numPeriodSizes;
    /* Sizes must strictly rise. "256 512" passes, but "512 256" or "256 256" fails at the second
       word. That keeps periodSizes[0] and the last entry as the minimum and maximum used after the
       option walk. */
    if (end == word || *end != '\0' || frames <= 0 || frames > INT_MAX / 1024 || count >= MAX_PERIOD_SIZES
        || (count > 0 && (unsigned int) frames <= card->periodSizes[count - 1]))
    {
        SNDERR ("corvane_card: bad period size %s (sizes rise, at most %d of them)", word, MAX_PERIOD_SIZES);
        return -EINVAL;
    }
    card->periodSizes[card->numPeriodSizes++] = (unsigned int) frames;
    return 0;
}

static int getUnsigned (snd_config_t* node, const char* id, unsigned int* value)
{
    long v;
    /* A node that is not an integer, such as a string, fails snd_config_get_integer. Negative
       values and values above UINT_MAX are rejected too. */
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
    /* snd_config_get_bool gives 0 or 1, or a negative error for a value it cannot read as a
       boolean. */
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
    /* An empty name is rejected as well as a non-string node. */
    if (snd_config_get_string (node, value) < 0 || **value == '\0')
    {
        SNDERR ("corvane_card: %s needs a file name", id);
        return -EINVAL;
    }
    return 0;
}

static int readInput (Card* card, const char* path)
{
    /* -errno is taken before SNDERR runs, so the logging cannot change the code returned. */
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
        /* The file is raw host-order floats, and its size is rounded down to whole samples. A
           10-byte file gives 2 samples, and its last 2 bytes are never read. */
        card->inputSamples = (size_t) info.st_size / sizeof (float);
        /* The extra byte keeps the request nonzero for an empty file, so a null result can only
           mean out of memory. */
        card->input = malloc (card->inputSamples * sizeof (float) + 1);
        if (card->input == NULL)
            err = -ENOMEM;
        size_t got = 0;
        while (err == 0 && got < card->inputSamples * sizeof (float))
        {
            const ssize_t n = read (fd, (char*) card->input + got, card->inputSamples * sizeof (float) - got);
            /* An interrupted read is retried. End of file before all bytes are read (a file that
               shrank) becomes -EIO. */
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

/* Each key is handled in config order, and the first error returns at once. After the walk come
   derived values, a consistency check and then the files. infile is used only for capture and
   outfile only for playback; the other is parsed but ignored. busy goes to the caller's int, not
   into the card. */
int cardParse (Card* card, snd_config_t* conf, snd_pcm_stream_t stream, int* busy)
{
    const char *inFile = NULL, *outFile = NULL, *logFile = NULL, *presentFile = NULL;
    unsigned int channels = 0;
    int formatsGiven = 0, err = 0;

    snd_config_iterator_t i, next;
    snd_config_for_each (i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry (i);
        const char* id;
        /* These keys belong to the plugin definition itself and are skipped so they are not
           reported as unknown options. */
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
            /* access only clears flags. "interleaved" clears the noninterleaved flag,
               "noninterleaved" clears the interleaved one, and "both" leaves both as they were. */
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
            /* channels sets min and max together, so a channels_min or channels_max that comes
               later in the config overrides one side. */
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
        else if (strcmp (id, "period_sizes") == 0)
        {
            /* The reset makes this key replace any earlier sizes. A value naming no size is
               rejected below. */
            card->numPeriodSizes = 0;
            if ((err = forEachWord (n, takePeriodSize, card)) >= 0 && card->numPeriodSizes == 0)
            {
                SNDERR ("corvane_card: period_sizes names no size");
                err = -EINVAL;
            }
        }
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
            /* The two accepted ids differ in the first letter, so 'x' picks xrunAfter. */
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
            /* Every key not listed above is an error, so a misspelt option fails the open instead
               of being ignored. */
            SNDERR ("corvane_card: unknown option %s", id);
            err = -EINVAL;
        }
        if (err < 0)
            return err;
    }

    /* A size list overrides period_min and period_max. For example, "256 1024" gives periodMin 256
       and periodMax 1024. */
    if (card->numPeriodSizes > 0)
    {
        /* The buffer's limits follow from the periods' as with a range. */
        card->periodMin = card->periodSizes[0];
        card->periodMax = card->periodSizes[card->numPeriodSizes - 1];
    }
    /* Without a formats key, FLOAT_LE, S32_LE, S24_3LE and S16_LE are offered; S24_LE and U8 must
       be named. */
    if (! formatsGiven)
        for (size_t f = 0; f < NUM_KNOWN_FORMATS; ++f)
            card->formatOffered[f] = cardKnownFormats[f] != SND_PCM_FORMAT_S24_LE && cardKnownFormats[f] != SND_PCM_FORMAT_U8;
    /* Keys not given keep whatever values the card already held. A bufferMax or rateMax of 0 means
       no bound, so it is left out of its comparison. */
    if (card->channelsMin == 0 || card->channelsMax < card->channelsMin || card->channelsMax > MAX_CHANNELS
        || card->periodMin == 0
        || card->periodMax < card->periodMin || card->periodsMin < 1 || card->periodsMax < card->periodsMin
        || (card->bufferMax > 0 && card->bufferMax < card->bufferMin)
        || (card->rateMax > 0 && card->rateMax < card->rateMin))
    {
        SNDERR ("corvane_card: contradicting limits");
        return -EINVAL;
    }

    /* Files are touched only after the limits pass. The log is appended to, while the output file
       is truncated on each open. */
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

/* The ioplug limits period and buffer in bytes, so frame counts are multiplied by frame sizes.
   Minimums use the smallest frame and maximums the largest, so the byte range spans every format
   and channel count. Example: S16_LE and FLOAT_LE with 1 to 2 channels give frames of 2 and 8
   bytes, so periods of 64 to 1024 frames become 128 to 8192 bytes. */
int cardSetLimits (Card* card)
{
    snd_pcm_ioplug_t* io = &card->io;
    unsigned int accesses[2], numAccesses = 0;
    if (card->interleavedOffered)
        accesses[numAccesses++] = SND_PCM_ACCESS_RW_INTERLEAVED;
    if (card->nonInterleavedOffered)
        accesses[numAccesses++] = SND_PCM_ACCESS_RW_NONINTERLEAVED;

    /* smallestSample starts at 8 and largestSample at 1, so the first offered format sets both.
       S24_3LE counts 3 bytes and S24_LE counts 4 (its physical width is 32 bits). */
    unsigned int formats[NUM_KNOWN_FORMATS], numFormats = 0, smallestSample = 8, largestSample = 1;
    for (size_t f = 0; f < NUM_KNOWN_FORMATS; ++f)
        if (card->formatOffered[f])
        {
            formats[numFormats++] = (unsigned int) cardKnownFormats[f];
            const unsigned int bytes = (unsigned int) snd_pcm_format_physical_width (cardKnownFormats[f]) / 8;
            smallestSample = bytes < smallestSample ? bytes : smallestSample;
            largestSample = bytes > largestSample ? bytes : largestSample;
        }
    /* An empty formats value leaves no format offered and ends here. */
    if (numFormats == 0)
        return -EINVAL;
    const unsigned int smallestFrame = smallestSample * card->channelsMin;
    const unsigned int largestFrame = largestSample * card->channelsMax;

    /* Listed sizes are converted with the smallest frame only. For example, 256 frames at 2-byte
       frames lists 512 bytes. */
    unsigned int periodBytes[MAX_PERIOD_SIZES];
    for (unsigned int p = 0; p < card->numPeriodSizes; ++p)
        periodBytes[p] = card->periodSizes[p] * smallestFrame;

    int err;
    /* The limits are set in this order, and the first failure returns its error. Without
       buffer_min or buffer_max, the buffer bounds are period bound times periods bound: for
       example, periodMin 64 times periodsMin 2 times a 2-byte frame gives 256 bytes. */
    if ((err = snd_pcm_ioplug_set_param_list (io, SND_PCM_IOPLUG_HW_ACCESS, numAccesses, accesses)) < 0
        || (err = snd_pcm_ioplug_set_param_list (io, SND_PCM_IOPLUG_HW_FORMAT, numFormats, formats)) < 0
        || (err = snd_pcm_ioplug_set_param_minmax (io, SND_PCM_IOPLUG_HW_CHANNELS, card->channelsMin,
                                                    card->channelsMax))
               < 0
        || (err = card->numPeriodSizes > 0
                      ? snd_pcm_ioplug_set_param_list (io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, card->numPeriodSizes,
                                                       periodBytes)
                      : snd_pcm_ioplug_set_param_minmax (io, SND_PCM_IOPLUG_HW_PERIOD_BYTES,
                                                         card->periodMin * smallestFrame,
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

    /* Either rate_min or rate_max turns the rate into a range, and any rates list is ignored. A
       missing side becomes 1 or 768000. */
    if (card->rateMin > 0 || card->rateMax > 0)
        return snd_pcm_ioplug_set_param_minmax (io, SND_PCM_IOPLUG_HW_RATE, card->rateMin > 0 ? card->rateMin : 1,
                                                card->rateMax > 0 ? card->rateMax : 768000);
    /* The defaults are stored in the card itself, so a second call finds numRates at 2 and adds
       nothing. */
    if (card->numRates == 0)
    {
        card->rates[card->numRates++] = 44100;
        card->rates[card->numRates++] = 48000;
    }
    return snd_pcm_ioplug_set_param_list (io, SND_PCM_IOPLUG_HW_RATE, card->numRates, card->rates);
}
