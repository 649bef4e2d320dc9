/*
 * Tests the script globals that a voice host gives a Lua script, and the static band-adding
 * function behind Harmonic. SetSampleBank is driven through a VoiceRig whose stub reader records
 * each file it is asked for. Each check then compares three things: the file the reader was asked
 * for, the keys the listener heard, and the bank the host's context keeps under the key.
 * SetEnvelope and SetRenderer are read back from the context. Lfo and Env are checked by value and
 * for having no allocation per block. addHarmonic is called directly on a zeroed spectrum.
 */
#include "MidiProcessors/Lua/VoiceRig.h"
#include "MidiProcessors/Lua/LuaVoiceGlobals.h"

#include "Instruments/PadSampleBank.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace corvane
{
using namespace corvane::test;

namespace
{
using Heard = std::vector<std::pair<int, bool>>;

// Gives every sample-bank test a loaded host with the stub reader, four tab files and a folder
// named like a tab file.
class SampleBankFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host only exists after loadMachine, so the reader can only be installed after it.
        rig.loadMachine ("");
        rig.host->setSampleBankReader (stub.reader());
        // Elsewhere/z.tabfx lies outside SampleBanks and can only be reached by an absolute path.
        for (const char* name : { "SampleBanks/x.tabfx", "SampleBanks/5.tabfx", "SampleBanks/sub/y.tabfx", "Elsewhere/z.tabfx" })
            rig.scripts.write (name, "tab");
        // A directory named dir.tabfx, used to check that a name resolving to a folder never
        // reaches the reader.
        rig.sampleBanks().getChildFile ("dir.tabfx").createDirectory();
    }

    // Null when nothing is kept under the key.
    SampleBank::Ptr stored (int key) { return rig.host->getContext().getSampleBank (key); }

    VoiceRig rig;
    StubBankReader stub;
};
} // namespace

TEST_F (SampleBankFiles, NamesSelectTabFilesInTheFolderBesideTheScripts)
{
    // file is relative to the scripts folder and names the one file the reader must be asked for;
    // key is the key the listener and context must show.
    struct Case { std::string script; const char* file; int key; };
    // The absolute name ends in .wav, yet the case expects Elsewhere/z.tabfx: the extension
    // becomes .tabfx and the path is not moved under SampleBanks.
    const auto absolute = rig.scripts.folder.getChildFile ("Elsewhere/z.wav").getFullPathName().toStdString();
    // Traced keys: 2.9 gives 2, -2.9 gives -2, and the string '4' gives 4. Traced names: 'x.wav'
    // reads x.tabfx, the Lua string sub\y reads sub/y, and the number 5 reads 5.tabfx.
    const Case cases[] = {
        { "SetSampleBank(2.9, 'x')", "SampleBanks/x.tabfx", 2 },
        { "SetSampleBank(-2.9, 'x.wav')", "SampleBanks/x.tabfx", -2 },
        { "SetSampleBank('4', 'sub\\\\y')", "SampleBanks/sub/y.tabfx", 4 },
        { "SetSampleBank(1, 5)", "SampleBanks/5.tabfx", 1 },
        { "SetSampleBank(7, '" + absolute + "')", "Elsewhere/z.tabfx", 7 },
    };
    for (const auto& c : cases)
    {
        // Both records are cleared so each case sees only its own reader call and notification.
        stub.asked.clear();
        rig.listener.banks.clear();
        EXPECT_EQ (rig.run (c.script), "") << c.script;
        ASSERT_EQ (stub.asked.size(), 1u) << c.script;
        EXPECT_EQ (stub.asked[0], rig.scripts.folder.getChildFile (c.file)) << c.script;
        EXPECT_EQ (rig.heard(), (Heard { { c.key, true } })) << c.script;
        EXPECT_EQ (stored (c.key), stub.bank) << c.script;
    }
}

TEST_F (SampleBankFiles, NilClearsTheKeyAndTellsTheListener)
{
    // A bank is stored first so the nil call has something to clear.
    rig.run ("SetSampleBank(3, 'x')");
    ASSERT_EQ (stored (3), stub.bank);
    rig.listener.banks.clear();
    EXPECT_EQ (rig.run ("SetSampleBank(3, nil)"), "");
    EXPECT_EQ (stored (3), nullptr);
    EXPECT_EQ (rig.heard(), (Heard { { 3, false } }));
    // Still one call, the one from storing: clearing with nil never asks the reader.
    EXPECT_EQ (stub.asked.size(), 1u);
}

TEST_F (SampleBankFiles, UnusableSourcesStoreNothingAndTellNobody)
{
    using Answer = StubBankReader::Answer;
    // readerCalls is 0 where the call is rejected before any file is read.
    struct Case { const char* script; Answer answer; std::size_t readerCalls; };
    // A missing file, a folder and an empty name are turned down unread. A reader answering null
    // or throwing is asked once. Non-number keys, a missing name, and table, boolean or coroutine
    // names are rejected unread. Every case still returns an empty error, so none of these raise a
    // Lua error, the throwing reader included.
    const Case cases[] = {
        { "SetSampleBank(1, 'missing')", Answer::bank, 0 },
        { "SetSampleBank(1, 'dir')", Answer::bank, 0 },
        { "SetSampleBank(1, '')", Answer::bank, 0 },
        { "SetSampleBank(1, 'x')", Answer::none, 1 },
        { "SetSampleBank(1, 'x')", Answer::throws, 1 },
        { "SetSampleBank('k', 'x') SetSampleBank({}, 'x') SetSampleBank(nil, 'x') SetSampleBank(1)", Answer::bank, 0 },
        { "SetSampleBank(1, {}) SetSampleBank(1, true) SetSampleBank(1, coroutine.create(print))", Answer::bank, 0 },
    };
    for (const auto& c : cases)
    {
        stub.asked.clear();
        stub.answer = c.answer;
        EXPECT_EQ (rig.run (c.script), "") << c.script;
        EXPECT_EQ (stub.asked.size(), c.readerCalls) << c.script;
        EXPECT_TRUE (rig.listener.banks.empty()) << c.script;
        EXPECT_EQ (stored (1), nullptr) << c.script;
    }

    // With no reader installed, even a good file asks nobody.
    rig.host->setSampleBankReader (nullptr);
    stub.answer = Answer::bank;
    rig.run ("SetSampleBank(1, 'x')");
    EXPECT_TRUE (stub.asked.empty());
    EXPECT_TRUE (rig.listener.banks.empty());
}

// The default reader is set before the host is made and reset straight after, so a call reaching
// the stub shows the host kept the reader it was created with.
TEST (SampleBankFileReader, HostsStartWithTheReaderInstalledForThem)
{
    StubBankReader stub;
    LuaAPI::setDefaultSampleBankReader (stub.reader());
    VoiceRig rig;
    rig.loadMachine ("");
    LuaAPI::setDefaultSampleBankReader (nullptr);
    rig.scripts.write ("SampleBanks/x.tabfx", "tab");
    rig.run ("SetSampleBank(1, 'x')");
    EXPECT_EQ (stub.asked.size(), 1u);
    EXPECT_EQ (rig.heard(), (Heard { { 1, true } }));
}

//==============================================================================
namespace
{
// Writes "duration:level " per point, then the total and " loop" when looping, so whole envelopes
// compare as text.
std::string envelopeText (const Envelope& envelope)
{
    std::string text;
    for (const auto& point : envelope.points)
        text += ScriptFiles::formatNumber (point.duration) + ":" + ScriptFiles::formatNumber (point.level) + " ";
    return text + "total " + ScriptFiles::formatNumber (envelope.total) + (envelope.loop ? " loop" : "");
}

std::string storedEnvelope (LuaAPI& host, int key)
{
    Envelope envelope;
    host.getContext().copyEnvelope (key, envelope);
    return envelopeText (envelope);
}
} // namespace

TEST (ScriptEnvelopes, SetEnvelopeStoresItsPairsUnderTheRoundedKey)
{
    VoiceRig rig;
    auto& host = rig.loadMachine ("");
    // The default envelope's text marks calls that stored nothing.
    const auto defaultText = envelopeText (Envelope::makeDefault());
    // The totals are summed in float to round as the stored float durations do, which print as
    // 0.10000000149012 and so on.
    const float f1 = 0.1f, f2 = 0.2f, f3 = 0.3f, f4 = 0.4f;
    const auto threePoints = ScriptFiles::formatNumber (f1 + f2 + f3);
    const auto fourPoints = ScriptFiles::formatNumber (f1 + f2 + f3 + f4);

    // One pair is too few to store anything; three pairs are kept, and a trailing odd duration
    // adds a point at level 0.
    EXPECT_EQ (rig.run ("SetEnvelope(1, 0.1, 1)"), "");
    EXPECT_EQ (storedEnvelope (host, 1), defaultText);

    rig.run ("SetEnvelope(1, 0.1, 1, 0.2, 0.5, 0.3, 0.25)");
    EXPECT_EQ (storedEnvelope (host, 1), "0.10000000149012:1 0.20000000298023:0.5 0.30000001192093:0.25 total " + threePoints);

    rig.run ("SetEnvelope(3, 0.1, 1, 0.2, 0.5, 0.3, 0.25, 0.4)");
    EXPECT_EQ (storedEnvelope (host, 3), "0.10000000149012:1 0.20000000298023:0.5 0.30000001192093:0.25 0.40000000596046:0 total " + fourPoints);

    // Keys 1.5 and 2.4 both round to 2, and the second call replaces the first; the level '2' is
    // taken as a number.
    rig.run ("SetEnvelope(1.5, 1, 1, 1, 1, 1, 1)");
    EXPECT_EQ (storedEnvelope (host, 2), "1:1 1:1 1:1 total 3");
    rig.run ("SetEnvelope(2.4, 2, '2', 2, 2, 2, 2)");
    EXPECT_EQ (storedEnvelope (host, 2), "2:2 2:2 2:2 total 6");

    // A key that is no number stores nothing, not an envelope under key 0.
    rig.run ("SetEnvelope('a', 1, 1, 1, 1, 1, 1) SetEnvelope({}, 1, 1, 1, 1, 1, 1)");
    EXPECT_EQ (storedEnvelope (host, 0), defaultText);
}

TEST (ScriptEnvelopes, SetRendererRoundsTwoNumbers)
{
    VoiceRig rig;
    auto& context = rig.loadMachine ("").getContext();
    auto selection = [&] { return std::pair { context.getRendererSelection (0), context.getRendererSelection (1) }; };
    // Both selections start at 1.
    EXPECT_EQ (selection(), (std::pair { 1, 1 }));

    rig.run ("SetRenderer(2.4, '3')");
    EXPECT_EQ (selection(), (std::pair { 2, 3 }));
    // A missing second number or a non-number in either place changes neither selection.
    rig.run ("SetRenderer(1) SetRenderer('a', 2) SetRenderer(5, {}) SetRenderer(nil, 5)");
    EXPECT_EQ (selection(), (std::pair { 2, 3 }));
    // Halves round up: 2.5 becomes 3 and -0.5 becomes 0.
    rig.run ("SetRenderer(2.5, -0.5)");
    EXPECT_EQ (selection(), (std::pair { 3, 0 }));
    // NaN becomes 0, and 1e300 is clamped to the largest int.
    rig.run ("SetRenderer(0/0, 1e300)");
    EXPECT_EQ (selection(), (std::pair { 0, std::numeric_limits<int>::max() }));
}

//==============================================================================
TEST (ScriptModulation, LfoAndEnvAnswerAsTheirTablesSay)
{
    VoiceRig rig;
    rig.loadMachine ("");
    struct Case { const char* expression; double value; };
    // Lfo(rate, ms) is sin(ms/1000 * pi/2 * rate) in float, so Lfo(1, 1000) is 1. Env takes
    // durations in seconds and levels in pairs rising from 0. {1, 1, 1, 0} is 0.5 at 500 ms rising
    // and at 1500 ms falling, then 0 past the end. A trailing duration holds the last level, and a
    // zero duration jumps straight to 0.2. Wrong argument counts return no value.
    const Case cases[] = {
        { "Lfo(1, 1000)", 1.0 },
        { "Lfo(2, 250)", (double) std::sin ((float) (250.0 / 1000.0 * (std::numbers::pi / 2.0) * 2.0)) },
        { "Lfo('0.5', '3000')", (double) std::sin ((float) (3000.0 / 1000.0 * (std::numbers::pi / 2.0) * 0.5)) },
        { "select('#', Lfo(1))", 0.0 },
        { "select('#', Lfo(1, 2, 3))", 0.0 },
        { "Env({1, 1, 1, 0}, 500)", 0.5 },
        { "Env({1, 1, 1, 0}, 1500)", 0.5 },
        { "Env({1, 1, 1, 0}, 3000)", 0.0 },
        { "Env({}, 100)", 0.0 },
        { "Env({1, 1, 1}, 3000)", 1.0 },
        { "Env({'1', '1'}, 250)", 0.25 },
        { "Env({0.5, 1, 0, 0.2}, 600)", (double) 0.2f },
        { "Env(5, 100)", 0.0 },
        { "select('#', Env({1, 1}))", 0.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (rig.run (std::string ("r = ") + c.expression), "") << c.expression;
        EXPECT_EQ (rig.number ("r"), c.value) << c.expression;
    }
}

TEST (ScriptModulation, LfoAndEnvEveryBlockAllocateNothing)
{
    VoiceRig rig;
    // OnFrame advances t by each block's duration and wraps Env's time at 1000 ms, so both
    // functions run on every block.
    auto& host = rig.loadMachine (R"(
points = { 0.1, 1, 0.2, 0.5, 1, 0 }
t = 0
function OnFrame(notes, frame)
  t = t + frame.frameDuration
  level = Lfo(3, t) + Env(points, t % 1000)
end
)");
    // Warm-up blocks let any one-off growth happen before counting starts.
    for (int block = 0; block < 1000; ++block)
        rig.frameBlock();
    const auto systemBefore = host.getAllocator().getSystemAllocations();
    std::size_t allocations = 0;
    for (int block = 0; block < 1000; ++block)
    {
        // Counts only the allocations made during this one block.
        AllocationCounter counter;
        rig.frameBlock();
        allocations += counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    // The host's own allocator must not fall back to the system either.
    EXPECT_EQ (host.getAllocator().getSystemAllocations(), systemBefore);
    EXPECT_TRUE (rig.lines().empty());
    // A nonzero level and no output lines show the script really ran without error.
    EXPECT_NE (rig.number ("level"), 0.0);
}

//==============================================================================
namespace
{
// One zeroed float per bin of the pad's spectrum.
std::vector<float> emptySpectrum() { return std::vector<float> ((size_t) PadSampleBank::spectrumBins, 0.0f); }
} // namespace

TEST (HarmonicBands, AddNothingWithoutWidthOrWithArgumentsOutOfRange)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The frequency of exactly bin 1000.
    const double onBin = 1000.0 * PadSampleBank::sampleRate / PadSampleBank::transformSize;
    struct Case { double frequency, amplitude, cents; };
    // Zero width, even on an exact bin, adds nothing. So do non-positive frequency or width, any
    // NaN, infinity or 1e300 argument, and the 24000 Hz case.
    const Case cases[] = {
        { 440.0, 1.0, 0.0 },   { onBin, 1.0, 0.0 },   { 24000.0, 1.0, 40.0 }, { 0.0, 1.0, 40.0 },
        { -440.0, 1.0, 40.0 }, { 440.0, 1.0, -40.0 }, { -440.0, 1.0, -40.0 },
        { nan, 1.0, 40.0 },    { 440.0, nan, 40.0 },  { 440.0, 1.0, nan },
        { inf, 1.0, 40.0 },    { -inf, 1.0, 40.0 },   { 440.0, inf, 40.0 },   { 440.0, -inf, 40.0 },
        { 440.0, 1.0, inf },   { 440.0, 1.0, -inf },  { 1e300, 1.0, 40.0 },   { 440.0, 1.0, 1e300 },
        { -1e300, 1.0, -40.0 },
    };
    for (const auto& c : cases)
    {
        auto spectrum = emptySpectrum();
        LuaVoiceGlobals::addHarmonic (spectrum.data(), c.frequency, c.amplitude, c.cents);
        // Every bin must stay exactly zero for the case to pass.
        EXPECT_TRUE (std::all_of (spectrum.begin(), spectrum.end(), [] (float bin) { return bin == 0.0f; }))
            << c.frequency << " " << c.amplitude << " " << c.cents;
    }
}

// Two equal addHarmonic calls double every bin, while two equal calls on the pad give the same
// result as one addHarmonic call, so the pad keeps the larger value per bin.
TEST (HarmonicBands, EqualCallsAddUpWhereThePadRecipeKeepsTheLarger)
{
    auto once = emptySpectrum(), twice = emptySpectrum();
    LuaVoiceGlobals::addHarmonic (once.data(), 440.0, 1.0, 40.0);
    LuaVoiceGlobals::addHarmonic (twice.data(), 440.0, 1.0, 40.0);
    LuaVoiceGlobals::addHarmonic (twice.data(), 440.0, 1.0, 40.0);
    PadSampleBank pad;
    pad.addHarmonic (440.0, 1.0, 40.0);
    pad.addHarmonic (440.0, 1.0, 40.0);

    EXPECT_EQ (once, pad.spectrum); // one band is the pad's own profile
    const auto peak = std::max_element (once.begin(), once.end()) - once.begin();
    // The peak lies within one bin of 440 Hz scaled to a bin index.
    EXPECT_NEAR ((double) peak, 440.0 / PadSampleBank::sampleRate * PadSampleBank::transformSize, 1.0);
    int filled = 0;
    for (size_t i = 0; i < once.size(); ++i)
        if (once[i] > 0.0f)
        {
            EXPECT_FLOAT_EQ (twice[i], 2.0f * once[i]) << i;
            ++filled;
        }
    // More than 20 filled bins show a band was spread, not a single bin set.
    EXPECT_GT (filled, 20);
}

TEST (HarmonicBands, AnAmplitudeBeyondFloatsMakesInfiniteBinsNotUndefinedOnes)
{
    auto spectrum = emptySpectrum();
    // 1e300 exceeds the float range.
    LuaVoiceGlobals::addHarmonic (spectrum.data(), 440.0, 1e300, 40.0);
    EXPECT_TRUE (std::any_of (spectrum.begin(), spectrum.end(), [] (float bin) { return std::isinf (bin); }));
    // Overflow must give infinity, never NaN or a negative bin.
    EXPECT_TRUE (std::none_of (spectrum.begin(), spectrum.end(), [] (float bin) { return std::isnan (bin) || bin < 0.0f; }));
}

// Without a generation running, both calls, in full or short form, raise no error and leave the
// generation spectrum and envelope null.
TEST (HarmonicBands, OutsideAGenerationHarmonicAndAdsrDoNothing)
{
    VoiceRig rig;
    auto& host = rig.loadMachine ("");
    EXPECT_EQ (rig.run ("Harmonic(440, 1, 40) ADSR(1, 1, 1, 1, 1, 1, 1) Harmonic(440) ADSR(1)"), "");
    EXPECT_EQ (host.getGenerationSpectrum(), nullptr);
    EXPECT_EQ (host.getGenerationEnvelope(), nullptr);
}
} // namespace corvane
