/*
 * Tests the factory patch texts of the two editions: which files installFactoryPatchFiles writes
 * for each kind, that a reinstall overwrites shipped names but keeps read-only and unrelated
 * files, that writes cut short lose no old file, and that each text is a saved patch holding the
 * expected keys and values. FactoryPatchesTest adds a scratch folder and sorted name lists, so a
 * folder and a Makeup table compare directly. FactoryPatchLoading starts a controller with scripts
 * and plugins ready, so each text can be loaded and its live module states matched against the
 * states the text stores. FactoryPatchRendering renders loaded patches offline and counts heap
 * allocations in steady blocks. The last test runs the external maker and expects every shipped
 * text back byte for byte.
 */
#include "Application/FactoryPatchCases.h"
#include "Application/PatchFixture.h"
#include "Patches/FactoryPatches.h"
#include "Patches/ModuleStateText.h"
#include "Engine/Dsp/FastMathTables.h"
#include "Engine/RenderHarness.h"
#include "Support/AllocationCounter.h"
#include "Support/ChildProcess.h"
#include "Support/PluckedString.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
// Adds a scratch install folder and two helpers that turn a folder or a patch set into sorted name
// lists, so both sides compare as equal StringArrays whatever order the file system lists them in.
class FactoryPatchesTest : public PatchFixture
{
protected:
    // Target for the direct installFactoryPatchFiles calls, which run without a controller.
    juce::File folder() const { return dataHome.getChildFile ("set"); }

    juce::StringArray filesIn (const juce::File& where) const
    {
        juce::StringArray names;
        // The search is recursive with the wildcard "*", so files in subfolders and any leftover
        // temporary file also show up, each as a path relative to the folder.
        for (const auto& file : where.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (file.getRelativePathFrom (where));
        // Both helpers sort with sort (false), which is case-sensitive, so a folder listing and a
        // set's names line up entry by entry.
        names.sort (false);
        return names;
    }

    static juce::StringArray fileNames (const std::vector<Makeup>& set)
    {
        juce::StringArray names;
        for (const auto& patch : set)
            names.add (juce::String (patch.name) + ".vpatch");
        names.sort (false);
        return names;
    }
};

TEST_F (FactoryPatchesTest, EachEditionWritesItsOwnSet)
{
    // Kind 20 must write exactly the bass set and kind 10 the guitar set; kinds 30 and 100 expect
    // an empty folder, so nothing is written for them.
    const std::tuple<int, juce::StringArray> cases[] = {
        { 20, fileNames (bassSet()) }, { 10, fileNames (guitarSet()) }, { 30, {} }, { 100, {} },
    };
    for (const auto& [kind, expected] : cases)
    {
        SCOPED_TRACE (kind);
        // Clearing the folder first keeps one kind's files out of the next kind's listing.
        folder().deleteRecursively();
        installFactoryPatchFiles (kind, folder());
        EXPECT_EQ (filesIn (folder()), expected);
        // Each written file must hold exactly the text getFactoryPatchText returns for that kind
        // and name.
        for (const auto& name : FactoryPatches::getNames (kind))
            EXPECT_EQ (folder().getChildFile (name + ".vpatch").loadFileAsString(), getFactoryPatchText (kind, name));
    }
    // A name found in both sets gives different texts, so lookup depends on the kind as well as
    // the name.
    EXPECT_NE (getFactoryPatchText (20, "Bassline Playalong"), getFactoryPatchText (10, "Bassline Playalong"));
    // Lookup is case-sensitive: the lowercase name yields an empty text.
    EXPECT_EQ (getFactoryPatchText (20, "pianoman"), "");
    // Kind 30 has no texts, even for a name the bass set holds.
    EXPECT_EQ (getFactoryPatchText (30, "Pianoman"), "");
    // "Rhodes" is only in the guitar set, so the bass lookup is empty.
    EXPECT_EQ (getFactoryPatchText (20, "Rhodes"), "");
}

// getNames must list the names in the same order as the bassSet and guitarSet tables.
TEST_F (FactoryPatchesTest, TheOrderOfEachSetIsTheTables)
{
    for (const auto& [kind, set] : { std::pair { 20, bassSet() }, std::pair { 10, guitarSet() } })
    {
        juce::StringArray names;
        for (const auto& patch : set)
            names.add (patch.name);
        EXPECT_EQ (FactoryPatches::getNames (kind), names);
    }
}

TEST_F (FactoryPatchesTest, AReinstallRestoresAChangedFactoryPatchAndLeavesOtherPatchesAlone)
{
    start();
    // One factory file and one user file are changed before the reinstall.
    ASSERT_TRUE (patchFile ("Pianoman").replaceWithText ("changed"));
    ASSERT_TRUE (patchFile ("My Patch").replaceWithText ("mine"));
    controller->installFactoryPatches();
    // The factory file is restored with kind 20's text, so the controller here installs the bass
    // set.
    EXPECT_EQ (patchFile ("Pianoman").loadFileAsString(), getFactoryPatchText (20, "Pianoman"));
    // A file whose name is not in the set is left as it was.
    EXPECT_EQ (patchFile ("My Patch").loadFileAsString(), "mine");
}

TEST_F (FactoryPatchesTest, StartsRewriteTheFactoryFilesUntilTheAgreementIsAccepted)
{
    start();
    // A lambda, so each newly started controller's folder is asked again instead of reusing an
    // earlier path.
    const auto script = [this] { return controller->getUserFolder ("MIDIMachines").getChildFile ("Harmonizer.lua"); };
    const auto shippedScript = script().loadFileAsString();
    ASSERT_TRUE (shippedScript.isNotEmpty());
    // An ASSERT inside this void lambda only returns from the lambda, so a failed change is
    // reported but the test goes on.
    const auto change = [&] {
        ASSERT_TRUE (patchFile ("Pianoman").replaceWithText ("my piano"));
        ASSERT_TRUE (patchFile ("Sub bass").deleteFile());
        ASSERT_TRUE (script().replaceWithText ("-- my harmonies"));
    };

    // Not accepted: the next start is a new version's again and puts the shipped files back.
    change();
    // Destroying the controller before the next start stands in for quitting and starting again.
    controller.reset();
    start();
    // Without an accepted agreement each start counts as a new version's, so the shipped files
    // come back.
    ASSERT_TRUE (controller->isNewVersionStart());
    EXPECT_EQ (patchFile ("Pianoman").loadFileAsString(), getFactoryPatchText (20, "Pianoman"));
    // The deleted patch is written again, not only the changed one.
    EXPECT_EQ (patchFile ("Sub bass").loadFileAsString(), getFactoryPatchText (20, "Sub bass"));
    EXPECT_EQ (script().loadFileAsString(), shippedScript);

    // Accepted and quit normally: the user's changes stay.
    controller->acceptEula();
    controller.reset();
    start();
    // Only after this start, the first one no longer new, are changes expected to survive the next
    // start.
    ASSERT_FALSE (controller->isNewVersionStart());
    change();
    controller.reset();
    start();
    EXPECT_EQ (patchFile ("Pianoman").loadFileAsString(), "my piano");
    EXPECT_FALSE (patchFile ("Sub bass").exists());
    EXPECT_EQ (script().loadFileAsString(), "-- my harmonies");
}

TEST_F (FactoryPatchesTest, AReadOnlyFactoryPatchIsKeptAndTheRestIsWritten)
{
    ASSERT_TRUE (folder().createDirectory());
    // Every shipped name is pre-filled with "old", so a file that is not rewritten still reads
    // "old".
    for (const auto& name : FactoryPatches::getNames (20))
        ASSERT_TRUE (folder().getChildFile (name + ".vpatch").replaceWithText ("old")) << name;
    const auto kept = folder().getChildFile ("Pianoman.vpatch");
    ASSERT_TRUE (kept.setReadOnly (true));
    // The install must carry on past the read-only file and write every other name.
    installFactoryPatchFiles (20, folder());
    EXPECT_EQ (kept.loadFileAsString(), "old");
    for (const auto& name : FactoryPatches::getNames (20))
    {
        if (name == "Pianoman")
            continue;
        EXPECT_EQ (folder().getChildFile (name + ".vpatch").loadFileAsString(), getFactoryPatchText (20, name)) << name;
    }
    // Writability is restored so the folder can be removed afterwards.
    kept.setReadOnly (false);
}

TEST_F (FactoryPatchesTest, WritesCutShortByAFileSizeLimitLoseNoExistingFile)
{
    ASSERT_TRUE (folder().createDirectory());
    // Each file gets its own "old <name>" text, so a text written into the wrong file would also
    // show.
    for (const auto& name : FactoryPatches::getNames (20))
        ASSERT_TRUE (folder().getChildFile (name + ".vpatch").replaceWithText ("old " + name));
    // The limit and the ignored signal apply only inside the child process, not to the test
    // runner.
    const auto outcome = ChildProcess::run ([this]
    {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process, so the install sees each failure and must carry on.
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { 1000, 1000 }; // below every text's size
        ::setrlimit (RLIMIT_FSIZE, &limit);
        installFactoryPatchFiles (20, folder());
    });
    // The child must end normally, not by a signal or a crash.
    ASSERT_TRUE (outcome.exited) << outcome.describe();
    EXPECT_EQ (filesIn (folder()), fileNames (bassSet())); // no temporary file left either
    // Every file still holds its old text: a truncated write never took the place of an existing
    // file.
    for (const auto& name : FactoryPatches::getNames (20))
        EXPECT_EQ (folder().getChildFile (name + ".vpatch").loadFileAsString(), "old " + name);
}

TEST_F (FactoryPatchesTest, EveryTextIsASavedPatchWithAllKeys)
{
    // Control keys every text must hold.
    const juce::StringArray controlKeys { "noise-gate", "polyphony", "velocity-gain", "velocity-tone", "velocity-curve",
                                          "pitch-bend-range", "legato", "after-touch", "instrument-gain", "amp-gain",
                                          "master-mix", "master-sync", "master-gain" };
    // Slot keys every text must hold: machine, tool and reverb slots by name, and the two cabinet
    // slots, which have no state key.
    juce::StringArray slotKeys { "midimachine1", "midimachine2", "midimachine3", "midimachine4", "tool", "amp-cabinet",
                                 "reverb-cabinet", "reverb" };
    // These six slots also carry one plain state key each.
    for (const auto* key : { "midimachine1", "midimachine2", "midimachine3", "midimachine4", "tool", "reverb" })
        slotKeys.add (juce::String (key) + "-state");
    // These six slots are stored per build: each gets four keys, a plain and a state key for each
    // of the two suffixes.
    for (const auto* key : { "instrument", "instrument-effect", "stomp-effect", "amp", "amp-effect", "master-effect" })
        for (const auto* suffix : { "-32", "-64", "-state-32", "-state-64" })
            slotKeys.add (juce::String (key) + suffix);

    for (const auto& [kind, set] : { std::pair { 20, bassSet() }, std::pair { 10, guitarSet() } })
    {
        for (const auto& patch : set)
        {
            SCOPED_TRACE (patch.name);
            const auto text = getFactoryPatchText (kind, patch.name);
            // The header must match exactly, including the CRLF line ends and the blank line after
            // the declaration.
            EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<patch>\r\n"));
            EXPECT_TRUE (text.endsWith ("\r\n</patch>\r\n"));
            // With every CRLF removed no lone LF may remain, so every line ends in CRLF.
            EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
            const auto parsed = PatchFile::readText (text);
            ASSERT_TRUE (parsed) << parsed.error;
            const PatchTree tree (PatchFile::fromXml (*parsed.xml));
            // Written again by the program's writer, the text is the same: it is a saved patch.
            EXPECT_EQ (PatchFile::toText (tree.getValueTree()), text);

            auto has = [&] (const juce::String& key) { return tree.getValueTree().getChildWithName (key).isValid(); };
            for (const auto& key : controlKeys)
                EXPECT_TRUE (has (key)) << key;
            for (const auto& key : slotKeys)
                EXPECT_TRUE (has (key)) << key;
            // The cabinet slots must have no state key.
            EXPECT_FALSE (has ("amp-cabinet-state"));
            EXPECT_FALSE (has ("reverb-cabinet-state"));
            // master-wet is "0.5" only for patches flagged masterWet; otherwise the key is absent
            // and getString gives "".
            EXPECT_EQ (tree.getString ("master-wet"), patch.masterWet ? "0.5" : "");
            // Every text has a description except the guitar set's "Rhodes".
            EXPECT_EQ (has ("description"), ! (kind == 10 && juce::String (patch.name) == "Rhodes"));
            if (has ("description"))
            {
                // A present description must be longer than 20 characters.
                EXPECT_GT (tree.getString ("description").length(), 20);
            }
        }
    }
}

/** The literal values the texts must hold, key by key ("" = the key is absent). */
TEST_F (FactoryPatchesTest, TheTextsHoldTheGivenValues)
{
    // One expected value for one key of one patch; an empty value means the key is absent.
    struct Case
    {
        int kind;
        const char* patch;
        const char* key;
        const char* value;
    };
    std::vector<Case> cases {
        { 20, "Weeping", "legato", "250" },
        { 20, "Fretless Synth", "legato", "100" },
        { 10, "Double Lead", "polyphony", "1" },
        { 20, "Glide Synth", "description", "Another bass synth with a glide/legato feel." },
        { 10, "Deep Jimmie", "tuning-guitar", "71005504512" },
        { 10, "Deep Jimmie", "tuning-bass", "" },
        { 20, "Canon in D", "tuning-bass", "33825" },
        { 20, "Canon in D", "tuning-guitar", "" },
        { 20, "Pianoman", "noise-gate", "0.23999999463558197021" },
        { 20, "Pianoman", "velocity-gain", "0.64999997615814208984" },
        { 20, "Pianoman", "velocity-curve", "1" },
        { 20, "Pianoman", "instrument-gain", "0.31000000238418579102" },
        { 20, "Pianoman", "master-mix", "0.50999999046325683594" },
        { 20, "Pianoman", "master-gain", "2" },
        { 10, "Rhodes", "velocity-tone", "0.75" },
        { 10, "Rhodes", "master-sync", "20" },
        { 10, "Rhodes", "master-gain", "1.120000004768371582" },
        { 10, "Rhodes", "instrument-64", "MDA E-Piano" },
        { 10, "Rhodes", "instrument-32", "MDA E-Piano" },
        { 10, "Rhodes", "tool", "Keyboard" },
    };
    // Rhodes: every other control at the guitar edition's default, every other slot empty.
    for (const auto& [key, value] : { std::pair { "noise-gate", "0.15000000596046447754" }, std::pair { "polyphony", "6" },
                                      std::pair { "velocity-gain", "0.5" }, std::pair { "velocity-curve", "0" },
                                      std::pair { "pitch-bend-range", "2" }, std::pair { "legato", "0" },
                                      std::pair { "after-touch", "0" }, std::pair { "instrument-gain", "1" },
                                      std::pair { "amp-gain", "1" }, std::pair { "master-mix", "0.5" },
                                      std::pair { "pitch-bends", "" }, std::pair { "reverb", "" }, std::pair { "amp-64", "" },
                                      std::pair { "midimachine1", "" }, std::pair { "instrument-effect-64", "" } })
        cases.push_back ({ 10, "Rhodes", key, value });
    // Rules that hold for every patch are appended per patch on top of the hand-picked cases.
    for (const auto& [kind, set] : { std::pair { 20, bassSet() }, std::pair { 10, guitarSet() } })
    {
        for (const auto& patch : set)
        {
            const juce::String name (patch.name);
            // Bass patches and the guitar "Double Lead" play one voice at a time (polyphony 1);
            // the other guitar patches expect 6.
            const bool single = kind == 20 || name == "Double Lead";
            cases.push_back ({ kind, patch.name, "polyphony", single ? "1" : "6" });
            // "Canon in D" and "Deep Jimmie" are given their own tuning-guitar values above, so
            // the shared value is skipped for them.
            if (name != "Canon in D" && name != "Deep Jimmie")
                cases.push_back ({ kind, patch.name, "tuning-guitar", "71005507584" });
            // Bass patches carry a tuning-bass value; guitar patches must not have the key at all.
            cases.push_back ({ kind, patch.name, "tuning-bass", kind == 20 ? "33825" : "" });
        }
    }

    // Each case parses its text again; a text that fails to parse stops the test at its first
    // case.
    for (const auto& c : cases)
    {
        const auto parsed = PatchFile::readText (getFactoryPatchText (c.kind, c.patch));
        ASSERT_TRUE (parsed) << c.patch;
        EXPECT_EQ (PatchTree (PatchFile::fromXml (*parsed.xml)).getString (c.key), c.value) << c.patch << " " << c.key;
    }
    const auto pianoman = getFactoryPatchText (20, "Pianoman");
    // The parse result is dereferenced unchecked; cases for "Pianoman" above already asserted that
    // it parses.
    const auto description = PatchTree (PatchFile::fromXml (*PatchFile::readText (pianoman).xml)).getString ("description");
    EXPECT_TRUE (description.contains ("G major")) << description;
    EXPECT_TRUE (description.containsIgnoreCase ("sustain")) << description;
}

//==============================================================================
/** A bass-edition controller with the scripts installed and the catalogue built. */
class FactoryPatchLoading : public FactoryPatchesTest
{
protected:
    // Scripts are installed before the rediscovery so the rediscovered list includes them, and all
    // of it happens before any test loads a patch.
    void SetUp() override
    {
        FactoryPatchesTest::SetUp();
        start();
        controller->installDefaultMidiMachines();
        controller->rediscoverMidiMachines();
        controller->rebuildKnownPlugins();
    }

    /** Loads a patch text through a file of its own name. */
    void load (const juce::String& name, const juce::String& text)
    {
        // Loading goes through a real file named after the patch in a "Factory" subfolder, the
        // same route a user's load takes.
        ASSERT_TRUE (patchFile ("Factory/" + name).getParentDirectory().createDirectory());
        ASSERT_TRUE (patchFile ("Factory/" + name).replaceWithText (text));
        ASSERT_TRUE (controller->loadPatch ("Factory/" + name));
    }

    /** The state text each slot's module gives now ("" for an empty slot), scripts' paths left out. */
    juce::StringArray liveStates()
    {
        juce::StringArray states;
        // Slots 0 to 13, fourteen in all, in the same order textStates uses.
        for (int slot = 0; slot <= 13; ++slot)
        {
            juce::MemoryBlock block;
            // An empty slot leaves the block empty, and the slot's entry becomes "".
            if (auto module = controller->getSlotProcessor (slot))
                module->getStateInformation (block);
            // The module's state is encoded with ModuleStateText so it compares as text with the
            // strings stored in the patch.
            states.add (replaceScriptPath (block.isEmpty() ? juce::String() : ModuleStateText::encode (block), {}));
        }
        return states;
    }

    /** The state texts a patch text holds per slot (this build's variant), scripts' paths left out. */
    static juce::StringArray textStates (const PatchTree& tree)
    {
        // Indexed by slot number; slots 10 and 12 have no key, so their expected state is always
        // "".
        const char* keys[] = { "midimachine1", "midimachine2", "midimachine3", "midimachine4", "tool", "instrument",
                               "instrument-effect", "stomp-effect", "amp", "amp-effect", "", "master-effect", "", "reverb" };
        juce::StringArray states;
        for (int slot = 0; slot <= 13; ++slot)
        {
            const juce::String key (keys[slot]);
            // Slots 5 to 12 are stored per build (instrument through master-effect) and are read
            // with getStringForBuild; slots 0 to 4 and 13 use their plain state key.
            const bool perBuild = slot >= 5 && slot != 13;
            states.add (key.isEmpty() ? juce::String()
                                      : replaceScriptPath (perBuild ? tree.getStringForBuild (key + "-state") : tree.getString (key + "-state"), {}));
        }
        return states;
    }

    // Dereferences the parse result unchecked; callers pass only texts that the earlier tests show
    // to parse.
    static PatchTree treeOf (const juce::String& text) { return PatchTree (PatchFile::fromXml (*PatchFile::readText (text).xml)); }
};

TEST_F (FactoryPatchLoading, EveryPatchLoadsItsMakeupWithTheStatesOfItsText)
{
    for (const auto& [kind, set] : { std::pair { 20, bassSet() }, std::pair { 10, guitarSet() } })
    {
        for (const auto& patch : set)
        {
            SCOPED_TRACE (patch.name);
            const auto text = getFactoryPatchText (kind, patch.name);
            // The kind prefix gives a name found in both sets, such as "Bassline Playalong", its
            // own file for each set.
            load (juce::String (kind) + " " + patch.name, text);
            // The modules now in the rack must be the ones the Makeup table names for each slot.
            EXPECT_EQ (rack(), patch.rack());
            // A module whose state format drifted from the text fails here.
            EXPECT_EQ (liveStates(), textStates (treeOf (text)));
        }
    }
}

TEST_F (FactoryPatchLoading, SavingAndLoadingAgainKeepsTheRackAndABassPatchSavesAsItsText)
{
    for (const auto& [kind, set] : { std::pair { 20, bassSet() }, std::pair { 10, guitarSet() } })
    {
        for (const auto& patch : set)
        {
            SCOPED_TRACE (patch.name);
            const auto text = getFactoryPatchText (kind, patch.name);
            load (juce::String (kind) + " " + patch.name, text);
            // The rack and live states are taken before saving, to compare after the reload.
            const auto names = rack();
            const auto states = liveStates();
            // Saved under a new name and loaded back, so the comparison covers the program's own
            // save format, not the shipped text.
            ASSERT_TRUE (controller->savePatch ("Saved"));
            const auto saved = patchFile ("Saved").loadFileAsString();
            ASSERT_TRUE (controller->loadPatch ("Saved"));
            EXPECT_EQ (rack(), names);
            EXPECT_EQ (liveStates(), states);
            // These keys must keep the shipped text's values through a save.
            for (const auto* key : { "noise-gate", "velocity-gain", "velocity-curve", "legato", "master-gain", "description" })
                EXPECT_EQ (treeOf (saved).getString (key), treeOf (text).getString (key)) << key;

            // Only bass patches must save back as their exact text; guitar patches stop at the
            // checks above.
            if (kind != 20)
                continue;
            // Blanks the script path in each of the four MIDI-machine state keys and writes the
            // tree out again, so the script paths are the only part allowed to differ.
            auto normalised = [] (const juce::String& patchText)
            {
                auto tree = treeOf (patchText);
                for (int i = 1; i <= 4; ++i)
                {
                    const auto key = "midimachine" + juce::String (i) + "-state";
                    tree.setString (key, replaceScriptPath (tree.getString (key), {}));
                }
                return PatchFile::toText (tree.getValueTree());
            };
            EXPECT_EQ (normalised (saved), normalised (text));
        }
    }
}

/** Renders patches from..to-1 of a set offline at 48 kHz / 256: the output is
    finite, an instrument sounds, and a patch without a script allocates
    nothing in 200 steady blocks. A bass line of 0.5 s (rather than 2 s) keeps
    the 38 renders to a few seconds; the sets are cut in three tests, which
    ctest runs side by side. */
class FactoryPatchRendering : public FactoryPatchLoading
{
protected:
    // Both values are also used by steadyBlockAllocations.
    static constexpr int rate = 48000, blockSize = 256;

    void renderPatches (int kind, const std::vector<Makeup>& set, size_t from, size_t to)
    {
        initFastMathTables(); // the program's start fills them; the amplifiers' tubes read them
        std::vector<float> samples;
        PluckedString string;
        // Two plucked notes: pitch 40 at sample 0 and pitch 33 at sample 12000, 0.25 s later at 48
        // kHz.
        for (const auto& [pitch, onset] : { std::pair { 40, 0 }, std::pair { 33, 12000 } })
            string.addNote (samples, pitch, 0.5, onset, 10000, 2000);
        // Pads or cuts the input to 24000 samples, 0.5 s at 48 kHz.
        samples.resize ((size_t) rate / 2, 0.0f);
        juce::AudioBuffer<float> input (1, (int) samples.size());
        input.copyFrom (0, 0, samples.data(), (int) samples.size());

        // The end is clamped to the set's size, so a range past the end just stops at the last
        // patch.
        for (size_t index = from; index < std::min (to, set.size()); ++index)
        {
            const auto& patch = set[index];
            SCOPED_TRACE (patch.name);
            load (juce::String (kind) + " " + patch.name, getFactoryPatchText (kind, patch.name));
            auto& engine = *controller->getEngine();
            // Renders the whole input in fixed 256-sample blocks.
            const auto result = render (engine, input, {}, rate, BlockPolicy::fixed (blockSize));
            float peak = 0.0f;
            bool finite = true;
            for (int ch = 0; ch < result.audio.getNumChannels(); ++ch)
            {
                for (int i = 0; i < result.audio.getNumSamples(); ++i)
                {
                    const auto v = result.audio.getSample (ch, i);
                    finite = finite && std::isfinite (v);
                    peak = std::max (peak, std::abs (v));
                }
            }
            EXPECT_TRUE (finite);
            const auto makeup = patch.rack();
            // Slot 5 is the instrument slot; only a patch with an instrument there must reach a
            // peak above 1e-3.
            if (makeup[5].isNotEmpty())
            {
                EXPECT_GT (peak, 1.0e-3f) << makeup[5];
            }
            // A script's Lua state may grow in its first blocks; the Lua machine's own tests measure it.
            if (makeup[0] == "Add Bass Note" || makeup[1] == "Add Bass Note" || makeup[2] == "Add Bass Note")
                continue;
            // Runs on the same engine, now warmed up by the full render above.
            EXPECT_EQ (steadyBlockAllocations (engine, input), 0u);
        }
    }

    static std::size_t steadyBlockAllocations (VorlanEngine& engine, const juce::AudioBuffer<float>& input)
    {
        // Buffers are made once, before the loop, so their own allocation is not counted.
        juce::AudioBuffer<float> in (1, blockSize), out (2, blockSize);
        juce::MidiBuffer midiIn, midiOut;
        // Reserving the MIDI output's capacity up front keeps a growing buffer from counting as an
        // allocation inside processTop.
        midiOut.ensureSize (VorlanFrame::midiCapacityBytes);
        std::size_t allocations = 0;
        for (int block = 0; block < 200; ++block)
        {
            // The read offset wraps at 24000 - 256 = 23744, so every 256-sample copy stays inside
            // the input; block 93, for example, reads from 93 x 256 = 23808 mod 23744 = 64.
            in.copyFrom (0, 0, input, 0, (block * blockSize) % (input.getNumSamples() - blockSize), blockSize);
            out.clear();
            midiOut.clear();
            // A new counter per block, made after the copy and clears, so only the work of
            // processTop is counted.
            AllocationCounter counter;
            engine.processTop (in, out, midiIn, &midiOut);
            allocations += counter.allocations();
        }
        return allocations;
    }
};

// The three ranges end at 12, 13 and 26; renderPatches clamps each end to the set's size.
TEST_F (FactoryPatchRendering, TheBassSetRenders) { renderPatches (20, bassSet(), 0, 12); }
TEST_F (FactoryPatchRendering, TheFirstHalfOfTheGuitarSetRenders) { renderPatches (10, guitarSet(), 0, 13); }
TEST_F (FactoryPatchRendering, TheSecondHalfOfTheGuitarSetRenders) { renderPatches (10, guitarSet(), 13, 26); }

TEST_F (FactoryPatchLoading, TheMakerReproducesTheShippedTexts)
{
    // The maker writes into its own folder under dataHome, apart from the shipped texts it is
    // compared with.
    const auto output = dataHome.getChildFile ("made");
    juce::ChildProcess maker;
    // The maker is started with its build-defined path and the output folder as its only argument.
    ASSERT_TRUE (maker.start (juce::StringArray { CORVANE_PATCH_MAKER_PATH, output.getFullPathName() }));
    // The whole output is read before the exit code is taken, and it is printed if the exit code
    // is not 0.
    const auto log = maker.readAllProcessOutput();
    ASSERT_EQ (maker.getExitCode(), 0u) << log;
    for (const auto& [kind, subfolder] : { std::pair { 20, "bass" }, std::pair { 10, "guitar" } })
    {
        // Each subfolder must hold as many files as the kind has names, so the maker writes
        // nothing extra.
        EXPECT_EQ (filesIn (output.getChildFile (subfolder)).size(), FactoryPatches::getNames (kind).size());
        for (const auto& name : FactoryPatches::getNames (kind))
            EXPECT_EQ (output.getChildFile (subfolder).getChildFile (name + ".vpatch").loadFileAsString(), getFactoryPatchText (kind, name))
                << subfolder << " " << name << ": run FactoryPatchMaker again";
    }
}
} // namespace
} // namespace corvane
