#include "Engine/Devices/AlsaDevice.h"
#include "Support/PrivateAlsaConfig.h"
#include "Support/WaitWithMessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

// Sample values through the ALSA device on the test card, in both directions,
// for every format and layout the device can negotiate: the card records what
// the device played and hands out what a file holds, so a conversion, a byte
// order or a channel stride that is wrong shows as wrong numbers.

namespace corvane
{
namespace
{
constexpr int hangLimitMs = 60000;
constexpr int period = 64;
constexpr int blocksChecked = 8;

/** The signal that goes both ways: frame `index` of lane `lane` (a card channel
    on capture, a callback output on playback). Every third sample is a value
    that a conversion must treat specially (full scale, beyond it, non-finite,
    tiny), the rest a sine that differs per lane, so swapped or shifted
    channels and frames never match by chance. */
float testSignal (int index, int lane)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    static constexpr float specials[] = { 0.5f,   -0.5f,   1.0f,    -1.0f,   1.5f, -2.0f,      100.0f, nan, inf,
                                          -inf,   0.999f,  -0.999f, 1.0e-3f, 0.0f, -3.0e-5f,   0.7071f, -0.1234567f };
    const int k = index + 7 * lane;
    if (k % 3 == 0)
        return specials[(size_t) (k / 3) % std::size (specials)];
    return 0.9f * std::sin (0.37f * (float) k + (float) lane);
}

/** What a written sample must become on the card, whatever its format. */
float expectedOnCard (float written) { return std::isfinite (written) ? juce::jlimit (-1.0f, 1.0f, written) : 0.0f; }

/** What the callback must get for a sample the card's file holds. An integer
    card clips on its own converter; a float card hands values beyond full
    scale over untouched, and those stay (only non-finite ones become 0). */
float expectedFromCard (float onFile, bool floatCard)
{
    if (! std::isfinite (onFile))
        return 0.0f;
    return floatCard ? onFile : juce::jlimit (-1.0f, 1.0f, onFile);
}

struct CardCase
{
    const char* name;
    const char* format; // the only format the card offers
    bool interleaved;   // the only layout it offers
    int cardChannels;   // the only channel count it takes
    std::vector<int> inputs, outputs; // the card channels the device is asked for
};

void PrintTo (const CardCase& c, std::ostream* os) { *os << c.name; }

bool isFloat (const CardCase& c) { return juce::String (c.format) == "FLOAT_LE"; }

int bitsOf (const CardCase& c)
{
    const juce::String f (c.format);
    return f == "S16_LE" ? 16 : (f == "S24_3LE" ? 24 : 32);
}

/** One step of the card's format, at least float's own step near full scale;
    float cards pass samples bit for bit. */
float toleranceOf (const CardCase& c)
{
    return isFloat (c) ? 0.0f : std::max (std::ldexp (1.0f, 1 - bitsOf (c)), std::ldexp (1.0f, -23));
}

juce::BigInteger channelSet (const std::vector<int>& channels)
{
    juce::BigInteger set;
    for (const int c : channels)
        set.setBit (c);
    return set;
}

/** Plays the test signal and keeps the first blocks of its inputs, with the
    device's period count at the first one: the device runs (silent) from its
    open, so the callback's first block is not the card's first period. */
class SignalCallback final : public juce::AudioIODeviceCallback
{
public:
    SignalCallback (const AlsaDevice& d, int ins, int outs)
        : device (d), expectedInputs (ins), expectedOutputs (outs),
          recorded ((size_t) ins, std::vector<float> ((size_t) (blocksChecked * period)))
    {
    }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        const int block = blocks.load();
        if (block == 0)
            firstPeriod.store ((int) device.getPeriodsDone());
        if (numInputs != expectedInputs || numOutputs != expectedOutputs || numSamples != period)
        {
            badShape.store (true);
            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);
        }
        else
        {
            if (block < blocksChecked)
                for (int c = 0; c < numInputs; ++c)
                    std::copy (inputs[c], inputs[c] + period, recorded[(size_t) c].begin() + block * period);
            for (int c = 0; c < numOutputs; ++c)
                for (int i = 0; i < period; ++i)
                    outputs[c][i] = testSignal (block * period + i, c);
        }
        blocks.fetch_add (1);
        // The card takes and gives as fast as it is asked; once the checked
        // blocks are through, there is no need to fill its file any faster.
        if (block > blocksChecked + 2)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    const AlsaDevice& device;
    const int expectedInputs, expectedOutputs;
    std::vector<std::vector<float>> recorded;
    std::atomic<int> blocks { 0 }, firstPeriod { 0 };
    std::atomic<bool> badShape { false };
};

/** What one run of the device on the card gave. */
struct Run
{
    juce::String error;
    int bitDepth = 0, bufferSize = 0, xruns = 0;
    int firstPeriod = 0; // the card's period that the callback's first block got
    bool badShape = false, enoughBlocks = false;
    std::vector<std::vector<float>> recorded; // per callback input
    std::vector<float> played;                // the card's file: interleaved card channels
};

/** Opens the device on a card defined by `c`, whose capture file holds the
    test signal (over and over), runs blocks through a SignalCallback and
    closes it. */
Run runOnCard (const CardCase& c)
{
    test::PrivateAlsaConfig alsa;
    const auto inFile = alsa.getFolder().getChildFile ("in.raw");
    const auto outFile = alsa.getFolder().getChildFile ("out.raw");

    std::vector<float> onFile ((size_t) (blocksChecked * period * c.cardChannels));
    for (int n = 0; n < blocksChecked * period; ++n)
        for (int k = 0; k < c.cardChannels; ++k)
            onFile[(size_t) (n * c.cardChannels + k)] = testSignal (n, k);

    Run run;
    if (! test::PrivateAlsaConfig::writeFloats (inFile, onFile)
        || ! alsa.setDefinitions (test::PrivateAlsaConfig::card (
            "card", juce::String ("formats ") + c.format + "\naccess "
                        + (c.interleaved ? "interleaved" : "noninterleaved") + "\nchannels "
                        + juce::String (c.cardChannels) + "\nrates 48000\nrealtime false\ninfile "
                        + test::PrivateAlsaConfig::quoted (inFile) + "\noutfile "
                        + test::PrivateAlsaConfig::quoted (outFile))))
    {
        run.error = "could not write the card's files";
        return run;
    }

    AlsaDevice device ("Card", "ALSA", "card", "card");
    run.error = device.open (channelSet (c.inputs), channelSet (c.outputs), 48000.0, period);
    if (run.error.isNotEmpty())
        return run;
    run.bitDepth = device.getCurrentBitDepth();
    run.bufferSize = device.getCurrentBufferSizeSamples();

    SignalCallback callback (device, (int) c.inputs.size(), (int) c.outputs.size());
    device.start (&callback);
    run.enoughBlocks = test::waitWithMessageLoop ([&] { return callback.blocks.load() > blocksChecked + 2; },
                                                  hangLimitMs);
    run.xruns = device.getXRunCount();
    device.close();

    run.badShape = callback.badShape.load();
    run.firstPeriod = callback.firstPeriod.load();
    run.recorded = callback.recorded;
    run.played = test::PrivateAlsaConfig::readFloats (outFile);
    return run;
}

void expectRecorded (const Run& run, const CardCase& c)
{
    const float tolerance = toleranceOf (c);
    int mismatches = 0;
    juce::String firstOnes;
    for (size_t lane = 0; lane < c.inputs.size(); ++lane)
        for (int n = 0; n < blocksChecked * period; ++n)
        {
            const int frameOnFile = (run.firstPeriod * period + n) % (blocksChecked * period);
            const float onFile = testSignal (frameOnFile, c.inputs[lane]);
            const float expected = expectedFromCard (onFile, isFloat (c));
            const float got = run.recorded[lane][(size_t) n];
            if (! (std::abs (got - expected) <= tolerance) && ++mismatches <= 5)
                firstOnes << "input " << (int) lane << " (card channel " << c.inputs[lane] << ") frame " << n
                          << " (file frame " << frameOnFile << "): card had " << onFile << ", callback got " << got << ", expected " << expected << "\n";
        }
    EXPECT_EQ (mismatches, 0) << firstOnes;
}

void expectPlayed (const Run& run, const CardCase& c)
{
    const auto channels = (size_t) c.cardChannels;
    const size_t frames = run.played.size() / channels;
    // The device starts the card with silence ahead of its first block.
    size_t lead = 0;
    while (lead < frames
           && std::all_of (run.played.begin() + (long) (lead * channels),
                           run.played.begin() + (long) ((lead + 1) * channels), [] (float s) { return s == 0.0f; }))
        ++lead;
    ASSERT_EQ (lead % period, 0u) << "the first block starts " << lead << " frames into the card's file";
    ASSERT_GE (frames - lead, (size_t) (blocksChecked * period)) << "the card got " << frames << " frames";

    const float tolerance = toleranceOf (c);
    int mismatches = 0;
    juce::String firstOnes;
    for (int k = 0; k < c.cardChannels; ++k)
    {
        const auto asked = std::find (c.outputs.begin(), c.outputs.end(), k);
        const int lane = asked != c.outputs.end() ? (int) (asked - c.outputs.begin()) : -1;
        for (int m = 0; m < blocksChecked * period; ++m)
        {
            const float written = lane >= 0 ? testSignal (m, lane) : 0.0f;
            const float expected = expectedOnCard (written);
            const float got = run.played[(lead + (size_t) m) * channels + (size_t) k];
            if (! (std::abs (got - expected) <= tolerance) && ++mismatches <= 5)
                firstOnes << "card channel " << k << (lane >= 0 ? " (output " + juce::String (lane) + ")" : " (unused)")
                          << " frame " << m << ": written " << written << ", card got " << got << ", expected "
                          << expected << "\n";
        }
    }
    EXPECT_EQ (mismatches, 0) << firstOnes;
}

void checkRun (const CardCase& c)
{
    const auto run = runOnCard (c);
    ASSERT_EQ (run.error, "");
    EXPECT_EQ (run.bitDepth, bitsOf (c));
    EXPECT_EQ (run.bufferSize, period);
    ASSERT_TRUE (run.enoughBlocks);
    EXPECT_FALSE (run.badShape);
    EXPECT_EQ (run.xruns, 0) << "a card that is never late ran out";
    expectRecorded (run, c);
    expectPlayed (run, c);
}

std::string caseName (const testing::TestParamInfo<CardCase>& info) { return info.param.name; }

const std::vector<CardCase> formatCases {
    { "FLOAT_LE_interleaved", "FLOAT_LE", true, 2, { 0, 1 }, { 0, 1 } },
    { "FLOAT_LE_noninterleaved", "FLOAT_LE", false, 2, { 0, 1 }, { 0, 1 } },
    { "S32_LE_interleaved", "S32_LE", true, 2, { 0, 1 }, { 0, 1 } },
    { "S32_LE_noninterleaved", "S32_LE", false, 2, { 0, 1 }, { 0, 1 } },
    { "S24_3LE_interleaved", "S24_3LE", true, 2, { 0, 1 }, { 0, 1 } },
    { "S24_3LE_noninterleaved", "S24_3LE", false, 2, { 0, 1 }, { 0, 1 } },
    { "S16_LE_interleaved", "S16_LE", true, 2, { 0, 1 }, { 0, 1 } },
    { "S16_LE_noninterleaved", "S16_LE", false, 2, { 0, 1 }, { 0, 1 } },
};

// A card that takes only more channels than asked for: the callback sees the
// channels asked for, in order, and the card's other channels stay silent.
const std::vector<CardCase> channelCases {
    { "MonoOnStereoCard_S24_3LE_interleaved", "S24_3LE", true, 2, { 0 }, { 0 } },
    { "MonoOnStereoCard_S16_LE_noninterleaved", "S16_LE", false, 2, { 0 }, { 0 } },
    { "SomeOfFour_S24_3LE_interleaved", "S24_3LE", true, 4, { 2 }, { 1, 3 } },
    { "SomeOfFour_S32_LE_noninterleaved", "S32_LE", false, 4, { 1, 3 }, { 0, 2 } },
    { "SomeOfFour_FLOAT_LE_interleaved", "FLOAT_LE", true, 4, { 3 }, { 1, 2 } },
};

class AlsaSampleFormats : public testing::TestWithParam<CardCase>
{
};
class AlsaSampleChannels : public testing::TestWithParam<CardCase>
{
};
} // namespace

TEST_P (AlsaSampleFormats, ValuesArriveOnTheCardAndFromIt) { checkRun (GetParam()); }
TEST_P (AlsaSampleChannels, ChannelsLandWhereAsked) { checkRun (GetParam()); }

INSTANTIATE_TEST_SUITE_P (Card, AlsaSampleFormats, testing::ValuesIn (formatCases), caseName);
INSTANTIATE_TEST_SUITE_P (Card, AlsaSampleChannels, testing::ValuesIn (channelCases), caseName);
} // namespace corvane
