#include "Engine/Devices/AlsaDevice.h"
#include "Support/PrivateAlsaConfig.h"
#include "Support/WaitWithMessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

// The ALSA device on the stand-in sound card (tests/Support/AlsaTestCard),
// which offers only what its definition in the test's own ALSA configuration
// says, the way a real card offers only what its hardware can.
namespace corvane
{
namespace
{
constexpr int hangLimitMs = 60000;

/** The period sizes that the drivers of some professional cards list. */
constexpr const char* powersOfTwo = test::PrivateAlsaConfig::powerOfTwoPeriodSizes;

/** The card's input: a ramp that rises by 1/rampLength a frame and wraps, so
    every sample says where in the stream it belongs. */
constexpr int rampLength = 1000;
float rampAt (int frame)
{
    return (float) ((frame % rampLength + rampLength) % rampLength) / (float) rampLength - 0.5f;
}

std::vector<float> ramp (int frames, int channels)
{
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples.push_back (rampAt (f));
    return samples;
}

/** Whether x follows `previous` on the ramp, within a 16-bit card's rounding. */
bool followsOnRamp (float previous, float x)
{
    const float step = x - previous;
    return std::abs (step - 1.0f / rampLength) < 1.0e-4f || std::abs (step + 1.0f - 1.0f / rampLength) < 1.0e-4f;
}

/** Whether x is where the ramp starts: the card's input after a prepare. */
bool startsRamp (float x) { return std::abs (x - rampAt (0)) < 1.0e-4f; }

/** Plays the first input channel on every output. With `checkRamp` it
    checks each block of an input that gives the ramp: its samples must run
    along it, and it must go on from the block before or start the ramp
    afresh (the card after its streams were started again). A stale or
    skipped block does neither. */
class PassThrough final : public juce::AudioIODeviceCallback
{
public:
    explicit PassThrough (bool rampIn = false) : checkRamp (rampIn) {}

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        if (checkRamp && numInputs > 0)
        {
            for (int i = 1; i < numSamples; ++i)
                if (! followsOnRamp (inputs[0][i - 1], inputs[0][i]))
                {
                    brokenBlocks.fetch_add (1);
                    break;
                }
            if (blocks.load() > 0 && ! followsOnRamp (lastSample, inputs[0][0]))
                (startsRamp (inputs[0][0]) ? restarts : jumps).fetch_add (1);
            lastSample = inputs[0][numSamples - 1];
        }
        for (int c = 0; c < numOutputs; ++c)
        {
            if (numInputs > 0)
                juce::FloatVectorOperations::copy (outputs[c], inputs[0], numSamples);
            else
                juce::FloatVectorOperations::fill (outputs[c], 0.25f, numSamples);
        }
        blockSize.store (numSamples);
        blocks.fetch_add (1);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    const bool checkRamp;
    std::atomic<int> blocks { 0 }, brokenBlocks { 0 }, restarts { 0 }, jumps { 0 }, blockSize { 0 };
    float lastSample = 0.0f;
};

juce::String openDevice (AlsaDevice& device, int inputs, int outputs, double rate, int period)
{
    juce::BigInteger ins, outs;
    ins.setRange (0, inputs, true);
    outs.setRange (0, outputs, true);
    return device.open (ins, outs, rate, period);
}

/** Whether an open device hands blocks to a callback; closes it afterwards. */
bool playsBlocks (AlsaDevice& device)
{
    PassThrough callback;
    device.start (&callback);
    const bool played = test::waitWithMessageLoop ([&] { return callback.blocks.load() >= 20; }, hangLimitMs);
    device.close();
    return played;
}

/** How the card's output file (first channel of `channels`) holds the
    ramp that the input gave: every frame that is not silence must be the
    input's frame `delay` frames earlier. Silence comes first, for as long as
    the device ran without a callback. */
struct DelayedRamp
{
    int rampFrames = 0, framesOff = 0;
};

DelayedRamp judgeDelayedRamp (const std::vector<float>& written, int channels, int delay)
{
    DelayedRamp result;
    for (size_t i = 0; i < written.size(); i += (size_t) channels)
    {
        const float x = written[i];
        if (x == 0.0f && result.rampFrames == 0)
            continue;
        ++result.rampFrames;
        if (std::abs (x - rampAt ((int) (i / (size_t) channels) - delay)) > 1.0e-6f)
            ++result.framesOff;
    }
    return result;
}

/** What the card granted at each configuration, from its log: the "hw_params"
    lines' period and buffer (frames), with the format, access, channels and
    rate before them as one text. */
struct Granted
{
    juce::String shape;
    int period = 0, buffer = 0;
};

std::vector<Granted> grantedBuffers (const juce::File& cardLog)
{
    std::vector<Granted> granted;
    for (const auto& line : juce::StringArray::fromLines (cardLog.loadFileAsString()))
        if (const auto fields = juce::StringArray::fromTokens (line, " ", "");
            fields[0] == "hw_params" && fields.size() == 7)
            granted.push_back ({ fields.joinIntoString (" ", 1, 4), fields[5].getIntValue(), fields[6].getIntValue() });
    return granted;
}
} // namespace

TEST (AlsaDeviceOnCard, InputAndOutputRunAtOneRateOrOpeningSaysWhyNot)
{
    test::PrivateAlsaConfig alsa;
    ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card ("in44", "rates \"44100\"\nrealtime false")
                                      + test::PrivateAlsaConfig::card ("out48", "rates \"48000\"\nrealtime false")
                                      + test::PrivateAlsaConfig::card ("out44", "rates \"44100\"\nrealtime false")));

    {
        AlsaDevice device ("Clash", "ALSA", "in44", "out48");
        for (const double asked : { 44100.0, 48000.0, 0.0 })
        {
            SCOPED_TRACE (asked);
            const auto error = openDevice (device, 1, 2, asked, 256);
            EXPECT_EQ (error,
                       "The output device \"out48\" cannot run at the input's rate of 44100 Hz (it runs at 48000 Hz)");
            EXPECT_FALSE (device.isOpen()) << "no wrong pitch: nothing runs";
        }
    }

    AlsaDevice device ("Match", "ALSA", "in44", "out44");
    EXPECT_EQ (device.getAvailableSampleRates(), juce::Array<double> ({ 44100.0 }));
    ASSERT_EQ (openDevice (device, 1, 2, 44100.0, 256), "");
    EXPECT_EQ (device.getCurrentSampleRate(), 44100.0);
    EXPECT_TRUE (playsBlocks (device));
}

// The device offers only the rates both directions share, so the device
// manager picks one of them.
TEST (AlsaDeviceOnCard, OffersTheRatesInputAndOutputShare)
{
    test::PrivateAlsaConfig alsa (test::PrivateAlsaConfig::card ("in", "rates \"44100 48000 96000\"")
                                  + test::PrivateAlsaConfig::card ("out", "rates \"48000 96000 192000\""));
    AlsaDevice device ("Card", "ALSA", "in", "out");
    EXPECT_EQ (device.getAvailableSampleRates(), juce::Array<double> ({ 48000.0, 96000.0 }));
}

// The output's buffer holds the two periods of silence it keeps ahead; where
// the card allows, also the period being moved, so that each block is written
// at once (the output latency shows which). The input keeps nothing ahead.
TEST (AlsaDeviceOnCard, AnOutputBufferThatCannotHoldTheSilenceAheadIsRefusedInNumbers)
{
    struct Case
    {
        const char* name;
        juce::String inputOptions, outputOptions; // "" for no PCM that way
        juce::String error;                       // "" when it must play
        int period;                               // the period it plays with
        int outputLatency;                        // frames the output holds besides the period; -1: not judged
    };
    const juce::String one = "formats FLOAT_LE\nchannels 2\nrealtime false\n";
    const Case cases[] = {
        { "input of two periods", one + "periods_max 2", "", "", 256, -1 },
        { "output of two periods", "", one + "periods_max 2", "", 256, 256 },
        { "output of one period", "", one + "periods_min 1\nperiods_max 1",
          "The output device \"out\" cannot buffer 2 periods (it holds at most 1)", 0, -1 },
        { "output smaller than the input's two periods", one, one + "buffer_max 384",
          "The output device \"out\" cannot buffer 512 frames, 2 periods of 256 played ahead (it holds at most 384): "
          "choose a smaller buffer size",
          0, -1 },
        { "output of exactly two of the input's periods", one, one + "buffer_max 512", "", 256, 256 },
        { "output of exactly three of the input's periods", one, one + "buffer_max 768", "", 256, 512 },
        { "output of two periods beside an input", one, one + "periods_max 2", "", 256, 256 },
        { "input of exactly two periods", one + "buffer_max 512", one, "", 256, 768 },
        { "input of exactly three periods", one + "buffer_max 768", one, "", 256, 768 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool hasInput = c.inputOptions.isNotEmpty(), hasOutput = c.outputOptions.isNotEmpty();
        test::PrivateAlsaConfig alsa;
        ASSERT_TRUE (alsa.setDefinitions ((hasInput ? test::PrivateAlsaConfig::card ("in", c.inputOptions) : "")
                                          + (hasOutput ? test::PrivateAlsaConfig::card ("out", c.outputOptions) : "")));
        AlsaDevice device ("Card", "ALSA", hasInput ? "in" : "", hasOutput ? "out" : "");
        EXPECT_EQ (openDevice (device, hasInput ? 2 : 0, hasOutput ? 2 : 0, 48000.0, 256), c.error);
        if (c.error.isNotEmpty())
        {
            EXPECT_FALSE (device.isOpen());
            continue;
        }
        EXPECT_EQ (device.getCurrentBufferSizeSamples(), c.period);
        if (c.outputLatency >= 0)
        {
            EXPECT_EQ (device.getOutputLatencyInSamples(), c.outputLatency);
        }
        EXPECT_TRUE (playsBlocks (device));
    }
}

// A card whose buffer holds only two periods may run one interrupt interval
// for both directions, set by each stream to its own period, so its output
// runs at the input's period, the one asked for or the nearest the card has;
// where it cannot, opening says so in numbers rather than let the input run
// over at every turn. An output that holds more periods keeps a period of
// its own. Input and output are separate PCMs here so that their sizes can
// differ; "one" holds one period, "two" two, "four" two to four.
TEST (AlsaDeviceOnCard, AnOutputOfTwoPeriodsAtMostRunsAtTheInputsPeriodOrOpeningSaysWhyNot)
{
    struct Case
    {
        const char* name;
        juce::String inputSizes, outputSizes; // period_sizes lists, "" for a range
        const char* outputPeriods;            // "one", "two" or "four"
        int asked;
        juce::String error;                   // "" when it must play
        int inputPeriod, outputPeriod;        // as granted
    };
    const juce::String allSizes = powersOfTwo;
    const Case cases[] = {
        { "one list", allSizes, allSizes, "two", 256, "", 256, 256 },
        { "one list, a size it lacks", allSizes, allSizes, "two", 300, "", 256, 256 },
        { "one list, short", allSizes, allSizes, "two", 64, "", 64, 64 },
        { "a list and a range", allSizes, "", "two", 300, "", 256, 256 },
        { "lists that share the size", "\"64 256\"", "\"256 512\"", "two", 256, "", 256, 256 },
        { "lists that share no size", "\"64 256 1024\"", "\"128 512 2048\"", "two", 256,
          "The output device \"out\" cannot run at the input's period of 256 frames (it holds two periods at most "
          "and runs at 512)",
          0, 0 },
        { "lists that share no size, short", "\"64 256 1024\"", "\"128 512 2048\"", "two", 64,
          "The output device \"out\" cannot run at the input's period of 64 frames (it holds two periods at most "
          "and runs at 128)",
          0, 0 },
        { "an output that holds more periods", "\"256\"", "\"512\"", "four", 256, "", 256, 512 },
        { "an output of one period", "", "", "one", 256,
          "The output device \"out\" cannot run at the input's period of 256 frames (it holds two periods at most "
          "and runs at 512)",
          0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::PrivateAlsaConfig alsa;
        const auto inLog = alsa.getFolder().getChildFile ("in.log");
        const auto outLog = alsa.getFolder().getChildFile ("out.log");
        auto options = [] (const juce::String& sizes, const juce::String& periods, const juce::File& log) {
            const auto limits = periods == "one" ? "periods_min 1\nperiods_max 1\n"
                                                 : (periods == "two" ? "periods_max 2\n" : "periods_max 4\n");
            return "formats S32_LE\naccess noninterleaved\nchannels 2\nrates \"48000\"\nrealtime false\n"
                   + (sizes.isNotEmpty() ? "period_sizes " + sizes + "\n" : juce::String()) + limits + "logfile "
                   + test::PrivateAlsaConfig::quoted (log);
        };
        ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card ("in", options (c.inputSizes, "two", inLog))
                                          + test::PrivateAlsaConfig::card (
                                              "out", options (c.outputSizes, c.outputPeriods, outLog))));

        AlsaDevice device ("Card", "ALSA", "in", "out");
        EXPECT_EQ (openDevice (device, 2, 2, 48000.0, c.asked), c.error);
        if (c.error.isNotEmpty())
        {
            EXPECT_FALSE (device.isOpen());
            continue;
        }
        EXPECT_EQ (device.getCurrentBufferSizeSamples(), c.inputPeriod);
        const auto input = grantedBuffers (inLog), output = grantedBuffers (outLog);
        ASSERT_EQ (input.size(), 1u);
        ASSERT_EQ (output.size(), 1u);
        EXPECT_EQ (input[0].period, c.inputPeriod);
        EXPECT_EQ (output[0].period, c.outputPeriod);
        EXPECT_EQ (input[0].buffer, 2 * c.inputPeriod);
        EXPECT_GE (output[0].buffer, AlsaIoThread::prefillPeriods * c.inputPeriod);
        EXPECT_TRUE (playsBlocks (device));
    }
}

// The input keeps nothing ahead, but a buffer of one period runs over
// whenever that period is read a little late: it gets two periods at least
// where the card holds them at the period asked, and about four where it
// offers them. Neither costs the period asked for, and an input card that
// holds only one period (at that period) still opens, here beside an output
// card of its own.
TEST (AlsaDeviceOnCard, TheInputHoldsTwoPeriodsWhereTheCardAllows)
{
    struct Case
    {
        const char* name;
        juce::String options;
        int period, buffer; // as granted for 256 asked
    };
    const juce::String oneToMany = "periods_min 1\nperiods_max 32\n";
    const Case cases[] = {
        { "one to 32 periods", oneToMany, 256, 1024 },
        { "one or two periods", "periods_min 1\nperiods_max 2\n", 256, 512 },
        { "one to three listed periods",
          "periods_min 1\nperiods_max 3\nperiod_sizes " + juce::String (powersOfTwo) + "\n", 256, 768 },
        { "one period only", "periods_min 1\nperiods_max 1\n", 256, 256 },
        { "384 frames at most: one period of the size asked, not two shorter", oneToMany + "buffer_max 384\n", 256,
          256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::PrivateAlsaConfig alsa;
        const auto log = alsa.getFolder().getChildFile ("in.log");
        const juce::String plain = "formats FLOAT_LE\nchannels 2\nrealtime false\n";
        ASSERT_TRUE (alsa.setDefinitions (
            test::PrivateAlsaConfig::card ("in", plain + c.options + "logfile " + test::PrivateAlsaConfig::quoted (log))
            + test::PrivateAlsaConfig::card ("out", plain)));
        AlsaDevice device ("Card", "ALSA", "in", "out");
        ASSERT_EQ (openDevice (device, 2, 2, 48000.0, 256), "");
        EXPECT_EQ (device.getCurrentBufferSizeSamples(), c.period);
        const auto granted = grantedBuffers (log);
        ASSERT_EQ (granted.size(), 1u);
        EXPECT_EQ (granted[0].period, c.period);
        EXPECT_EQ (granted[0].buffer, c.buffer);
        EXPECT_TRUE (playsBlocks (device));
    }
}

// The loop moves the input's periods; an output that granted a period of its
// own takes them in pieces, and nothing is lost or reordered on the way. The
// input runs at its clock's pace with room for many periods; the output takes
// what it is given at once.
TEST (AlsaDeviceOnCard, AnOutputWithPeriodsOfItsOwnPlaysTheInputInOrder)
{
    for (const int outputPeriod : { 64, 256, 1024 })
    {
        SCOPED_TRACE (outputPeriod);
        test::PrivateAlsaConfig alsa;
        const auto in = alsa.getFolder().getChildFile ("in.raw");
        const auto out = alsa.getFolder().getChildFile ("out.raw");
        ASSERT_TRUE (test::PrivateAlsaConfig::writeFloats (in, ramp (20000, 1)));
        ASSERT_TRUE (alsa.setDefinitions (
            test::PrivateAlsaConfig::card ("in", "formats FLOAT_LE\nchannels 1\nperiod_min 256\nperiod_max 256\n"
                                                 "periods_min 32\ninfile " + test::PrivateAlsaConfig::quoted (in))
            + test::PrivateAlsaConfig::card ("out", "formats FLOAT_LE\nrealtime false\nchannels 2\nperiod_min "
                                                        + juce::String (outputPeriod)
                                                        + "\nperiod_max " + juce::String (outputPeriod) + "\noutfile "
                                                        + test::PrivateAlsaConfig::quoted (out))));

        AlsaDevice device ("Card", "ALSA", "in", "out");
        ASSERT_EQ (openDevice (device, 1, 2, 48000.0, 256), "");
        EXPECT_EQ (device.getCurrentBufferSizeSamples(), 256) << "the input sets the loop's period";
        PassThrough callback (true);
        device.start (&callback);
        ASSERT_TRUE (test::waitWithMessageLoop ([&] { return callback.blocks.load() >= 40; }, hangLimitMs));
        device.close();
        EXPECT_EQ (callback.blockSize.load(), 256);
        EXPECT_EQ (callback.brokenBlocks.load(), 0);
        EXPECT_EQ (callback.jumps.load() + callback.restarts.load(), 0);
        EXPECT_EQ (device.getXRunCount(), 0) << "32 periods of room in the input";

        const auto played = judgeDelayedRamp (test::PrivateAlsaConfig::readFloats (out), 2,
                                              AlsaIoThread::prefillPeriods * 256);
        EXPECT_GE (played.rampFrames, 30 * 256);
        EXPECT_EQ (played.framesOff, 0) << "each input frame played after the silence kept ahead, in order";
    }
}

/** Where the output file stood at each start of the playback streams, from
    the card's log ("prepare playback N"). */
std::vector<size_t> playbackStarts (const juce::File& cardLog)
{
    std::vector<size_t> starts;
    for (const auto& line : juce::StringArray::fromLines (cardLog.loadFileAsString()))
        if (line.startsWith ("prepare playback "))
            starts.push_back ((size_t) line.fromLastOccurrenceOf (" ", false, false).getLargeIntValue());
    return starts;
}

/** What a card's output file holds of an input that started afresh at every
    start of the streams. Each start writes `delay` frames of silence and then,
    frame by frame, the input from its start; so frame k of a run must be
    silence for k < delay and the input's frame k - delay after that. Silence
    may also come first, while the device ran without a callback, and last,
    after the callback left. Any other frame counts as off. */
struct RunsOfInput
{
    int runsPlayed = 0, inputFrames = 0, framesOff = 0;
};

RunsOfInput judgeRunsOfInput (const std::vector<float>& written, int channels, const std::vector<size_t>& starts,
                              int delay, const std::function<float (int)>& inputAt)
{
    RunsOfInput result;
    const size_t frames = written.size() / (size_t) channels;
    size_t first = frames, last = 0;
    for (size_t i = 0; i < frames; ++i)
        if (written[i * (size_t) channels] != 0.0f)
        {
            first = std::min (first, i);
            last = i;
        }

    for (size_t run = 0; run < starts.size(); ++run)
    {
        const size_t end = run + 1 < starts.size() ? std::min (starts[run + 1], frames) : frames;
        bool played = false;
        for (size_t i = starts[run]; i < end; ++i)
        {
            const float x = written[i * (size_t) channels];
            const auto k = (int) (i - starts[run]);
            const float expected = k < delay ? 0.0f : inputAt (k - delay);
            if (std::abs (x - expected) <= 1.0e-6f && x != 0.0f)
            {
                ++result.inputFrames;
                played = true;
            }
            else if (! (x == 0.0f && (k < delay || i < first || i > last)))
                ++result.framesOff;
        }
        result.runsPlayed += played ? 1 : 0;
    }
    return result;
}

// Cards that fix their buffer at two periods (as some professional cards do)
// open and play: the output starts with its buffer full of silence and each
// block is written as soon as a period has played. Cards that hold more keep
// the same two periods of silence ahead, so the delay from input to output
// is two periods whatever the buffer. The card runs at its clock's pace in
// 32-bit integers, non-interleaved, and runs out once, which the device
// recovers from; a busy machine may add xruns of its own, so each run of the
// streams (the card's log says where each began) is judged, not their number.
// Both directions run at the period asked for, in a buffer of the card's
// periods, whether the card gives its period sizes as a range or, as the
// drivers of such cards often do, as a list of powers of two: such a card
// may run one interrupt interval for both directions, so an output at a
// longer period (which would leave room for a third period of the input)
// moves the interrupt under the input.
TEST (AlsaDeviceOnCard, ACardOfTwoPeriodsPlaysTheInputInOrderTwoPeriodsLate)
{
    struct Case
    {
        int periods, period;
        bool listed; // period sizes given as the list of powers of two
    };
    const Case cases[] = { { 2, 64, false },  { 2, 256, false }, { 2, 1024, false }, { 3, 256, false },
                           { 4, 256, false }, { 2, 64, true },   { 2, 256, true },   { 2, 1024, true },
                           { 3, 256, true } };
    // Never exactly 0, so silence tells where the streams started again.
    auto inputAt = [] (int frame) { return ((float) (frame % rampLength) + 0.5f) / (float) rampLength - 0.5f; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.periods) + " periods of " + juce::String (c.period)
                      + (c.listed ? ", sizes listed" : ", sizes in a range"));
        test::PrivateAlsaConfig alsa;
        const auto in = alsa.getFolder().getChildFile ("in.raw");
        const auto out = alsa.getFolder().getChildFile ("out.raw");
        const auto cardLog = alsa.getFolder().getChildFile ("card.log");
        std::vector<float> input;
        for (int f = 0; f < 48000; ++f)
            input.insert (input.end(), 2, inputAt (f));
        ASSERT_TRUE (test::PrivateAlsaConfig::writeFloats (in, input));
        const auto periods = juce::String (c.periods);
        ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card (
            "card", "formats S32_LE\naccess noninterleaved\nchannels 2\nrates \"48000\"\nperiods_min " + periods
                        + "\nperiods_max " + periods
                        + (c.listed ? "\nperiod_sizes " + juce::String (powersOfTwo) : juce::String())
                        + "\nxrun_after 40\ninfile " + test::PrivateAlsaConfig::quoted (in)
                        + "\noutfile " + test::PrivateAlsaConfig::quoted (out) + "\nlogfile "
                        + test::PrivateAlsaConfig::quoted (cardLog))));

        AlsaDevice device ("Card", "ALSA", "card", "card");
        ASSERT_EQ (openDevice (device, 2, 2, 48000.0, c.period), "");
        EXPECT_EQ (device.getCurrentBufferSizeSamples(), c.period);
        EXPECT_EQ (device.getCurrentBitDepth(), 32);
        EXPECT_EQ (device.getOutputLatencyInSamples(), (c.periods - 1) * c.period);
        const auto granted = grantedBuffers (cardLog);
        ASSERT_EQ (granted.size(), 2u) << "the input, then the output";
        for (const auto& g : granted)
        {
            EXPECT_EQ (g.shape, "S32_LE noninterleaved 2 48000");
            EXPECT_EQ (g.period, c.period) << "each direction at the period asked";
            EXPECT_EQ (g.buffer, c.periods * c.period);
        }
        PassThrough callback;
        device.start (&callback);
        ASSERT_TRUE (test::waitWithMessageLoop ([&] { return device.getXRunCount() >= 1; }, hangLimitMs))
            << "the card runs out after 20 periods each way";
        const int atXrun = callback.blocks.load();
        EXPECT_TRUE (test::waitWithMessageLoop ([&] { return callback.blocks.load() >= atXrun + 40; }, hangLimitMs))
            << "blocks flow again";
        EXPECT_TRUE (device.isPlaying());
        device.close();

        const auto starts = playbackStarts (cardLog);
        ASSERT_GE (starts.size(), 2u) << "the start and the restart after the xrun";
        const auto played = judgeRunsOfInput (test::PrivateAlsaConfig::readFloats (out), 2, starts,
                                              AlsaIoThread::prefillPeriods * c.period, inputAt);
        EXPECT_EQ (played.framesOff, 0) << "each input frame plays two periods after its run's start, in order";
        EXPECT_GE (played.runsPlayed, 2) << "the input plays again after the xrun";
        EXPECT_GE (played.inputFrames, 20 * c.period);
    }
}

// After an xrun the device starts both PCMs again; plug-in layers over the
// card (a format converter, a channel router) must start again with them,
// or they hand over stale frames or none. The layers reach the card, which
// has no mmap access, through ALSA's mmap emulation, itself a layer with
// positions of its own. The card runs at its clock's pace: a busy machine
// may add xruns of its own, so each restart is judged, not their number.
TEST (AlsaDeviceOnCard, BlocksFlowOnWithFreshSamplesAfterAnXrunThroughPlugInLayers)
{
    struct Case
    {
        const char* name;
        juce::String layer; // ALSA configuration of "layered", over "emulated"
    };
    const Case cases[] = {
        { "plug to 16 bits", "pcm.layered {\n    type plug\n    slave { pcm \"emulated\"\n format S16_LE }\n}\n" },
        { "route", "pcm.layered {\n    type route\n    slave { pcm \"emulated\"\n channels 2 }\n"
                   "    ttable.0.0 1\n    ttable.1.1 1\n}\n" },
    };
    const juce::String emulated = "pcm.emulated {\n    type mmap_emul\n    slave.pcm \"card\"\n}\n";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::PrivateAlsaConfig alsa;
        const auto in = alsa.getFolder().getChildFile ("in.raw");
        const auto out = alsa.getFolder().getChildFile ("out.raw");
        ASSERT_TRUE (test::PrivateAlsaConfig::writeFloats (in, ramp (rampLength * 7, 2)));
        ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card (
                                              "card", "formats \"S16_LE FLOAT_LE\"\nchannels 2\n"
                                                      "xrun_after 20\ninfile " + test::PrivateAlsaConfig::quoted (in)
                                                      + "\noutfile " + test::PrivateAlsaConfig::quoted (out))
                                          + emulated + c.layer));

        AlsaDevice device ("Layered", "ALSA", "layered", "layered");
        ASSERT_EQ (openDevice (device, 2, 2, 48000.0, 256), "");
        PassThrough callback (true);
        device.start (&callback);
        ASSERT_TRUE (test::waitWithMessageLoop ([&] { return device.getXRunCount() >= 1; }, hangLimitMs))
            << "the card runs out after 20 periods";
        const int atXrun = callback.blocks.load();
        EXPECT_TRUE (test::waitWithMessageLoop ([&] { return callback.blocks.load() >= atXrun + 100; }, hangLimitMs))
            << "blocks flow again";
        EXPECT_TRUE (device.isPlaying());
        EXPECT_EQ (device.getFailure(), "");
        device.close();

        EXPECT_EQ (callback.brokenBlocks.load(), 0) << "every block runs along the input's ramp";
        EXPECT_EQ (callback.jumps.load(), 0) << "each block goes on from the one before or starts afresh";
        EXPECT_GE (callback.restarts.load(), 1);

        // The output through the layer: silence until the callback came (the
        // device runs from its opening), then the ramp, and at each restart
        // the silence kept ahead followed by the ramp from its start.
        const auto written = test::PrivateAlsaConfig::readFloats (out);
        ASSERT_GE (written.size(), (size_t) (2 * 256 * 100));
        int offRamp = 0, restartsPlayed = 0;
        bool rampSeen = false;
        for (size_t i = 2; i < written.size(); i += 2)
        {
            const float before = written[i - 2], x = written[i];
            if (x == 0.0f)
                continue;
            if (! followsOnRamp (before, x))
            {
                if (before == 0.0f && (startsRamp (x) || ! rampSeen))
                    restartsPlayed += rampSeen ? 1 : 0;
                else
                    ++offRamp;
            }
            rampSeen = true;
        }
        EXPECT_EQ (offRamp, 0) << "every frame played goes on from the one before";
        EXPECT_GE (restartsPlayed, 1) << "the restart after the xrun";
    }
}
} // namespace corvane
