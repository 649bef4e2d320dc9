#include "Engine/Devices/AlsaDevice.h"
#include "Engine/Devices/AlsaPcm.h"
#include "Support/PrivateAlsaConfig.h"
#include "Support/WaitWithMessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

// The test card's own promises, which the device tests build on: it keeps time
// like a card, runs over or out when left alone, reports the xrun and the
// disconnection it is told to, refuses what it does not offer, and fails the
// way a card does (negative errno values). Driven through the program's own
// PCM layer, as the device's thread drives it.

namespace corvane
{
namespace
{
constexpr int period = 64;
constexpr double rate = 48000.0;
/** A bound for a hang only. */
constexpr double hangLimitMs = 60000.0;

/** The card "card" in one direction, with a buffer of `periods` periods of 64 frames. */
std::unique_ptr<AlsaPcm> openCard (bool capture, int periods = 4)
{
    auto pcm = std::make_unique<AlsaPcm> ("card", capture);
    EXPECT_TRUE (pcm->isOpen()) << pcm->getError();
    if (pcm->isOpen())
    {
        EXPECT_TRUE (pcm->configure ((unsigned int) rate, 2, period, { periods - 1, 0 })) << pcm->getError();
        EXPECT_EQ (pcm->getPeriodFrames(), period);
        EXPECT_EQ (pcm->getBufferFrames(), periods * period);
    }
    return pcm;
}

/** Prepares and starts, with two periods of silence ahead for playback, as the device's thread does. */
int startCard (AlsaPcm& pcm, bool capture)
{
    int result = pcm.prepare();
    if (result >= 0 && ! capture)
        result = (int) pcm.writeSilence (2 * period);
    return result < 0 ? result : pcm.start();
}

/** Moves one period, waiting whenever the card has nothing ready: the frames
    moved, or the first negative ALSA result. */
long movePeriod (AlsaPcm& pcm, bool capture)
{
    float left[period], right[period];
    float* channels[] = { left, right };
    const double deadline = juce::Time::getMillisecondCounterHiRes() + hangLimitMs;
    long moved = 0;
    while (moved < period && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        const long done = capture ? pcm.read (channels, 2, (int) moved, period - (int) moved)
                                  : pcm.writeSilence (period - (int) moved);
        if (done < 0)
            return done;
        moved += done;
        if (done == 0)
            if (const int waited = pcm.wait (1000); waited < 0)
                return waited;
    }
    return moved;
}

/** Moves up to `periods` periods; the number moved before the first error, which goes to `error`. */
int movePeriods (AlsaPcm& pcm, bool capture, int periods, long& error)
{
    error = 0;
    for (int i = 0; i < periods; ++i)
        if (const long moved = movePeriod (pcm, capture); moved != period)
        {
            error = moved;
            return i;
        }
    return periods;
}

const char* directionName (bool capture) { return capture ? "capture" : "playback"; }
} // namespace

TEST (AlsaTestCard, KeepsTimeLikeACard)
{
    // A buffer of 1.4 s outlasts this thread's scheduling delays on a busy
    // machine, so the card neither runs over nor out while it is driven.
    constexpr int bufferPeriods = 1024, pacedPeriods = 60;
    test::PrivateAlsaConfig alsa (test::PrivateAlsaConfig::card ("card", "rates 48000\nperiods_max 1024"));
    for (const bool capture : { true, false })
    {
        SCOPED_TRACE (directionName (capture));
        auto pcm = openCard (capture, bufferPeriods);
        ASSERT_TRUE (pcm->isOpen());
        // Playback has room for the buffer less the silence ahead at once;
        // only what is written beyond that waits for the card's clock.
        const int atOnce = capture ? 0 : bufferPeriods - 2;
        const double started = juce::Time::getMillisecondCounterHiRes();
        ASSERT_EQ (startCard (*pcm, capture), 0);
        long error = 0;
        ASSERT_EQ (movePeriods (*pcm, capture, atOnce + pacedPeriods, error), atOnce + pacedPeriods) << error;
        const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
        EXPECT_GE (elapsedMs, 0.95 * pacedPeriods * period / rate * 1000.0) << "the card ran ahead of its clock";
        EXPECT_EQ (pcm->drop(), 0);
    }
}

// The device's thread waits by polling the card, as it would a card's driver.
TEST (AlsaTestCard, CarriesTheDevicesThread)
{
    struct BlockCounter final : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);
            blocks.fetch_add (1);
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        std::atomic<int> blocks { 0 };
    };

    test::PrivateAlsaConfig alsa (test::PrivateAlsaConfig::card ("card", "rates 48000"));
    for (const auto& [in, out] : { std::pair ("card", "card"), std::pair ("", "card"), std::pair ("card", "") })
    {
        SCOPED_TRACE (juce::String (*in != 0 ? "input " : "") + (*out != 0 ? "output" : ""));
        AlsaDevice device ("Card", "ALSA", in, out);
        juce::BigInteger channels;
        channels.setRange (0, 2, true);
        ASSERT_EQ (device.open (channels, channels, rate, period), "");
        BlockCounter counter;
        const double started = juce::Time::getMillisecondCounterHiRes();
        device.start (&counter);
        EXPECT_TRUE (test::waitWithMessageLoop ([&] { return counter.blocks.load() >= 30; }, (int) hangLimitMs));
        const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
        device.close();
        // At most the buffer's 4 periods may go before the clock does.
        EXPECT_GE (elapsedMs, 0.95 * (30 - 4) * period / rate * 1000.0) << "the card ran ahead of its clock";
    }
}

TEST (AlsaTestCard, RunsOverAndOutWhenLeftAlone)
{
    test::PrivateAlsaConfig alsa;
    const auto log = alsa.getFolder().getChildFile ("card.log");
    alsa.setDefinitions (test::PrivateAlsaConfig::card ("card", "logfile " + test::PrivateAlsaConfig::quoted (log)));
    for (const bool capture : { true, false })
    {
        SCOPED_TRACE (directionName (capture));
        // 43 ms of buffer: long enough for this thread on a busy machine, and run over below.
        auto pcm = openCard (capture, 32);
        ASSERT_TRUE (pcm->isOpen());
        ASSERT_EQ (startCard (*pcm, capture), 0);
        juce::Thread::sleep (150);
        // Playback may look ready until the next look at its position finds it ran out.
        const int waited = pcm->wait (1000);
        EXPECT_TRUE (waited == -EPIPE || (! capture && waited == 1)) << waited;
        EXPECT_EQ (movePeriod (*pcm, capture), -EPIPE);
        ASSERT_EQ (startCard (*pcm, capture), 0) << "a card starts again after an xrun";
        long error = 0;
        EXPECT_GE (movePeriods (*pcm, capture, 2, error), 1) << error;
    }
    const auto events = juce::StringArray::fromLines (log.loadFileAsString());
    EXPECT_GE (std::count (events.begin(), events.end(), juce::String ("xrun")), 2) << events.joinIntoString ("; ");
}

TEST (AlsaTestCard, ReportsOneXrunWhereToldTo)
{
    test::PrivateAlsaConfig alsa (test::PrivateAlsaConfig::card ("card", "realtime false\nxrun_after 5"));
    for (const bool capture : { true, false })
    {
        SCOPED_TRACE (directionName (capture));
        auto pcm = openCard (capture);
        ASSERT_TRUE (pcm->isOpen());
        ASSERT_EQ (startCard (*pcm, capture), 0);
        long error = 0;
        // Playback's two periods of silence ahead count as moved.
        EXPECT_EQ (movePeriods (*pcm, capture, 100, error), capture ? 5 : 3);
        EXPECT_EQ (error, -EPIPE);
        ASSERT_GE (pcm->recover ((int) error), 0);
        if (! capture)
            ASSERT_EQ (startCard (*pcm, capture), 0);
        else
            ASSERT_EQ (pcm->start(), 0);
        EXPECT_EQ (movePeriods (*pcm, capture, 100, error), 100) << "one xrun only: " << error;
    }
}

TEST (AlsaTestCard, GoneCardFailsEveryCallWithNoDevice)
{
    test::PrivateAlsaConfig alsa;
    const auto present = alsa.getFolder().getChildFile ("plugged-in");
    ASSERT_TRUE (present.create());
    alsa.setDefinitions (test::PrivateAlsaConfig::card ("unplugged", "realtime false\ndisconnect_after 3")
                         + test::PrivateAlsaConfig::card ("pulled", "realtime false\npresent_file " + test::PrivateAlsaConfig::quoted (present)));
    for (const bool pulled : { false, true })
        for (const bool capture : { true, false })
        {
            SCOPED_TRACE (juce::String (pulled ? "file removed, " : "after 3 periods, ") + directionName (capture));
            AlsaPcm pcm (pulled ? "pulled" : "unplugged", capture);
            ASSERT_TRUE (pcm.isOpen()) << pcm.getError();
            ASSERT_TRUE (pcm.configure ((unsigned int) rate, 2, period, { 3, 0 })) << pcm.getError();
            ASSERT_EQ (startCard (pcm, capture), 0);
            long error = 0;
            if (pulled)
            {
                ASSERT_EQ (movePeriods (pcm, capture, 2, error), 2) << error;
                ASSERT_TRUE (present.deleteFile());
                EXPECT_EQ (movePeriods (pcm, capture, 100, error), 0);
            }
            else
                EXPECT_EQ (movePeriods (pcm, capture, 100, error), capture ? 3 : 1);
            EXPECT_EQ (error, -ENODEV);
            EXPECT_EQ (movePeriod (pcm, capture), -ENODEV);
            EXPECT_EQ (pcm.wait (1000), -ENODEV);
            EXPECT_EQ (pcm.drop(), -ENODEV);
            EXPECT_EQ (pcm.prepare(), -ENODEV);
            EXPECT_EQ (pcm.start(), -ENODEV);
            EXPECT_LT (pcm.recover (-ENODEV), 0);
            if (pulled)
            {
                AlsaPcm again ("pulled", capture);
                EXPECT_FALSE (again.isOpen());
                EXPECT_TRUE (again.getError().contains ("not available")) << again.getError();
                ASSERT_TRUE (present.create());
            }
        }
}

TEST (AlsaTestCard, OffersOnlyWhatItIsToldTo)
{
    test::PrivateAlsaConfig alsa (test::PrivateAlsaConfig::card ("listed", "rates \"44100\"\nchannels_min 1\nchannels_max 6")
                                  + test::PrivateAlsaConfig::card ("ranged", "rate_min 8000\nrate_max 22050")
                                  + test::PrivateAlsaConfig::card ("taken", "busy true")
                                  + test::PrivateAlsaConfig::card ("wrong", "no_such_option 1"));
    const auto listed = AlsaPcm::probe ("listed", false);
    EXPECT_EQ (listed.sampleRates, juce::Array<double> ({ 44100.0 }));
    EXPECT_EQ (listed.minChannels, 1u);
    EXPECT_EQ (listed.maxChannels, 6u);
    EXPECT_EQ (AlsaPcm::probe ("ranged", true).sampleRates, juce::Array<double> ({ 8000.0, 11025.0, 16000.0, 22050.0 }));

    AlsaPcm pcm ("listed", true);
    ASSERT_TRUE (pcm.configure (48000, 2, period, { 3, 0 })) << pcm.getError();
    EXPECT_EQ (pcm.getSampleRate(), 44100u) << "asked for 48000, the card has only 44100";

    AlsaPcm taken ("taken", false);
    EXPECT_TRUE (taken.getError().contains ("busy")) << taken.getError();
    AlsaPcm wrong ("wrong", false);
    EXPECT_FALSE (wrong.isOpen()) << "an unknown option is an error, not ignored";
}

// Some professional cards' drivers give their period sizes as a list: the card
// offers those sizes only, each way, and the nearest one to what is asked.
TEST (AlsaTestCard, OffersListedPeriodSizesOnly)
{
    const juce::String listed = "formats S32_LE\nchannels 2\nrealtime false\nperiod_sizes ";
    test::PrivateAlsaConfig alsa (test::PrivateAlsaConfig::card ("listed",
                                                                 listed + test::PrivateAlsaConfig::powerOfTwoPeriodSizes)
                                  + test::PrivateAlsaConfig::card ("falling", listed + "\"64 32\"")
                                  + test::PrivateAlsaConfig::card ("empty", listed + "\"\"")
                                  + test::PrivateAlsaConfig::card ("garbled", listed + "\"64 x\""));
    struct Case
    {
        int asked, granted;
    };
    const Case cases[] = { { 16, 32 },     { 32, 32 },     { 100, 128 },   { 256, 256 },   { 300, 256 },
                           { 400, 512 },   { 1024, 1024 }, { 1500, 1024 }, { 3000, 2048 }, { 8192, 8192 },
                           { 20000, 8192 } };
    for (const bool capture : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (directionName (capture)) + ", asked " + juce::String (c.asked));
            AlsaPcm pcm ("listed", capture);
            ASSERT_TRUE (pcm.configure ((unsigned int) rate, 2, c.asked, { 0, 0 })) << pcm.getError();
            EXPECT_EQ (pcm.getPeriodFrames(), c.granted);
        }

    for (const auto* wrong : { "falling", "empty", "garbled" })
    {
        SCOPED_TRACE (wrong);
        AlsaPcm pcm (wrong, false);
        EXPECT_FALSE (pcm.isOpen()) << "a list that is not one of rising sizes is an error";
    }
}
} // namespace corvane
