/*
 * Checks how the controller of test::PatchFixture loads patches: the built-in Test Piano, Rhodes
 * and empty name, patch files with legacy or generated keys, bare files that gain every control
 * default, refused loads, and hostile or randomly mangled files. Each test calls start before
 * touching controller. It then compares the fourteen slot names from rack() and the values from
 * parameter (slot, index) with what the patch should build. Refused loads must leave the rack, the
 * tree text and the current name as they were. Files are written with writePatch or writeText
 * under names that loadPatch then reads.
 */
#include "Application/PatchFixture.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Support/InputMangler.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using PatchLoadingTest = test::PatchFixture;

// Counts patchChanged calls, so a test can check that a single load notifies the observers exactly
// once.
struct PatchChanges : TarnwickInterfaceObserver
{
    int count = 0;
    void patchChanged() override { ++count; }
};
} // namespace

TEST_F (PatchLoadingTest, TestPianoBuildsItsRackAndControls)
{
    start (20);
    PatchChanges changes;
    // The observer is registered only around the one load, so its count reflects that call alone,
    // and it is removed before the local object goes out of scope.
    controller->addObserver (&changes);
    ASSERT_TRUE (controller->loadPatch ("Test Piano"));
    controller->removeObserver (&changes);
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (controller->getCurrentPatchName(), "Test Piano");

    // Fourteen slot names, blank where a slot is empty: Test Piano puts Sustain and Transposer in
    // slots 0 and 1, Keyboard in 4, MDA Piano in 5 and Reverb in 13.
    EXPECT_EQ (rack(), juce::StringArray ({ "Sustain", "Transposer", "", "", "Keyboard", "MDA Piano", "", "", "", "", "",
                                            "", "", "Reverb" }));
    EXPECT_NEAR (parameter (0, 0), 0.01f, 1e-6f);
    EXPECT_NEAR (parameter (0, 1), 0.5f, 1e-6f);
    // Expected normalised values of the Transposer's five parameters in slot 1, compared one by
    // one with the index streamed into any failure message.
    const float transposer[] = { 0.25f, 0.5f, 0.0f, 1.0f / 127.0f, 0.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (parameter (1, i), transposer[i], 1e-6f) << i;
    EXPECT_EQ (controller->getSlotProcessor (5)->getCurrentProgramName(), "Bright");
    EXPECT_NEAR (parameter (5, 0), 0.58f, 1e-6f);

    EXPECT_NEAR (controller->getVelocityTone(), 0.54f, 1e-6f);
    EXPECT_NEAR (controller->getInstrumentGain(), 0.62f, 1e-6f);
    EXPECT_NEAR (controller->getMasterGain(), 1.75f, 1e-6f);
    EXPECT_EQ (controller->getPlayer()->getPolyphony(), 1);
    // A successful load also records the name in the settings file under "patch" and writes a log
    // line naming it.
    EXPECT_EQ (controller->getSettingsFile().getValue ("patch"), "Test Piano");
    EXPECT_TRUE (logLines().contains ("Load Patch: Test Piano"));
}

TEST_F (PatchLoadingTest, RhodesAndTheEmptyNameGiveTheirBuiltInRacks)
{
    start (20);
    // A file of a built-in's name is never read.
    writePatch ("Rhodes", { { "instrument-64", "DX10 FM Synth" } });
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    EXPECT_EQ (rack(), juce::StringArray ({ "", "Transposer", "", "", "Keyboard", "MDA E-Piano", "", "", "", "", "", "",
                                            "", "Reverb" }));
    // The built-in Rhodes selects the E-Piano's "Plain" program and then sets its parameters 5 and
    // 10 to its own values.
    EXPECT_EQ (controller->getSlotProcessor (5)->getCurrentProgramName(), "Plain");
    EXPECT_NEAR (parameter (5, 5), 0.65f, 1e-6f);
    EXPECT_NEAR (parameter (5, 10), 0.146f, 1e-6f);
    const float transposer[] = { 0.5f, 0.5f, 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (parameter (1, i), transposer[i], 1e-6f) << i;

    // The empty name is a valid patch: it succeeds, clears all fourteen slots and puts the
    // controls back to their defaults.
    ASSERT_TRUE (controller->loadPatch (""));
    EXPECT_EQ (controller->getCurrentPatchName(), "");
    EXPECT_EQ (rack(), juce::StringArray ({ "", "", "", "", "", "", "", "", "", "", "", "", "", "" }));
    EXPECT_FLOAT_EQ (controller->getVelocityTone(), getControlDefault (ControlIds::VelocityTone));
    EXPECT_FLOAT_EQ (controller->getMasterGain(), getControlDefault (ControlIds::MasterGain));
    EXPECT_EQ (controller->getPlayer()->getPolyphony(), 1);

    // "default" is a file name, and there is none.
    EXPECT_FALSE (controller->loadPatch ("default"));
}

TEST_F (PatchLoadingTest, LegacyKeysGeneratedNamesAndMissingInstrumentsAsTheTableSays)
{
    start (10);
    struct Case
    {
        // Label passed to SCOPED_TRACE so a failure shows which row of the table it came from.
        const char* what;
        // Each pair becomes one <key value="..."/> element inside a <patch> root.
        std::vector<std::pair<const char*, juce::String>> keys;
        // Expected names for the eight slots listed, in that order; the loop maps them through its
        // slots array.
        std::vector<const char*> rack;  // slots 0-3, 5, 10, 12, 13
        // Expected text of the out-parameter of loadPatch: the instrument name it could not build,
        // or empty.
        juce::String missing;
    };
    // In the first row the legacy keys yield Transposer and Sustain in slots 0 and 1, the first
    // two named machines follow, and the two further Sustain entries do not appear in slots 0-3.
    const Case cases[] = {
        { "shift 3 and sustain 40",
          { { "pitch-shift", "3" }, { "sustain", "40" }, { "midimachine1", "Arpeggiator" }, { "midimachine2", "Bassline" },
            { "midimachine3", "Sustain" }, { "midimachine4", "Sustain" } },
          { "Transposer", "Sustain", "Arpeggiator", "Bassline", "", "", "", "" }, "" },
        { "generated names where they may be",
          { { "amp-cabinet", "Cabinet 2 (1_1681741292344781854)" }, { "reverb-cabinet", "Box (0_5)" },
            { "reverb", "Hall (100_7)" }, { "instrument-64", "Cabinet 2 (1_1681741292344781854)" } },
          { "", "", "", "", "", "Cabinet 2 (1_1681741292344781854)", "", "Reverb" },
          // Only the cabinet and reverb slots build generated names; the instrument slot looks it up.
          "Cabinet 2 (1_1681741292344781854)" },
        { "an instrument nothing has", { { "instrument-64", "Bank (SFZ)" }, { "midimachine1", "Sustain" } },
          { "Sustain", "", "", "", "", "", "", "" }, "Bank (SFZ)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case writes the same file "case", so each load reads only that row's keys.
        juce::String text ("<patch>");
        for (const auto& [key, value] : c.keys)
            text << "<" << key << " value=\"" << value << "\"/>";
        writeText ("case", text + "</patch>");
        juce::String missing;
        // A load still succeeds when the instrument cannot be found; the name is reported through
        // missing instead.
        ASSERT_TRUE (controller->loadPatch ("case", &missing));
        const auto names = rack();
        const int slots[] = { 0, 1, 2, 3, 5, 10, 12, 13 };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (names[slots[i]], c.rack[(size_t) i]) << slots[i];
        EXPECT_EQ (missing, c.missing);
    }

    // 14 and -14 semitones each move the octave parameter a quarter from its middle (0.75 or
    // 0.25), and the two semitones left over move the semitone parameter 1/12 from its middle
    // (7/12 or 5/12).
    for (const auto& [shift, octave, semitones] : { std::tuple { 14, 0.75f, 7.0f / 12.0f }, std::tuple { -14, 0.25f, 5.0f / 12.0f } })
    {
        writePatch ("shift", { { "pitch-shift", juce::String (shift) } });
        ASSERT_TRUE (controller->loadPatch ("shift"));
        EXPECT_NEAR (parameter (0, 0), octave, 1e-6f) << shift;
        EXPECT_NEAR (parameter (0, 1), semitones, 1e-6f) << shift;
        // The key stays in the patch but reads 0, not the -1 fallback, once its shift has been
        // moved into the Transposer.
        EXPECT_EQ (controller->getPatch().getInt ("pitch-shift", -1), 0);
    }

    // The sustain type is the value / 100 (the module keeps types up to 3).
    writePatch ("sustain", { { "sustain", "2" } });
    ASSERT_TRUE (controller->loadPatch ("sustain"));
    // A stored sustain of 2 gives 2 / 100 = 0.02, and the legacy key is then zeroed as pitch-shift
    // was.
    EXPECT_NEAR (parameter (0, 0), 0.02f, 1e-6f);
    EXPECT_EQ (controller->getPatch().getInt ("sustain", -1), 0);
}

TEST_F (PatchLoadingTest, APatchWithoutControlsGetsTheDefaultsAndEveryKeyButPitchBends)
{
    start (10);
    writePatch ("bare", {});
    ASSERT_TRUE (controller->loadPatch ("bare"));
    // For every control row the patch tree must hold a child under that control's key; Tuning uses
    // its own key, and PitchBends is the one row a bare patch leaves out.
    for (const auto& row : ControlInfo::getRows())
    {
        const auto key = row.id == ControlIds::Tuning ? ControlValues::tuningKey() : ControlInfo::patchKeyOf (row.id);
        EXPECT_EQ (controller->getPatch().getValueTree().getChildWithName (key).isValid(), row.id != ControlIds::PitchBends) << key;
    }
    EXPECT_EQ (controller->getPolyphony(), getControlDefaultInt (ControlIds::Polyphony));
}

TEST_F (PatchLoadingTest, AFailedLoadChangesNeitherRackTreeNorName)
{
    start (20);
    ASSERT_TRUE (controller->loadPatch ("Rhodes"));
    // Rack names and tree text from the last good load, compared after each refused load.
    const auto rackBefore = rack();
    const auto treeBefore = treeText();

    // 100000 nested, never closed elements: a deeply nested input that must be refused without
    // altering anything.
    juce::String deep;
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";
    const std::pair<const char*, juce::String> bad[] = {
        { "empty", "" }, { "truncated", "<patch><tool value=\"Keyboard\"/>" }, { "text", "not xml at all" },
        { "deep", deep },
    };
    for (const auto& [name, text] : bad)
        writeText (name, text);
    // A name with no file, the empty, truncated, non-XML and deep texts, the reserved "default",
    // and names that point out of the patches folder; every one must be refused.
    for (const auto* name : { "missing", "empty", "truncated", "text", "deep", "default", "../x", "/abs" })
    {
        EXPECT_FALSE (controller->loadPatch (name)) << name;
        EXPECT_EQ (rack(), rackBefore) << name;
        EXPECT_EQ (treeText(), treeBefore) << name;
        EXPECT_EQ (controller->getCurrentPatchName(), "Rhodes") << name;
    }
}

TEST_F (PatchLoadingTest, HostileFilesLoadAndSaveBackWithoutHarm)
{
    start (20);
    // Malformed state strings and numbers beyond any integer range; with each one the patch must
    // still load with MDA Piano in slot 5 and save again.
    const juce::String states[] = { "-1.A", "4294967295.A", "2000000000.A", "x", "99999999999999999999999.AAAA" };
    for (const auto& state : states)
    {
        writePatch ("hostile", { { "instrument-64", "MDA Piano" }, { "instrument-state-64", state },
                                 { "midimachine1", "Transposer" }, { "midimachine1-state", state },
                                 { "reverb", "Reverb" }, { "reverb-state", state },
                                 { "polyphony", "99999999999999999999" }, { "master-gain", "1e999" } });
        ASSERT_TRUE (controller->loadPatch ("hostile")) << state;
        EXPECT_EQ (rack()[5], "MDA Piano");
        EXPECT_TRUE (controller->savePatch ("hostile"));
    }

    // A foreign root with unknown elements and text between them is used and kept.
    writeText ("foreign", "<song><tool value=\"Keyboard\"/>loose text<extra a=\"1\"><inner/></extra></song>");
    ASSERT_TRUE (controller->loadPatch ("foreign"));
    EXPECT_EQ (rack()[4], "Keyboard");
    ASSERT_TRUE (controller->savePatch ("foreign"));
    const auto saved = patchFile ("foreign").loadFileAsString();
    // Saving writes back the foreign root element and the unknown nested element unchanged.
    EXPECT_TRUE (saved.contains ("<song>"));
    EXPECT_TRUE (saved.contains ("<inner/>"));

    // Mutations of a valid patch: each loads or is refused.
    ASSERT_TRUE (controller->loadPatch ("Test Piano"));
    ASSERT_TRUE (controller->savePatch ("valid"));
    const auto valid = patchFile ("valid").loadFileAsString();
    // A fixed seed makes the 40 mangled variants the same on every run.
    std::mt19937 random (44);
    for (int round = 0; round < 40; ++round)
    {
        // Bytes as they come: the mangled text need not be valid UTF-8.
        const auto bytes = test::mangle (valid.toStdString(), round, random, "<a b=\"-1.A\">");
        ASSERT_TRUE (patchFile ("fuzz").replaceWithData (bytes.data(), bytes.size()));
        // A refused load is acceptable here; only a load that succeeds must also be followed by a
        // successful save.
        if (controller->loadPatch ("fuzz"))
        {
            EXPECT_TRUE (controller->savePatch ("fuzz"));
        }
    }
}
} // namespace corvane
