#include "Engine/Devices/AlsaDevice.h"
#include "Support/PrivateAlsaConfig.h"
#include "Support/WaitWithMessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>

// Measurements of the ALSA device on a paced test card shaped like the
// professional PCI cards (32-bit integers, one buffer per channel, two
// channels, 48 kHz, 256-frame periods, offered alone or in the list of powers
// of two that such cards' drivers give), run by hand, not by ctest:
//   build/tests/Engine/corvane_engine_tests --gtest_also_run_disabled_tests
//       --gtest_filter='AlsaDeviceMeasurements.*'
// CORVANE_MEASURE_SECONDS sets how long the pass-through runs (default 60).
namespace corvane
{
namespace
{
constexpr int period = 256;

/** A ramp that rises by 1/rampLength a frame and wraps: one second, so any
    delay below that reads from a single sample. */
constexpr int rampLength = 48000;
float rampAt (int frame) { return (float) ((frame % rampLength + rampLength) % rampLength) / (float) rampLength - 0.5f; }

class PassThrough final : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOutputs; ++c)
        {
            if (numInputs > 0)
                juce::FloatVectorOperations::copy (outputs[c], inputs[0], numSamples);
            else
                juce::FloatVectorOperations::clear (outputs[c], numSamples);
        }
        blocks.fetch_add (1);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<int> blocks { 0 };
};

/** listed: the card offers its period sizes as the list of powers of two
    from 32 to 8192, else 256 frames only. */
juce::String cardOptions (int periods, const juce::String& more, bool listed = false)
{
    const auto sizes = listed ? "period_sizes " + juce::String (test::PrivateAlsaConfig::powerOfTwoPeriodSizes)
                              : "period_min " + juce::String (period) + "\nperiod_max " + juce::String (period);
    return "formats \"S32_LE\"\naccess noninterleaved\nchannels 2\nrates \"48000\"\n" + sizes + "\nperiods_min "
           + juce::String (periods) + "\nperiods_max " + juce::String (periods) + "\nrealtime true\n" + more;
}

juce::String openDevice (AlsaDevice& device)
{
    juce::BigInteger ins, outs;
    ins.setRange (0, 2, true);
    outs.setRange (0, 2, true);
    return device.open (ins, outs, 48000.0, period);
}

/** The output's delay behind the input in frames, read from the first frame
    after the leading silence (the output played before the callback ran),
    and how many later frames are not the input that many frames earlier
    (each xrun's restart shifts the rest). -1 when no ramp came out. */
std::pair<int, int> delayedRamp (const std::vector<float>& written)
{
    int delay = -1, framesOff = 0;
    for (size_t i = 0; i < written.size(); i += 2)
    {
        const float x = written[i];
        const int frame = (int) (i / 2);
        if (delay < 0)
        {
            if (x == 0.0f)
                continue;
            const int rampFrame = (int) std::lround ((x + 0.5f) * (float) rampLength) % rampLength;
            delay = ((frame - rampFrame) % rampLength + rampLength) % rampLength;
        }
        if (std::abs (x - rampAt (frame - delay)) > 1.0e-6f)
            ++framesOff;
    }
    return { delay, framesOff };
}
} // namespace

// Each card's granted buffers (its log's "hw_params" lines: format, access,
// channels, rate, period and buffer frames, input first) are printed too.
TEST (AlsaDeviceMeasurements, DISABLED_PassThroughOnATwoPeriodCard)
{
    const char* asked = std::getenv ("CORVANE_MEASURE_SECONDS");
    const int seconds = asked != nullptr && std::atoi (asked) > 0 ? std::atoi (asked) : 60;
    for (const bool listed : { false, true })
    {
        test::PrivateAlsaConfig alsa;
        const auto log = alsa.getFolder().getChildFile ("card.log");
        ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card (
            "card", cardOptions (2, "logfile " + test::PrivateAlsaConfig::quoted (log), listed))));

        AlsaDevice device ("Card", "ALSA", "card", "card");
        const auto error = openDevice (device);
        ASSERT_EQ (error, "");
        PassThrough callback;
        device.start (&callback);
        std::this_thread::sleep_for (std::chrono::seconds (seconds));
        juce::StringArray granted;
        for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
            if (line.startsWith ("hw_params "))
                granted.add (line.fromFirstOccurrenceOf ("hw_params ", false, false));
        std::cout << "two periods of " << period << " frames"
                  << (listed ? " (sizes listed as powers of two)" : " (the card's only size)") << ", " << seconds
                  << " s: " << device.getXRunCount() << " xruns, " << device.getPeriodsDone() << " periods done ("
                  << callback.blocks.load() << " blocks), real-time priority: "
                  << (device.hasRealtimePriority() ? "yes" : device.getRealtimeRefusal())
                  << "; granted " << granted.joinIntoString (" / ") << std::endl;
        device.close();
    }
}

TEST (AlsaDeviceMeasurements, DISABLED_InToOutDelayByPeriodsInTheBuffer)
{
    for (const int periods : { 2, 3, 4 })
    {
        SCOPED_TRACE (periods);
        test::PrivateAlsaConfig alsa;
        const auto in = alsa.getFolder().getChildFile ("in.raw");
        const auto out = alsa.getFolder().getChildFile ("out.raw");
        std::vector<float> ramp;
        for (int f = 0; f < rampLength; ++f)
            ramp.insert (ramp.end(), 2, rampAt (f));
        ASSERT_TRUE (test::PrivateAlsaConfig::writeFloats (in, ramp));
        ASSERT_TRUE (alsa.setDefinitions (test::PrivateAlsaConfig::card (
            "card", cardOptions (periods, "infile " + test::PrivateAlsaConfig::quoted (in) + "\noutfile "
                                              + test::PrivateAlsaConfig::quoted (out)))));

        AlsaDevice device ("Card", "ALSA", "card", "card");
        const auto error = openDevice (device);
        if (error.isNotEmpty())
        {
            std::cout << periods << " periods: " << error << std::endl;
            continue;
        }
        PassThrough callback;
        device.start (&callback);
        // Two seconds of the card's clock; a hang limit, not a pace.
        EXPECT_TRUE (test::waitWithMessageLoop ([&] { return callback.blocks.load() >= 2 * 48000 / period; }, 60000));
        const int xruns = device.getXRunCount();
        device.close();

        const auto [delay, framesOff] = delayedRamp (test::PrivateAlsaConfig::readFloats (out));
        std::cout << periods << " periods: in-to-out delay " << delay << " frames (" << juce::String (delay / 48.0, 1)
                  << " ms, " << juce::String ((double) delay / period, 2) << " periods), " << framesOff
                  << " frames off, " << xruns << " xruns" << std::endl;
    }
}
} // namespace corvane
