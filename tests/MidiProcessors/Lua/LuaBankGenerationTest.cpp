/*
 * Tests sample-bank generation started from Lua scripts through a VoiceRig. SetSampleBank(key,
 * generator) calls the generator once per note, and each call shapes that note with Harmonic and
 * ADSR before the finished bank reaches the listener and the context. The first test runs one
 * generation from OnFrame with a nested generation and an overflowing note, then checks the
 * frequencies, notes, envelopes and lookup of the resulting banks. The others check that a
 * generator that fails or recurses without end leaves no bank, no generation state and a stack at
 * its height before the call.
 */
#include "MidiProcessors/Lua/VoiceRig.h"

#include "Instruments/PadSampleBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace corvane
{
using namespace corvane::test;

namespace
{
using Heard = std::vector<std::pair<int, bool>>;

// Returns null when the bank is not a PadSampleBank.
PadSampleBank* padBank (const SampleBank::Ptr& bank) { return dynamic_cast<PadSampleBank*> (bank.get()); }

// Compares loop, total and every point's duration and level exactly.
bool sameEnvelope (const Envelope& a, const Envelope& b)
{
    if (a.loop != b.loop || a.total != b.total || a.points.size() != b.points.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].duration != b.points[i].duration || a.points[i].level != b.points[i].level)
            return false;
    return true;
}
} // namespace

// One generation, started from OnFrame under a short audio-thread deadline,
// serves every check: the outer generator starts a nested generation of key
// 2 at its first call, then shapes its own note; its second note overflows.
TEST (BankGeneration, BuildsFortyEightLoopedNotesFromTheGeneratorsSpectra)
{
    VoiceRig rig;
    ScriptTimeLimits limits;
    // The elapsed time is checked below to exceed this deadline, and no error line may appear.
    limits.audioThreadMs = 500.0; // the synthesis of 96 notes takes longer, and is not counted
    auto& host = rig.loadMachine (R"(
calls = {}
inner = 0
local function outer(f)
  calls[#calls + 1] = f
  if #calls == 1 then
    SetSampleBank(2, function(g) inner = inner + 1 Harmonic(g, 1, 40) end)
  end
  Harmonic(f, #calls == 2 and 1e300 or 1, 40)
  ADSR(0.01, 1, 0.2, 0.5, 1, 0.3, 0.4)
end
function OnFrame()
  if not generated then generated = true SetSampleBank(1, outer) end
end
)", limits);
    // The stack top after loading, which the generation must restore.
    const int stackTop = host.getStackTop();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE (rig.frameBlock());
    EXPECT_GT (std::chrono::steady_clock::now() - started, std::chrono::milliseconds ((int) limits.audioThreadMs));
    EXPECT_EQ (host.getStackTop(), stackTop);
    EXPECT_TRUE (rig.lines().empty());
    // When the generation has ended, no spectrum or envelope is left in use.
    EXPECT_EQ (host.getGenerationSpectrum(), nullptr);
    EXPECT_EQ (host.getGenerationEnvelope(), nullptr);

    EXPECT_EQ (rig.run (R"(
exact = 0
for i = 1, #calls do if calls[i] == 6.875 * 2 ^ ((39 + i + 3) / 12) then exact = exact + 1 end end
count, a4 = #calls, calls[30]
)"), "");
    EXPECT_EQ (rig.number ("count"), 48.0);
    EXPECT_EQ (rig.number ("exact"), 48.0);
    EXPECT_EQ (rig.number ("a4"), 440.0);
    EXPECT_EQ (rig.number ("inner"), 48.0);

    // The nested bank for key 2 is delivered first, then the outer bank for key 1.
    ASSERT_EQ (rig.heard(), (Heard { { 2, true }, { 1, true } }));
    auto* nested = padBank (rig.listener.banks[0].second);
    auto* bank = padBank (rig.listener.banks[1].second);
    ASSERT_NE (bank, nullptr);
    ASSERT_NE (nested, nullptr);
    EXPECT_EQ (host.getContext().getSampleBank (1).get(), bank);
    EXPECT_EQ (host.getContext().getSampleBank (2).get(), nested);
    // The outer bank's loudest spectrum bin is exactly 1.0.
    EXPECT_EQ (*std::max_element (bank->spectrum.begin(), bank->spectrum.end()), 1.0f);

    Envelope shaped = Envelope::makeDefault();
    shaped.points.clear();
    shaped.total = 0.0f;
    // The ADSR call in the script must give these four points.
    for (auto [duration, level] : { std::pair { 0.01f, 1.0f }, { 0.2f, 0.5f }, { 1.0f, 0.3f }, { 0.4f, 0.0f } })
        shaped.addPoint (duration, level);

    ASSERT_EQ (bank->sounds.size(), 48u);
    ASSERT_EQ (nested->sounds.size(), 48u);
    // Each sound covers only its own key from 40 to 87, every velocity from 1 to 127, and loops
    // its whole length.
    for (int i = 0; i < 48; ++i)
    {
        const auto& sound = *bank->sounds[(size_t) i];
        const int note = 40 + i;
        EXPECT_EQ (sound.rootKey, note);
        EXPECT_EQ (sound.lowKey, note);
        EXPECT_EQ (sound.highKey, note);
        EXPECT_EQ (sound.lowVelocity, 1);
        EXPECT_EQ (sound.highVelocity, 127);
        EXPECT_EQ (sound.loopStart, 0);
        EXPECT_EQ (sound.loopEnd, sound.getNumSamples());
        EXPECT_EQ (sound.getNumSamples(), PadSampleBank::transformSize);
        EXPECT_TRUE (sameEnvelope (sound.envelope, shaped)) << note;
        // The nested generator calls no ADSR, so its notes keep the default envelope.
        EXPECT_TRUE (sameEnvelope (nested->sounds[(size_t) i]->envelope, Envelope::makeDefault())) << note;
    }
    // The first note was shaped after the nested generation ended: its
    // Harmonic and ADSR still reached the outer bank.
    EXPECT_GT (bank->sounds[0]->getPeak(), 0.0f);
    // The second note's bins overflowed: silent, not NaN.
    EXPECT_EQ (bank->sounds[1]->getPeak(), 0.0f);
    EXPECT_GT (bank->sounds[47]->getPeak(), 0.0f);

    // Key 60 finds its own sound, while 39 and 88 lie outside the 40–87 range.
    const auto a3 = bank->findSound (60, 100);
    ASSERT_NE (a3, nullptr);
    EXPECT_EQ (a3->rootKey, 60);
    EXPECT_EQ (bank->findSound (39, 100), nullptr);
    EXPECT_EQ (bank->findSound (88, 100), nullptr);
}

TEST (BankGeneration, AFailingGeneratorStoresNothingAndLeavesNoBankBehind)
{
    struct Case { const char* name; const char* failure; bool inOnStart; const char* error; };
    const Case cases[] = {
        { "error at the top level", "error('boom', 0)", false, "boom" },
        { "error in OnStart", "error('boom', 0)", true, "boom" },
        { "deadline at the top level", "while true do end", false, "script ran too long" },
        { "deadline in OnStart", "while true do end", true, "script ran too long" },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig;
        ScriptTimeLimits limits;
        // The generator fails on its fifth call, either by raising an error or by looping until
        // the time limit ends it.
        limits.messageThreadMs = 150.0; // the four notes made before the failure are not counted
        const std::string generate = "SetSampleBank(1, generator)";
        auto& host = rig.loadMachine (std::string ("calls = 0\n"
                                                   "function generator(f)\n"
                                                   "  calls = calls + 1\n"
                                                   "  if calls == 5 then ") + c.failure + " end\n"
                                          "  Harmonic(f, 1, 40) ADSR(1, 1, 1, 1, 1, 1, 1)\n"
                                          "end\n"
                                          + (c.inOnStart ? "function OnStart() " + generate + " end\n" : generate + "\n"),
                                      limits);
        // When the failure happens in OnStart, start still counts as handled, the stack is
        // restored, and the error is one output line.
        if (c.inOnStart)
        {
            EXPECT_EQ (rig.error, "") << c.name;
            juce::String description, link;
            const int stackTop = host.getStackTop();
            EXPECT_TRUE (host.start (0.0, description, link)) << c.name;
            EXPECT_EQ (host.getStackTop(), stackTop) << c.name;
            EXPECT_EQ (rig.lines(), (std::vector<std::string> { c.error })) << c.name;
        }
        else
        {
            // When it happens at load time, the error becomes the load error and the host has no
            // callbacks.
            EXPECT_EQ (rig.error, c.error) << c.name;
            EXPECT_FALSE (host.hasCallbacks()) << c.name;
        }
        EXPECT_EQ (rig.number ("calls"), 5.0) << c.name;
        // All cases: no bank delivered or stored, and no generation state left.
        EXPECT_TRUE (rig.listener.banks.empty()) << c.name;
        EXPECT_EQ (host.getContext().getSampleBank (1), nullptr) << c.name;
        EXPECT_EQ (host.getGenerationSpectrum(), nullptr) << c.name;
        EXPECT_EQ (host.getGenerationEnvelope(), nullptr) << c.name;
        // The partial bank is gone; under the address sanitizer a write into it would fail here.
        EXPECT_EQ (rig.run ("Harmonic(440, 1, 40) ADSR(1, 1, 1, 1, 1, 1, 1)"), "") << c.name;
    }
}

TEST (BankGeneration, EndlessRecursionEndsInLuasCStackOverflow)
{
    VoiceRig rig;
    // The generator starts the same generation again on each call, so the calls nest until Lua
    // stops them.
    auto& host = rig.loadMachine ("local function generator(f) SetSampleBank(1, generator) end\n"
                                  "SetSampleBank(1, generator)\n");
    EXPECT_EQ (rig.error, "C stack overflow");
    EXPECT_TRUE (rig.listener.banks.empty());
    EXPECT_EQ (host.getContext().getSampleBank (1), nullptr);
    EXPECT_EQ (host.getGenerationSpectrum(), nullptr);
    // Harmonic called after the failure runs with no error.
    EXPECT_EQ (rig.run ("Harmonic(440, 1, 40)"), "");
}
} // namespace corvane
