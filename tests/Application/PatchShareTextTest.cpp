/*
 * Tests the share text that carries a rack as a list of small values: a version, a record count,
 * one record per shareable module, twelve controls, and optionally a marker 2 followed by controls
 * too wide for seven bits. The values are packed seven bits each in groups of 32 and written as
 * base64 inside "[Tarnwick:name code]". The tests cover the bit packing, the name prefix, module
 * and cabinet records, refused and clamped codes, round trips through applyShareCode, the intake
 * that turns a queued share text into a new patch, and the clipboard watcher that fills the queue.
 * Most tests use the controller of test::ShareTextFixture after start; CodeRecorder stands in
 * where only the intake's splitting of name and code is under test.
 */
#include "Application/ModuleFactory.h"
#include "Application/ShareModuleRecords.h"
#include "Application/ShareTextFixture.h"
#include "Effects/Convolution/ConvolverEffect.h"
#include "Effects/Convolution/ReverbEffect.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Instruments/Nimbrel2Synth.h"
#include "Instruments/Sfz/SFZSamplerSynth.h"

#include <gtest/gtest.h>

#include <thread>

namespace corvane
{
namespace
{
using test::concat;
using test::defaultShareControls;
using test::shareCodeOf;
using test::shareValuesOf;
using PatchShareTextTest = test::ShareTextFixture;

// Counts patchChanged calls so the tests can check how often the intake notifies observers.
struct PatchChanges : TarnwickInterfaceObserver
{
    int count = 0;
    void patchChanged() override { ++count; }
};

/** A controller whose code reading the test decides; it notes every code. */
class CodeRecorder : public TarnwickInterface
{
public:
    using TarnwickInterface::TarnwickInterface;
    // Records every code the intake hands over and answers with succeeds, so a test sees the split
    // code without any real parsing.
    bool applyShareCode (const juce::String& code) override
    {
        codes.add (code);
        return succeeds;
    }
    juce::StringArray codes;
    bool succeeds = true;
};

// The first count values, or all of them when there are fewer.
std::vector<int> first (const std::vector<int>& values, size_t count)
{
    return { values.begin(), values.begin() + (std::ptrdiff_t) std::min (count, values.size()) };
}

// Ten base-100 digits of the seed, least significant first; for example 1234 gives 34, 12 and
// eight zeros.
std::vector<int> seedDigits (std::uint64_t seed)
{
    std::vector<int> digits;
    for (int i = 0; i < 10; ++i, seed /= 100)
        digits.push_back ((int) (seed % 100));
    return digits;
}

// Null when the slot's processor is not a ConvolverEffect.
const ConvolverEffect* cabinetIn (TarnwickInterface& controller, int slot)
{
    return dynamic_cast<const ConvolverEffect*> (controller.getSlotProcessor (slot).get());
}

// The name the module reports in its plugin description.
juce::String descriptionName (VSTHostProcessor& module)
{
    juce::PluginDescription description;
    module.fillInPluginDescription (description);
    return description.name;
}
} // namespace

//==============================================================================
TEST (SharePackingTest, EveryValueRoundTripsAtEveryPositionOfAGroup)
{
    // For a fixed position k, shift runs through all 128 residues, so every value 0..127 is packed
    // and unpacked at every one of the 32 positions.
    for (int shift = 0; shift < 128; ++shift)
    {
        std::array<int, 32> values {}, back {};
        for (int k = 0; k < 32; ++k)
            values[(size_t) k] = (shift + 37 * k) % 128;
        // 32 values of 7 bits are 224 bits, exactly seven 32-bit words.
        std::array<std::uint32_t, 7> words {};
        pack7BitValues (values, words);
        unpack7BitValues (words, back);
        ASSERT_EQ (back, values) << shift;
    }
}

TEST (SharePackingTest, ValuesLieLeastSignificantBitFirstAcrossWordsAndTheWordsLittleEndian)
{
    std::array<int, 32> values {};
    values[4] = 127;
    // The packer ORs: bits the caller left set stay set.
    std::array<std::uint32_t, 7> words { 0, 0, 0, 0, 0, 0, 0x80000000u };
    pack7BitValues (values, words);
    // Value 4 occupies bits 28-34: the top four bits of word 0 (0xf0000000) and the low three of
    // word 1 (0x7); the preset bit in word 6 remains.
    EXPECT_EQ (words, (std::array<std::uint32_t, 7> { 0xf0000000u, 0x7u, 0, 0, 0, 0, 0x80000000u }));

    // Only the low 7 bits are packed; only whole groups are packed and unpacked.
    std::vector<int> list (33, 0);
    // 129 keeps only its low seven bits, giving 1.
    list[0] = 1 + 128;
    list[31] = 127;
    const auto bytes = packValueGroups (list);
    ASSERT_EQ (bytes.getSize(), 28u);
    EXPECT_EQ ((int) bytes[0], 1);
    EXPECT_EQ ((std::uint8_t) bytes[27], 0xfe); // value 31 fills bits 217-223
    // 27 bytes are less than one 28-byte group, so nothing is unpacked.
    EXPECT_EQ (unpackValueGroups (bytes.getData(), 27).size(), 0u);
    EXPECT_EQ (unpackValueGroups (bytes.getData(), 28), concat ({ { 1 }, std::vector<int> (30, 0), { 127 } }));
}

//==============================================================================
TEST_F (PatchShareTextTest, TheTextNamesThePatchByItsFirstTwentyCharactersWithBlanksAsUnderscores)
{
    start (20);
    // The names are cut after twenty characters: "Übergroß Bässe Patch" is 8 + 1 + 5 + 1 + 5 = 20.
    const std::pair<const char*, const char*> cases[] = {
        { "My Bass Patch", "[Tarnwick:My_Bass_Patch " },
        // Characters, not bytes: the umlauts take two bytes each.
        { "Übergroß Bässe Patch 12345", "[Tarnwick:Übergroß_Bässe_Patch " },
    };
    for (const auto& [utf8Name, utf8Start] : cases)
    {
        const auto name = juce::String::fromUTF8 (utf8Name);
        const auto expectedStart = juce::String::fromUTF8 (utf8Start);
        writePatch (name, {});
        ASSERT_TRUE (controller->loadPatch (name));
        const auto text = shareText();
        EXPECT_TRUE (text.startsWith (expectedStart)) << text;
        EXPECT_TRUE (text.endsWithChar (']'));
    }
}

TEST_F (PatchShareTextTest, TheEmptyRackAtTheDefaultsGivesOneGroupWithoutTheWideControls)
{
    start (20);
    const auto text = shareText();
    EXPECT_EQ (text, "[Tarnwick: AQCZLCMHZEIZIAEAJJPJZDKZTCaTyWQymUwmkw==]");
    // 32 values, one group: header 1 and 0 records, the twelve default controls, then 18 filler
    // values.
    EXPECT_EQ (shareValuesOf (text), concat ({ { 1, 0 }, defaultShareControls, std::vector<int> (18, 73) }));
}

TEST_F (PatchShareTextTest, ControlsBeyondSevenBitsAreWrittenAs127AndAgainBehindTheMarker)
{
    start (20);
    // A gain of 2.0 exceeds seven bits.
    controller->setInstrumentGain (2.0f);
    auto values = shareValuesOf (shareText());
    ASSERT_EQ (values.size(), 32u);
    // The gain is written as 127 among the twelve controls, then the marker 2 at index 14 starts
    // the wide controls, which hold the full value.
    EXPECT_EQ (first (values, 23), concat ({ { 1, 0, 127 }, first ({ defaultShareControls.begin() + 1, defaultShareControls.end() }, 11),
                                             { 2, 1, 72, 0, 100, 0, 100, 0, 0 } }));

    // Values the four wide controls cannot hold either are kept to their ranges.
    controller->setLegato (20000);
    controller->setAmpGain (-1.0f);
    values = shareValuesOf (shareText());
    // The amp gain below its range is written as 0, and the legato beyond it as 127 in the last
    // control.
    EXPECT_EQ (first (values, 23), concat ({ { 1, 0, 127, 0 }, first ({ defaultShareControls.begin() + 2, defaultShareControls.end() - 1 }, 9),
                                             { 127, 2, 1, 72, 0, 0, 0, 100, 127, 127 } }));
}

//==============================================================================
TEST_F (PatchShareTextTest, AModuleRecordCarriesSlotModuleCountAndParameters)
{
    start (20);
    ASSERT_EQ (controller->loadModule (8, "Tube Amp", {}), "");
    const float parameters[] = { 0.5f, 1.0f, 0.0f, 0.25f };
    for (int i = 0; i < 4; ++i)
        controller->getSlotProcessor (8)->setParameter (i, parameters[i]);
    std::vector<int> record;
    ASSERT_TRUE (appendSlotShareCode (*controller, 8, record));
    // Slot code 21 for slot 8, module code 22, four parameters, each parameter times 100.
    EXPECT_EQ (record, (std::vector<int> { 21, 22, 4, 50, 100, 0, 25 }));

    // The second names of the instruments are written by the first.
    controller->getSlot (5).setProcessor (createBuiltInModule ("mda DX10"), 2);
    record.clear();
    ASSERT_TRUE (appendSlotShareCode (*controller, 5, record));
    EXPECT_EQ (first (record, 2), (std::vector<int> { 1, 4 }));
}

TEST_F (PatchShareTextTest, ACabinetRecordCarriesKindAndSeedAndReadsBackAsMyCabinet)
{
    start (20);
    constexpr std::uint64_t seed = 1681741292344781854ull;
    controller->getSlot (10).setProcessor (new ConvolverEffect ("Cabinet 2", 1, seed, false, 0, 0), 0);
    std::vector<int> record;
    ASSERT_TRUE (appendSlotShareCode (*controller, 10, record));
    // Slot code 23 for slot 10, kind 1, ten digits, then the seed's base-100 digits from
    // seedDigits: 54 from the end of the seed first, and its leading 1 last.
    EXPECT_EQ (record, (std::vector<int> { 23, 1, 10, 54, 18, 78, 44, 23, 29, 41, 17, 68, 1 }));

    SharedRack rack;
    size_t position = 0;
    // position must end at the record's end, so the next record could be read from there.
    ASSERT_TRUE (applySharedModule (*controller, record, position, rack));
    EXPECT_EQ (position, record.size());
    const auto* cabinet = dynamic_cast<const ConvolverEffect*> (rack.slots[10].module.get());
    ASSERT_NE (cabinet, nullptr);
    EXPECT_EQ (descriptionName (*rack.slots[10].module), "My Cabinet");
    EXPECT_EQ (cabinet->getKind(), 1);
    EXPECT_EQ (cabinet->getSeed(), seed);
    // The module read back is named "My Cabinet", keeps kind and seed, and gets bend range 0.
    EXPECT_EQ (rack.slots[10].bendRange, 0);

    // Another kind gives the silent cabinet of that kind; the largest seed still reads.
    const std::vector<int> other = concat ({ { 82, 7, 10 }, seedDigits (9223372036854775807ull) });
    position = 0;
    ASSERT_TRUE (applySharedModule (*controller, other, position, rack));
    cabinet = dynamic_cast<const ConvolverEffect*> (rack.slots[12].module.get());
    ASSERT_NE (cabinet, nullptr);
    EXPECT_EQ (cabinet->getKind(), 7);
    EXPECT_EQ (cabinet->getSeed(), 9223372036854775807ull);
}

TEST_F (PatchShareTextTest, ModulesOutsideTheCodeTablesAndSlotsWriteNoRecord)
{
    start (20);
    const juce::File fixture (CORVANE_GAIN_FIXTURE_BUNDLE);
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : controller->getEngine()->getPluginFormats().getFormats())
        format->findAllTypesForFile (found, fixture.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    const auto wav = dataHome.getChildFile ("cab.wav");

    struct Case
    {
        const char* what;
        int slot;
        std::function<VSTHostProcessor::Ptr()> make;
    };
    // Each row pairs a slot with a module that has no record code there, or that the code tables
    // leave out.
    const Case cases[] = {
        { "hosted plug-in", 5, [&]
          {
              juce::String error;
              return createModule (*controller->getEngine(), *found[0], false, error);
          } },
        { "SFZ instrument", 5, [&] { return VSTHostProcessor::Ptr (new SFZSamplerSynth (dataHome.getChildFile ("bank.sfz").getFullPathName())); } },
        { "pad synthesiser", 5, [] { return VSTHostProcessor::Ptr (new Nimbrel2Synth()); } },
        { "stomp Tube Amp", 7, [] { return createBuiltInModule ("Tube Amp"); } },
        { "stomp Chorus", 7, [] { return createBuiltInModule ("Chorus"); } },
        { "MIDI machine", 0, [] { return createBuiltInModule ("Transposer"); } },
        { "tool", 4, [] { return createBuiltInModule ("Keyboard"); } },
        { "reverb", 13, [] { return VSTHostProcessor::Ptr (new ReverbEffect (true, 0, 0)); } },
        { "other amp", 8, [] { return createBuiltInModule ("Solid State Amp"); } },
        { "cabinet from a file", 10, [&] { return VSTHostProcessor::Ptr (new ConvolverEffect (wav, true, 0, 0)); } },
        { "reverb in the cabinet slot", 12, [] { return VSTHostProcessor::Ptr (new ReverbEffect (true, 0, 0)); } },
    };
    for (const auto& c : cases)
    {
        auto module = c.make();
        ASSERT_NE (module, nullptr) << c.what;
        // Each module is placed, checked and cleared again, so no row leaks into the next.
        controller->getSlot (c.slot).setProcessor (module, 2);
        std::vector<int> record;
        EXPECT_FALSE (appendSlotShareCode (*controller, c.slot, record)) << c.what;
        EXPECT_TRUE (record.empty()) << c.what;
        // The record count in the full share text must be 0.
        EXPECT_EQ (shareValuesOf (shareText())[1], 0) << c.what;
        controller->getSlot (c.slot).clear();
    }
}

TEST_F (PatchShareTextTest, ARecordWhoseModuleCannotBeBuiltLeavesItsSlotEmptyAndTheNextApplies)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    // Three records: two name modules that cannot be built there, and the third puts Tube Amp with
    // four parameters in slot 8.
    const auto code = shareCodeOf (concat ({ { 1, 3, 81, 82, 2, 10, 20, 2, 84, 0, 21, 22, 4, 10, 20, 30, 40 }, defaultShareControls }));
    ASSERT_TRUE (controller->applyShareCode (code));
    // MIDI machines, tool and reverb are cleared too, though no record names them.
    EXPECT_EQ (rack(), (juce::StringArray { "", "", "", "", "", "", "", "", "Tube Amp", "", "", "", "", "" }));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (parameter (8, i), 0.1f * (float) (i + 1), 1e-6f) << i;
}

//==============================================================================
TEST_F (PatchShareTextTest, RefusedCodesLeaveRackTreeAndNameAndWriteNothing)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    PatchChanges changes;
    controller->addObserver (&changes);

    // One Tube Amp record and the default controls: a code that applies, used at the end to show
    // that each refusal came from its change.
    auto valid = shareCodeOf (concat ({ { 1, 1, 21, 22, 4, 50, 50, 50, 50 }, defaultShareControls }));
    auto invalidCharacter = valid;
    // '*' is not in the base64 alphabet.
    invalidCharacter = invalidCharacter.replaceSection (12, 1, "*");
    // A record with slot code 1, module code 3 and 24 parameters, 27 values, so that it fills most
    // of one group.
    const auto jx10 = concat ({ { 1, 3, 24 }, std::vector<int> (24, 50) });

    const std::pair<const char*, juce::String> cases[] = {
        { "count 10", shareCodeOf (concat ({ { 1, 10 }, defaultShareControls })) },
        { "version 2", shareCodeOf (concat ({ { 2, 0 }, defaultShareControls })) },
        { "version 0", shareCodeOf (concat ({ { 0, 0 }, defaultShareControls })) },
        { "slot code 3", shareCodeOf (concat ({ { 1, 1, 3, 22, 0 }, defaultShareControls })) },
        { "module code 5", shareCodeOf (concat ({ { 1, 1, 21, 5, 0 }, defaultShareControls })) },
        { "Tube Amp with count 3", shareCodeOf (concat ({ { 1, 1, 21, 22, 3, 50, 50, 50 }, defaultShareControls })) },
        { "invalid character", invalidCharacter },
        { "not whole quartets", valid.dropLastCharacters (3) },
        { "empty", "" },
        // One group holds the header, the JX10 record and the Tube Amp record's start.
        { "cut inside the records", shareCodeOf (first (concat ({ { 1, 2 }, jx10, { 21, 22, 4, 1, 2, 3, 4 } }), 32)) },
        { "cut inside the controls", shareCodeOf (first (concat ({ { 1, 1 }, jx10, defaultShareControls }), 32)) },
        // The marker is value 24, and the group holds only seven of the eight values behind it.
        { "cut inside the wide controls",
          shareCodeOf (concat ({ { 1, 2, 21, 22, 4, 50, 50, 50, 50, 2, 21, 0 }, defaultShareControls, { 2, 1, 72, 0, 100, 0, 100, 0 } })) },
        { "cabinet of 11 digits", shareCodeOf (concat ({ { 1, 1, 23, 1, 11 }, std::vector<int> (11, 1), defaultShareControls })) },
        { "seed of 2^63", shareCodeOf (concat ({ { 1, 1, 23, 1, 10 }, seedDigits (9223372036854775808ull), defaultShareControls })) },
        { "seed of ten 99s", shareCodeOf (concat ({ { 1, 1, 23, 1, 10 }, std::vector<int> (10, 99), defaultShareControls })) },
    };
    for (const auto& [what, code] : cases)
    {
        const auto before = snapshot();
        EXPECT_FALSE (controller->applyShareCode (code)) << what;
        EXPECT_TRUE (snapshot() == before) << what;

        // Through the intake: the observers hear of it, and nothing is written.
        const auto told = changes.count;
        // Through the intake the code is wrapped in a share text named "Shared".
        controller->getShareTextQueue().push ("[Tarnwick:Shared " + code + "]");
        controller->tick();
        EXPECT_TRUE (snapshot() == before) << what;
        // The observers are told once for every non-empty code, refused or not.
        EXPECT_EQ (changes.count, told + (code.isEmpty() ? 0 : 1)) << what;
        EXPECT_TRUE (patchFilesEverywhere().isEmpty()) << what;
    }
    EXPECT_TRUE (controller->applyShareCode (valid));
    controller->removeObserver (&changes);
}

//==============================================================================
TEST_F (PatchShareTextTest, SharedModulesComeBackInEverySlotTheyAreSharedFrom)
{
    start (20);
    // Instruments rotate over the rounds, and the five effects take turns in slots 6, 8, 9, 11 and
    // 13.
    const char* instruments[] = { "MDA Piano", "MDA E-Piano", "JX10 AM Synth", "DX10 FM Synth" };
    const char* effects[] = { "Direct", "Tube Amp", "Chorus", "Delay", "Flanger" };
    const int effectSlots[] = { 6, 8, 9, 11, 13 };
    juce::Random random (46);

    for (int round = 0; round < 5; ++round)
    {
        ASSERT_EQ (controller->loadModule (5, instruments[round % 4], {}), "");
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ (controller->loadModule (effectSlots[i], effects[(round + i) % 5], {}), "");
        std::map<int, std::vector<float>> written;
        for (int slot : { 5, 6, 8, 9, 11, 13 })
        {
            auto module = controller->getSlotProcessor (slot);
            for (int i = 0; i < module->getNumParameters(); ++i)
            {
                module->setParameter (i, random.nextFloat());
                // The value read back is kept, not the random value written.
                written[slot].push_back (module->getParameter (i));
            }
        }
        const auto sharedRack = rack();
        const auto text = shareText();
        // Six records: the instrument and the five effects.
        EXPECT_EQ (shareValuesOf (text)[1], 6);

        ASSERT_TRUE (controller->loadPatch ("Default"));
        ASSERT_TRUE (controller->applyShareCode (text.fromFirstOccurrenceOf (" ", false, false).dropLastCharacters (1)));
        EXPECT_EQ (rack(), sharedRack) << round;
        for (const auto& [slot, values] : written)
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR (parameter (slot, (int) i), values[i], 0.005f) << sharedRack[slot] << " " << i;
    }
}

TEST_F (PatchShareTextTest, CabinetsComeBackByKindAndSeed)
{
    start (20);
    const std::uint64_t seeds[] = { CabinetSeeds[0].seed, 5, 9223372036854775807ull };
    for (auto seed : seeds)
    {
        controller->getSlot (10).setProcessor (new ConvolverEffect ("A", 1, seed, false, 0, 0), 0);
        // Slot 12 gets a different seed, so the two cabinets cannot be confused.
        controller->getSlot (12).setProcessor (new ConvolverEffect ("B", 1, seed / 3, false, 0, 0), 0);
        const auto text = shareText();
        ASSERT_TRUE (controller->loadPatch ("Default"));
        ASSERT_TRUE (controller->applyShareCode (text.fromFirstOccurrenceOf (" ", false, false).dropLastCharacters (1)));
        ASSERT_NE (cabinetIn (*controller, 10), nullptr);
        ASSERT_NE (cabinetIn (*controller, 12), nullptr);
        EXPECT_EQ (cabinetIn (*controller, 10)->getSeed(), seed);
        EXPECT_EQ (cabinetIn (*controller, 12)->getSeed(), seed / 3);
        EXPECT_EQ (cabinetIn (*controller, 10)->getKind(), 1);
    }
}

TEST_F (PatchShareTextTest, ControlsComeBackExactlyAtTheirLimitsAndDefaultsAndTheUnsharedStay)
{
    struct Case
    {
        const char* what;
        int kind;
        float gains, mix, velocityGain, tone;
        int curve, range, legato, polyphony, pitchBends;
        bool afterTouch, wide;
    };
    const Case cases[] = {
        { "minimum", 20, 0.0f, 0.0f, 0.0f, 0.0f, -2, 1, 0, 1, 0, false, false },
        { "default", 20, 1.0f, 0.5f, 0.5f, 0.66f, 0, 2, 0, 1, 0, false, false },
        { "maximum", 20, 2.0f, 1.0f, 1.0f, 1.0f, 2, 12, 1000, 1, 0, true, true },
        { "guitar maximum", 10, 2.0f, 1.0f, 1.0f, 1.0f, 2, 12, 1000, 6, 1, true, true },
        { "guitar odd", 10, 1.27f, 0.33f, 0.25f, 0.1f, -1, 7, 127, 3, 0, false, false },
    };
    for (const auto& c : cases)
    {
        // Each case starts a new controller of its own kind; reset at the end lets the next start
        // build a fresh one.
        start (c.kind);
        controller->setInstrumentGain (c.gains);
        controller->setAmpGain (c.gains);
        controller->setMasterGain (c.gains);
        controller->setMasterMix (c.mix);
        controller->setVelocityGain (c.velocityGain);
        controller->setVelocityTone (c.tone);
        controller->setVelocityCurve ((float) c.curve);
        controller->setPitchBendRange (c.range);
        controller->setLegato (c.legato);
        controller->setPolyphony (c.polyphony);
        controller->setPitchBends (c.pitchBends);
        controller->setAfterTouch (c.afterTouch);
        const auto text = shareText();
        const auto values = shareValuesOf (text);
        // The marker 2 appears at index 14 only when some control exceeds seven bits.
        EXPECT_EQ (values[14] == 2, c.wide) << c.what;

        // The controls that are not shared keep what the receiving rack has.
        ASSERT_TRUE (controller->loadPatch ("Default"));
        // Controls set after loading "Default" and before applying; they are not in the code, so
        // they must survive it.
        controller->setNoiseGate (0.7f);
        controller->setMasterSync (5.0f);
        const auto tuning = controller->getTuning().transposedCopy (2);
        ASSERT_TRUE (controller->setTuning (tuning));
        ASSERT_TRUE (controller->applyShareCode (text.fromFirstOccurrenceOf (" ", false, false).dropLastCharacters (1)));

        // Exact equality: at limits and defaults the values return exactly.
        EXPECT_EQ (controller->getInstrumentGain(), c.gains) << c.what;
        EXPECT_EQ (controller->getAmpGain(), c.gains) << c.what;
        EXPECT_EQ (controller->getMasterGain(), c.gains) << c.what;
        EXPECT_EQ (controller->getMasterMix(), c.mix) << c.what;
        EXPECT_EQ (controller->getVelocityGain(), c.velocityGain) << c.what;
        EXPECT_EQ (controller->getVelocityTone(), c.tone) << c.what;
        EXPECT_EQ (controller->getVelocityCurve(), (float) c.curve) << c.what;
        EXPECT_EQ (controller->getPitchBendRange(), c.range) << c.what;
        EXPECT_EQ (controller->getLegato(), c.legato) << c.what;
        EXPECT_EQ (controller->getPolyphony(), c.polyphony) << c.what;
        EXPECT_EQ (controller->getPitchBends(), c.pitchBends) << c.what;
        EXPECT_EQ (controller->getAfterTouch(), c.afterTouch) << c.what;
        EXPECT_EQ (controller->getNoiseGate(), 0.7f) << c.what;
        EXPECT_EQ (controller->getMasterSync(), 5.0f) << c.what;
        EXPECT_TRUE (controller->getTuning() == tuning) << c.what;
        controller.reset();
    }
}

TEST_F (PatchShareTextTest, AHandMadeTextInTheFirstLayoutReadsAsWritten)
{
    start (20);
    // Tube Amp 0.1..0.4; gains 0.8, 0.9, 1.1; mix 0.6; velocity gain 0.4, tone
    // 0.7, curve 2; bend range half way (7 semitones); after touch; legato 120.
    const auto code = shareCodeOf ({ 1, 1, 21, 22, 4, 10, 20, 30, 40, 80, 90, 60, 110, 1, 40, 70, 100, 0, 50, 1, 120 });
    ASSERT_TRUE (controller->applyShareCode (code));
    EXPECT_EQ (rack()[8], "Tube Amp");
    EXPECT_NEAR (parameter (8, 3), 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ (controller->getInstrumentGain(), 0.8f);
    EXPECT_FLOAT_EQ (controller->getAmpGain(), 0.9f);
    EXPECT_FLOAT_EQ (controller->getMasterMix(), 0.6f);
    EXPECT_FLOAT_EQ (controller->getMasterGain(), 1.1f);
    EXPECT_FLOAT_EQ (controller->getVelocityGain(), 0.4f);
    EXPECT_FLOAT_EQ (controller->getVelocityTone(), 0.7f);
    EXPECT_EQ (controller->getVelocityCurve(), 2.0f);
    EXPECT_EQ (controller->getPitchBendRange(), 7);
    EXPECT_TRUE (controller->getAfterTouch());
    EXPECT_EQ (controller->getLegato(), 120);
}

TEST_F (PatchShareTextTest, ValuesBeyondWhatTheInterfaceAllowsAreKeptToItsRanges)
{
    start (10);
    // Out-of-range parameters and controls, with the marker and wide values all at 127.
    const auto code = shareCodeOf ({ 1, 1, 21, 22, 4, 127, 101, 100, 0, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
                                     2, 127, 127, 127, 127, 127, 127, 127, 127 });
    ASSERT_TRUE (controller->applyShareCode (code));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (parameter (8, i), 1.0f) << i;
    EXPECT_EQ (controller->getInstrumentGain(), 2.0f);
    EXPECT_EQ (controller->getAmpGain(), 2.0f);
    EXPECT_EQ (controller->getMasterGain(), 2.0f);
    EXPECT_EQ (controller->getMasterMix(), 1.0f);
    EXPECT_EQ (controller->getPolyphony(), 6);
    EXPECT_EQ (controller->getVelocityGain(), 1.0f);
    EXPECT_EQ (controller->getVelocityTone(), 1.0f);
    EXPECT_EQ (controller->getVelocityCurve(), 2.0f);
    EXPECT_EQ (controller->getPitchBends(), 1);
    EXPECT_EQ (controller->getPitchBendRange(), 12);
    EXPECT_EQ (controller->getLegato(), 1000);
}

//==============================================================================
TEST_F (PatchShareTextTest, TheIntakeSplitsNameAndCodeAndChecksTheirLengths)
{
    // A CodeRecorder built by the fixture, so the intake is tested without a real parsing of the
    // code.
    auto recorder = make<CodeRecorder>();
    const auto take = [&] (const juce::String& text)
    {
        recorder->codes.clear();
        recorder->getShareTextQueue().pushDroppingOldest (text);
        recorder->tick();
        // The codes the recorder received, joined, empty when the intake passed none on.
        return recorder->codes.joinIntoString ("|");
    };
    EXPECT_EQ (take ("[Tarnwick:My_Bass ABCD]"), "ABCD");
    // Underscores turn back into blanks, and an applied code is saved as a patch file of that
    // name.
    EXPECT_TRUE (recorder->getUserFolder ("Patches").getChildFile ("My Bass.vpatch").existsAsFile());
    EXPECT_EQ (recorder->getCurrentPatchName(), "My Bass");

    const struct
    {
        const char* what;
        juce::String text;
        bool applied;
    } cases[] = {
        { "name of 29", "[Tarnwick:" + juce::String::repeatedString ("n", 29) + " ABCD]", true },
        { "name of 30", "[Tarnwick:" + juce::String::repeatedString ("n", 30) + " ABCD]", false },
        { "code of 499", "[Tarnwick:x " + juce::String::repeatedString ("A", 499) + "]", true },
        { "code of 500", "[Tarnwick:x " + juce::String::repeatedString ("A", 500) + "]", false },
        { "no name", "[Tarnwick: ABCD]", false },
        { "no code", "[Tarnwick:x ]", false },
        { "no blank", "[Tarnwick:xABCD]", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (take (c.text).isNotEmpty(), c.applied) << c.what;

    // Of three texts only the last waits; the others were dropped.
    for (const auto* code : { "AAAA", "BBBB", "CCCC" })
        recorder->getShareTextQueue().pushDroppingOldest ("[Tarnwick:x " + juce::String (code) + "]");
    recorder->codes.clear();
    recorder->tick();
    EXPECT_EQ (recorder->codes, juce::StringArray ("CCCC"));
}

TEST_F (PatchShareTextTest, AnAppliedTextBecomesANewCurrentPatchButNeverOverwritesOrEscapes)
{
    start (20);
    PatchChanges changes;
    controller->addObserver (&changes);
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    const auto code = shareCodeOf (concat ({ { 1, 1, 21, 22, 4, 10, 20, 30, 40 }, defaultShareControls }));

    controller->getShareTextQueue().push ("[Tarnwick:My_Bass " + code + "]");
    changes.count = 0;
    controller->tick();
    // One notification for the applied text.
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (controller->getCurrentPatchName(), "My Bass");
    ASSERT_TRUE (patchFile ("My Bass").existsAsFile());
    ASSERT_TRUE (controller->loadPatch ("My Bass"));
    EXPECT_EQ (rack()[8], "Tube Amp");

    // A taken name keeps its file, and the shared rack goes without a name.
    const auto existing = patchFile ("My Bass").loadFileAsString();
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    controller->getShareTextQueue().push ("[Tarnwick:My_Bass " + code + "]");
    controller->tick();
    EXPECT_EQ (rack()[8], "Tube Amp");
    EXPECT_EQ (controller->getCurrentPatchName(), "");
    EXPECT_EQ (patchFile ("My Bass").loadFileAsString(), existing);

    // A name that leads out of the patches folder writes nothing anywhere.
    for (const auto* name : { "../../x", "/tmp/x", "Default" })
    {
        ASSERT_TRUE (controller->loadPatch ("Rhodes"));
        controller->getShareTextQueue().push ("[Tarnwick:" + juce::String (name) + " " + code + "]");
        controller->tick();
        EXPECT_EQ (controller->getCurrentPatchName(), "") << name;
        EXPECT_EQ (patchFilesEverywhere().size(), 1) << name;
        EXPECT_FALSE (juce::File ("/tmp/x.vpatch").exists());
    }
    controller->removeObserver (&changes);
}

//==============================================================================
TEST (ClipboardWatcherTest, PushesOnlyChangedShareTextsAndStopsWithinOnePeriod)
{
    // The 12-character prefix, 987 characters and ']' make exactly 1000.
    const juce::String longText = "[Tarnwick:x " + juce::String::repeatedString ("A", 1000 - 13) + "]";
    const juce::StringArray clipboard {
        "[Tarnwick:a A]", // there before the watcher: not pushed
        "[Tarnwick:a A]",
        "[Tarnwick:b B]",
        "[Tarnwick:b B]", // unchanged
        longText,         // 1000 characters
        "[Tarnwick:x " + juce::String::repeatedString ("A", 986) + "]",
        "[Tarnwick:c C",  // no "]"
        "Tarnwick:c C]",  // no prefix
        "[Tarnwick:d D]",
    };
    ASSERT_EQ (longText.length(), 1000);
    ShareTextQueue queue;
    std::atomic<bool> stop { false };
    int reads = 0;
    // Returns the next clipboard text, and sets stop on the last, so the run ends after reading
    // them all.
    const auto read = [&]
    {
        const auto text = clipboard[reads++];
        if (reads == clipboard.size())
            stop = true;
        return text;
    };
    // With this timing the watcher reads the clipboard without noticeable waiting.
    clipboardWatcherRun (queue, read, stop, { 0, 1 });
    EXPECT_EQ (reads, clipboard.size());

    // "b" and the 999-character text made way for "d".
    juce::String waiting;
    // The queue holds one text; "b" and the 999-character text were replaced, which is the count
    // of two discarded.
    ASSERT_EQ (queue.pop (waiting), 1);
    EXPECT_EQ (waiting, "[Tarnwick:d D]");
    EXPECT_EQ (queue.getNumDiscarded(), 2u);
    EXPECT_EQ (queue.pop (waiting), 0);
}

TEST (ClipboardWatcherTest, AStopDuringTheFirstWaitEndsItThere)
{
    ShareTextQueue queue;
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The watcher runs on its own thread with a wait of 60000 in its timing.
    std::thread watcher ([&] { clipboardWatcherRun (queue, [&] { ++reads; return juce::String ("[Tarnwick:a A]"); }, stop, { 60000, 10 }); });
    // Stop is set only once the first read has happened.
    while (reads.load() == 0)
        std::this_thread::yield();
    stop = true;
    watcher.join();
    // Finishing well inside the 60000 wait shows the wait watches stop; one read means no further
    // read followed.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    EXPECT_EQ (reads.load(), 1);
}
} // namespace corvane
