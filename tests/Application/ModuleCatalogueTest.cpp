/*
 * Tests how ModuleCatalogue builds its six lists of machines, tools, instruments, effects,
 * cabinets and reverbs from built-ins, user-folder scripts, screened plug-in description files,
 * sample banks and impulse folders. Each test gets a new data home under the temp directory, and
 * environment() gives the catalogue three callbacks: one creates and returns a named user
 * subfolder, one reads the test's settings, and one appends to the test's log. A test writes
 * files, calls rebuild and inspects the lists and the log. A second fixture checks that a started
 * controller maps each slot to its list.
 */
#include "Application/ControllerFixture.h"
#include "Application/ModuleCatalogue.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Support/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <unistd.h>

namespace corvane
{
namespace
{
/** A user folder of its own under a temporary data home; the settings and the
    log are plain containers the test reads and writes. */
class ModuleCatalogueTest : public ::testing::Test
{
protected:
    // A new Uuid in the folder name keeps each test's files apart from every other run; TearDown
    // deletes the folder.
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("catalogue-" + juce::Uuid().toString());
    // Members are built in declaration order, so home exists before the data home is pointed at
    // it.
    test::ScopedDataHome dataHome { home };
    juce::StringPairArray settings;
    juce::StringArray log;

    ModuleCatalogue::Environment environment()
    {
        // The folder callback creates the subfolder on demand, so the catalogue can ask for
        // folders that a test never wrote.
        return { [this] (const juce::String& name)
                 {
                     const auto folder = userFolder().getChildFile (name);
                     folder.createDirectory();
                     return folder;
                 },
                 [this] (const juce::String& key) { return settings[key]; },
                 [this] (const juce::String& line) { log.add (line); } };
    }

    void SetUp() override
    {
        // The product identity is set before any catalogue reads it.
        setProductIdentity (20, "Corvane", "1.2.1", false, "Standalone");
        ASSERT_TRUE (userFolder().createDirectory());
    }
    void TearDown() override { home.deleteRecursively (false); }

    juce::File userFolder() const { return home.getChildFile ("Vennor"); }

    // Parent folders are created first; the default empty text makes an empty file, and the file
    // is returned so a test can keep it.
    juce::File write (const juce::File& file, const juce::String& text = {})
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** A screened plug-in's description file as the scanner writes it. */
    juce::File screened (const juce::String& fileName, const juce::String& name, const juce::String& category,
                         const juce::String& path, int uid, const juce::String& version = "1")
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = "VST3";
        d.category = category;
        d.fileOrIdentifier = path;
        // Both id fields get the same value, as the built-ins checked above have.
        d.uniqueId = d.deprecatedUid = uid;
        d.version = version;
        // fileName may contain a subfolder, which is how a description is placed deeper inside
        // Plugins64.
        return write (userFolder().getChildFile ("Plugins64").getChildFile (fileName), d.createXml()->toString());
    }

    static int countNamed (const ModuleList& list, const juce::String& name)
    {
        return (int) std::count_if (list.begin(), list.end(), [&] (const auto& d) { return d.name == name; });
    }
};

// One expected built-in entry; year gives the expected modification time and uid the expected
// unique id.
struct Row
{
    const char* list;
    const char* name;
    const char* format;
    const char* category;
    int uid;
    bool instrument;
    int inputs, outputs;
    int year;
};

// Any name not matched here, "reverb" included, selects reverbList.
ModuleList& listNamed (ModuleCatalogue& catalogue, const juce::String& name)
{
    if (name == "machines") return catalogue.midiMachineList;
    if (name == "tools") return catalogue.toolList;
    if (name == "instruments") return catalogue.instrumentList;
    if (name == "effects") return catalogue.effectList;
    if (name == "cabinets") return catalogue.cabinetList;
    return catalogue.reverbList;
}
} // namespace

TEST_F (ModuleCatalogueTest, AnEmptyUserFolderListsTheBuiltInsInTheirOrderWithTheirDescriptions)
{
    ModuleCatalogue catalogue (environment());
    catalogue.rebuild();

    EXPECT_EQ (catalogue.midiMachineList.getNames(), juce::StringArray ("Bassline", "Transposer", "Sustain", "Arpeggiator"));
    EXPECT_EQ (catalogue.toolList.getNames(), juce::StringArray ("Poly Tuner", "Chord Wheel", "Keyboard", "Waveform", "MIDI Monitor"));
    EXPECT_EQ (catalogue.instrumentList.getNames(), juce::StringArray ("MDA E-Piano", "MDA Piano", "JX10 AM Synth", "DX10 FM Synth"));
    EXPECT_EQ (catalogue.effectList.getNames(),
               juce::StringArray ({ "Zuvu Vaderiduz", "Rara Vevevuve RI", "Direct", "Tube Amp", "Solid State Amp",
                                    "VD1 Overdrive", "VS9 Screamer", "Chorus", "Delay", "Flanger" }));
    EXPECT_EQ (catalogue.cabinetList.getNames(),
               juce::StringArray ({ "Cabinet 1", "Cabinet 2", "Cabinet 3", "Cabinet 4", "Cabinet 5", "Cabinet 6" }));
    EXPECT_EQ (catalogue.reverbList.getNames(), juce::StringArray ("Reverb"));

    // A sample of built-ins across every list, with the attributes each must carry.
    const Row rows[] = {
        { "instruments", "MDA E-Piano", "Built-in", "Synths", 0, true, 0, 2, 2016 },
        { "instruments", "DX10 FM Synth", "Built-in", "Synths", 0, true, 0, 2, 2016 },
        { "effects", "Zuvu Vaderiduz", "NHX", "NHX", 4, false, 2, 2, 2015 },
        { "effects", "Rara Vevevuve RI", "EQX", "EQX", 4, false, 2, 2, 2015 },
        { "effects", "Tube Amp", "Built-in", "Effects", 4, false, 2, 2, 2015 },
        { "effects", "Flanger", "Built-in", "Effects", 4, false, 2, 2, 2015 },
        { "cabinets", "Cabinet 1", "Built-in", "Cabinet", 2, false, 2, 2, 2015 },
        { "reverb", "Reverb", "Reverb", "Reverb", 100, false, 2, 2, 2016 },
        { "machines", "Bassline", "MidiMachine", "MidiMachine", 0, false, 0, 0, 2015 },
        { "tools", "MIDI Monitor", "MidiMachine", "MidiMachine", 0, false, 0, 0, 2015 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto* d = listNamed (catalogue, row.list).findByName (row.name);
        ASSERT_NE (d, nullptr);
        EXPECT_EQ (d->pluginFormatName, row.format);
        EXPECT_EQ (d->category, row.category);
        EXPECT_EQ (d->uniqueId, row.uid);
        EXPECT_EQ (d->deprecatedUid, row.uid);
        EXPECT_EQ (d->isInstrument, row.instrument);
        EXPECT_EQ (d->numInputChannels, row.inputs);
        EXPECT_EQ (d->numOutputChannels, row.outputs);
        // JUCE counts months from zero, so this is 1 February of the row's year at 01:01 local
        // time.
        EXPECT_EQ (d->lastFileModTime, juce::Time (row.year, 1, 1, 1, 1, 0, 0, true));
        EXPECT_EQ (d->lastInfoUpdateTime, juce::Time());
        EXPECT_EQ (d->manufacturerName, "Vennor");
        EXPECT_EQ (d->version, "1.0");
        EXPECT_FALSE (d->hasSharedContainer);
        // The scripted modules have no second name.
        EXPECT_EQ (d->descriptiveName.isNotEmpty(), row.uid != 4 || juce::String (row.format) == "Built-in");
        // Cabinets and the reverb are skipped here; the cabinets' identifiers are checked below
        // instead.
        if (row.list != juce::String ("cabinets") && row.list != juce::String ("reverb"))
        {
            EXPECT_EQ (d->fileOrIdentifier, row.name);
        }
    }

    // The cabinets are expected in list order, each identifier being "1_" followed by its seed.
    const juce::StringArray seeds { "1801053456648607582", "1681741292344781854", "3756670761186685747",
                                    "3198799312243377214", "7208130393260858084", "2352597776958060087" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (catalogue.cabinetList[i].fileOrIdentifier, "1_" + seeds[i]);
        // A built-in cabinet's descriptive name is the same as its name.
        EXPECT_EQ (catalogue.cabinetList[i].descriptiveName, catalogue.cabinetList[i].name);
    }
}

TEST_F (ModuleCatalogueTest, ScriptsAreListedByFileNameExceptTheSkippedNamesInAnyCase)
{
    const auto machines = userFolder().getChildFile ("MIDIMachines");
    write (machines.getChildFile ("transposer.lua"));
    write (machines.getChildFile ("MIDI monitor.lua"));
    // Only this file is kept, because its path is the one checked below.
    const auto second = write (machines.getChildFile ("Transposer 2.lua"));
    // A .txt file and a .lua inside a subfolder are both left out of the list.
    write (machines.getChildFile ("notes.txt"));
    write (machines.getChildFile ("deeper/Hidden.lua"));

    ModuleCatalogue catalogue (environment());
    catalogue.rebuild();

    // "transposer" and "MIDI monitor" match the names of built-ins when case is ignored, so they
    // are skipped; only "Transposer 2" follows the four built-ins.
    EXPECT_EQ (catalogue.midiMachineList.getNames(),
               juce::StringArray ("Bassline", "Transposer", "Sustain", "Arpeggiator", "Transposer 2"));
    const auto& script = catalogue.midiMachineList[4];
    EXPECT_EQ (script.fileOrIdentifier, second.getFullPathName());
    EXPECT_EQ (script.pluginFormatName, "MidiMachine");

    // A foreign entry is added so the test can show that rediscovery rebuilds the list instead of
    // appending to it.
    catalogue.midiMachineList.add (catalogue.effectList[0]);
    catalogue.rediscoverMidiMachines();
    EXPECT_EQ (catalogue.midiMachineList.size(), 5);
}

TEST_F (ModuleCatalogueTest, ScreenedPlugInsAreSortedNaturallyDistributedByCategoryAndDuplicatesReplaced)
{
    // Alpha appears twice with the same path and uid, and only the entry with version "new" is
    // kept.
    screened ("VST_a.txt", "Alpha", "Fx", "/plugins/alpha.so", 7, "old");
    screened ("VST3_b.txt", "plug 10", "Fx", "/plugins/b.vst3", 1);
    // This description sits in a subfolder, and it is still listed.
    screened ("deeper/VST3_c.txt", "Plug 9", "Fx", "/plugins/c.vst3", 1);
    screened ("VST3_d.txt", "Alpha", "Fx", "/plugins/alpha.so", 7, "new");
    screened ("VST3_e.txt", "Hall", "Reverb", "/plugins/hall.vst3", 3);
    screened ("VST3_f.txt", "Box", "Cabinet", "/plugins/box.vst3", 3);
    screened ("VST3_g.txt", "Arp", "MidiMachine", "/plugins/arp.vst3", 3);
    // A file whose content is not a plug-in description adds nothing.
    write (userFolder().getChildFile ("Plugins64/VST3_marker.txt"), "scanned");
    // A description in a file without the VST3_ prefix is not listed.
    write (userFolder().getChildFile ("Plugins64/other.txt"), "<PLUGIN name=\"Other\"/>");

    ModuleCatalogue catalogue (environment());
    catalogue.rebuild();

    const auto effects = catalogue.effectList.getNames();
    // After the ten built-in effects, natural sorting ignores case and compares numbers by value,
    // so "Plug 9" comes before "plug 10".
    EXPECT_EQ (juce::StringArray (effects.begin() + 10, effects.size() - 10), juce::StringArray ("Alpha", "Plug 9", "plug 10"));
    EXPECT_EQ (catalogue.effectList[10].version, "new");
    // The Reverb, Cabinet and MidiMachine categories send entries to those lists, while Fx goes to
    // the effects.
    EXPECT_EQ (catalogue.reverbList.getNames(), juce::StringArray ("Reverb", "Hall"));
    EXPECT_EQ (catalogue.cabinetList.getNames()[6], "Box");
    EXPECT_EQ (catalogue.midiMachineList.getNames()[4], "Arp");
}

TEST_F (ModuleCatalogueTest, ADuplicateReplacesItsEntryInPlace)
{
    juce::PluginDescription a, b, c;
    a.name = "A"; a.fileOrIdentifier = "/x"; a.uniqueId = 1;
    b.name = "B"; b.fileOrIdentifier = "/y"; b.uniqueId = 1;
    c = a;
    c.name = "A again";
    ModuleList list;
    list.add (a);
    list.add (b);
    // c shares a's path and uid, so it replaces a at index 0; B shares only the uid and stays
    // second.
    list.add (c);
    EXPECT_EQ (list.getNames(), juce::StringArray ("A again", "B"));
}

TEST_F (ModuleCatalogueTest, BanksComeFromSampleBanksFirstAndTheChosenFolderOnlyWhenSampleBanksExists)
{
    write (userFolder().getChildFile ("SampleBanks/Upright.sfz"));
    // A .wav file in SampleBanks is neither a bank nor a cabinet.
    write (userFolder().getChildFile ("SampleBanks/Cab.wav"));
    const auto chosen = home.getChildFile ("sfz");
    write (chosen.getChildFile ("sub/Fretless.sfz"));
    // The "sfzs" setting names the chosen folder, and its subfolders are searched too.
    settings.set ("sfzs", chosen.getFullPathName());

    ModuleCatalogue catalogue (environment());
    catalogue.rebuild();
    const auto names = catalogue.instrumentList.getNames();
    // Banks from SampleBanks come first, then banks from the chosen folder, after the four
    // built-in instruments.
    EXPECT_EQ (juce::StringArray (names.begin() + 4, names.size() - 4), juce::StringArray ("Upright", "Fretless"));
    const auto* bank = catalogue.instrumentList.findByName ("Fretless");
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->pluginFormatName, "SFZ");
    EXPECT_EQ (bank->fileOrIdentifier, chosen.getChildFile ("sub/Fretless.sfz").getFullPathName());
    EXPECT_EQ (catalogue.cabinetList.size(), 6);
    EXPECT_TRUE (log.contains ("Loading SFZ samplebanks from: " + chosen.getFullPathName()));
    EXPECT_TRUE (log.contains ("  - Upright"));

    ASSERT_TRUE (userFolder().getChildFile ("SampleBanks").deleteRecursively());
    // With a file where the SampleBanks folder was, a rebuild lists no banks at all, not even
    // those in the chosen folder.
    write (userFolder().getChildFile ("SampleBanks"), "a file in the folder's place");
    catalogue.rebuild();
    EXPECT_EQ (catalogue.instrumentList.size(), 4);
}

TEST_F (ModuleCatalogueTest, ImpulseFoldersListTheirFirstThousandWavFiles)
{
    const auto cabinets = home.getChildFile ("cabs");
    // There are 1001 files, one more than the limit the catalogue reads.
    for (int i = 0; i < 1001; ++i)
        write (cabinets.getChildFile ("c" + juce::String (i) + ".wav"));
    const auto reverbs = home.getChildFile ("halls");
    write (reverbs.getChildFile ("Church.wav"));
    settings.set ("cabinets", cabinets.getFullPathName());
    settings.set ("reverbs", reverbs.getFullPathName());

    ModuleCatalogue catalogue (environment());
    catalogue.rebuild();
    EXPECT_EQ (catalogue.cabinetList.size(), 6 + 1000);
    EXPECT_EQ (catalogue.cabinetList[6].pluginFormatName, "Cabinet");
    // Cabinets from a folder take the built-in cabinet's uid 2, and reverbs take uid 100.
    EXPECT_EQ (catalogue.cabinetList[6].uniqueId, 2);
    EXPECT_EQ (catalogue.reverbList.getNames(), juce::StringArray ("Reverb", "Church"));
    EXPECT_EQ (catalogue.reverbList[1].fileOrIdentifier, reverbs.getChildFile ("Church.wav").getFullPathName());
    EXPECT_EQ (catalogue.reverbList[1].uniqueId, 100);
    EXPECT_TRUE (log.contains ("Loading Cabinets from: " + cabinets.getFullPathName()));
    EXPECT_TRUE (log.contains ("Loading Reverbs from: " + reverbs.getFullPathName()));
}

TEST_F (ModuleCatalogueTest, AnExceptionFromTheScreenedStepIsLoggedAndTheFoldersAreStillRead)
{
    // Overrides the screened step; a non-null text throws runtime_error, and null throws an int so
    // that the unknown-exception path is taken.
    struct Throwing : ModuleCatalogue
    {
        using ModuleCatalogue::ModuleCatalogue;
        const char* text = "scanner file broken";
        void loadKnownPluginFiles (ModuleList&) override
        {
            if (text != nullptr)
                throw std::runtime_error (text);
            throw 42;
        }
    };
    write (userFolder().getChildFile ("SampleBanks/Upright.sfz"));

    for (const char* text : { "scanner file broken", (const char*) nullptr })
    {
        log.clear();
        Throwing catalogue (environment());
        catalogue.text = text;
        catalogue.rebuild();
        // The five log lines from this point show the error with its message, or "Unknown
        // exception", followed by the bank loading that still runs.
        const auto at = log.indexOf ("Reading plugins List");
        ASSERT_GE (at, 0);
        EXPECT_EQ (juce::StringArray (log.begin() + at, 5),
                   juce::StringArray ("Reading plugins List", "Error while building list of plugins!",
                                      text != nullptr ? "   scanner file broken" : "   Unknown exception",
                                      "  - Sfz samplebanks",
                                      "Loading SFZ samplebanks from: " + userFolder().getChildFile ("SampleBanks").getFullPathName()));
        // The bank still follows the four built-ins, and only the ten built-in effects are listed.
        EXPECT_EQ (catalogue.instrumentList.getNames()[4], "Upright");
        EXPECT_EQ (catalogue.effectList.size(), 10);
    }
}

TEST_F (ModuleCatalogueTest, JunkContentEndsTheRebuildWithWhatCanBeListed)
{
    // A fixed seed makes the junk bytes the same on every run.
    juce::Random random (43);
    auto junk = [&] (const juce::File& file)
    {
        // nextInt (4096) gives 0 to 4095 bytes, so a junk file can be empty.
        juce::MemoryBlock bytes ((size_t) random.nextInt (4096));
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    };
    const auto machines = userFolder().getChildFile ("MIDIMachines");
    const auto modules = userFolder().getChildFile ("Modules");
    const auto plugins = userFolder().getChildFile ("Plugins64");
    const auto banks = userFolder().getChildFile ("SampleBanks");
    for (const auto& folder : { machines, modules, plugins, banks })
    {
        // Each folder gets an empty file, a junk file and a directory under each of the five
        // names.
        for (const auto* name : { "empty.sfz", "empty.lua", "empty.so", "VST3_empty.txt", "empty.wav" })
            write (folder.getChildFile (name));
        for (const auto* name : { "random.sfz", "random.lua", "random.so", "VST3_random.txt", "random.wav" })
            junk (folder.getChildFile (name));
        for (const auto* name : { "dir.sfz", "dir.lua", "dir.so", "VST3_dir.txt", "dir.wav" })
            EXPECT_TRUE (folder.getChildFile (name).createDirectory());
        // The file is marked read-only and then chmod to mode 0, so only a process running as root
        // can read it.
        const auto locked = write (folder.getChildFile ("VST3_locked.txt"), "<PLUGIN name=\"Locked\" format=\"VST3\" file=\"/x\"/>");
        EXPECT_TRUE (locked.setReadOnly (true));
        ::chmod (locked.getFullPathName().toRawUTF8(), 0);
    }
    // 100000 nested, never-closed <a> tags make one description file.
    juce::String deep;
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";
    write (plugins.getChildFile ("VST3_deep.txt"), deep);
    for (const auto& folder : { plugins, banks })
    {
        ::symlink (folder.getFullPathName().toRawUTF8(), folder.getChildFile ("loop1").getFullPathName().toRawUTF8());
        ::symlink (folder.getParentDirectory().getFullPathName().toRawUTF8(), folder.getChildFile ("loop2").getFullPathName().toRawUTF8());
    }
    ::symlink ("/", banks.getChildFile ("root").getFullPathName().toRawUTF8());

    ModuleCatalogue catalogue (environment());
    catalogue.rebuild();

    auto machineNames = catalogue.midiMachineList.getNames();
    machineNames.sort (true);
    // Only the two script files from MIDIMachines join the built-ins; the list is sorted ignoring
    // case because the test does not pin its order.
    EXPECT_EQ (machineNames, juce::StringArray ("Arpeggiator", "Bassline", "empty", "random", "Sustain", "Transposer"));
    // Root reads a file without permissions.
    EXPECT_EQ (countNamed (catalogue.effectList, "Locked"), ::geteuid() == 0 ? 1 : 0);
    // Apart from Locked, only the ten built-in effects are listed.
    EXPECT_EQ (catalogue.effectList.size() - countNamed (catalogue.effectList, "Locked"), 10);
    EXPECT_EQ (countNamed (catalogue.instrumentList, "empty"), 1);
    EXPECT_EQ (countNamed (catalogue.instrumentList, "random"), 1);
    // Four built-ins plus one empty and one junk bank; the linked loops and the link to / add no
    // duplicates.
    EXPECT_EQ (catalogue.instrumentList.size(), 6);
    // The .wav files in the user folders add no cabinets or reverbs.
    EXPECT_EQ (catalogue.cabinetList.size(), 6);
    EXPECT_EQ (catalogue.reverbList.size(), 1);
}

//==============================================================================
class CatalogueControllerTest : public test::ControllerFixture
{
};

TEST_F (CatalogueControllerTest, TickOneFillsTheListsAndEachSlotGetsItsList)
{
    auto controller = make();
    // finishStartup runs the startup work, which fills the catalogue.
    controller->finishStartup();

    // Each slot number is paired with the list it must return; -1 is paired with the instrument
    // list.
    const std::pair<int, ModuleList*> slots[] = {
        { 0, &controller->getModuleCatalogue().midiMachineList }, { 3, &controller->getModuleCatalogue().midiMachineList },
        { 4, &controller->getModuleCatalogue().toolList },         { 5, &controller->getModuleCatalogue().instrumentList },
        { 6, &controller->getModuleCatalogue().effectList },       { 9, &controller->getModuleCatalogue().effectList },
        { 11, &controller->getModuleCatalogue().effectList },      { 10, &controller->getModuleCatalogue().cabinetList },
        { 12, &controller->getModuleCatalogue().cabinetList },     { 13, &controller->getModuleCatalogue().reverbList },
        { 14, &controller->getModuleCatalogue().instrumentList },  { -1, &controller->getModuleCatalogue().instrumentList },
    };
    for (const auto& [slot, list] : slots)
        EXPECT_EQ (&controller->getPluginListForSlot (slot), list) << slot;
    // Only the built-in reverb is listed before a reverb folder is chosen.
    EXPECT_EQ (controller->getPluginListForSlot (13).size(), 1);
    // The four built-in machines and the twelve example scripts the start wrote (not their helpers).
    EXPECT_EQ (controller->getPluginListForSlot (0).size(), 4 + 12);

    const auto halls = dataHome.getChildFile ("halls");
    ASSERT_TRUE (halls.createDirectory());
    ASSERT_TRUE (halls.getChildFile ("Room.wav").create());
    // The folder is saved under "reverbs" in the settings file, and the reverb list is refreshed
    // at once, so "Room" follows "Reverb".
    controller->setReverbFolder (halls.getFullPathName());
    EXPECT_EQ (controller->getSettingsFile().getValue ("reverbs"), halls.getFullPathName());
    EXPECT_EQ (controller->getPluginListForSlot (13).getNames(), juce::StringArray ("Reverb", "Room"));
}
} // namespace corvane
