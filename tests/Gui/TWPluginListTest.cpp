/*
 * Tests the plugin-list box that fills a module slot's choices from populators and acts on each
 * pick. The fixture builds slot lists on a holder component through addSlotPluginList, refreshes
 * each one before handing it out, and keeps them in a vector. TearDown clears the lists first,
 * then the program list, edit button and holder that were passed to them. FixedPopulator shows,
 * with fixed names, how positions are claimed on refresh and which populator is told to choose or
 * clear on a pick. The tests cover which modules each slot offers, item order and ids, showing the
 * loaded module, loading and emptying through picks, box colour, failed loads, the help item and a
 * MIDI output list.
 */
#include "Engine/Devices/ExternalAudioSystem.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/GuiControllerTest.h"
#include "Gui/TWPluginList.h"
#include "Gui/TWPluginListPopulatorHelp.h"
#include "Gui/TWPluginListPopulatorMidi.h"
#include "Gui/TWProgramList.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
/** A populator with fixed names that claims a position and notes what it is told. */
class FixedPopulator : public TWPluginListPopulator
{
public:
    // The log is held by reference, so the test's StringArray must outlive every populator built
    // on it.
    FixedPopulator (juce::String n, juce::StringArray items, int claim, juce::StringArray& l)
        : name (std::move (n)), names (std::move (items)), claimed (claim), log (l)
    {
    }
    // Appends its names after whatever earlier populators added, and returns its claim as a
    // position within its own names. -1 claims nothing. In the claims test, Q's claim of 0 selects
    // "c", its first name, not the list's first item.
    int populate (juce::StringArray& out) override
    {
        out.addArray (names);
        return claimed;
    }
    // Records which item it was asked to choose. When "None" is picked, the item is empty, so the
    // entry ends in "choose " with a trailing space.
    juce::String choose (TWPluginList&, const juce::String& item) override
    {
        log.add (name + " choose " + item);
        return {};
    }
    // Called when a pick belongs to another populator, so the log shows every populator being told
    // something.
    juce::String clear (TWPluginList&) override
    {
        log.add (name + " clear");
        return {};
    }

    juce::String name;
    juce::StringArray names;
    int claimed;
    // One log shared by all populators in a test keeps their calls in a single ordered record.
    juce::StringArray& log;
};

class PluginListTest : public GuiControllerTest
{
protected:
    void SetUp() override
    {
        GuiControllerTest::SetUp();
        // The base SetUp runs first, and the holder is built on its resources.
        holder = std::make_unique<TWComponent> (resources.get());
    }

    void TearDown() override
    {
        lists.clear();
        programs.reset();
        editButton.reset();
        holder.reset();
        GuiControllerTest::TearDown();
    }

    // Passes the current edit button and program list, either of which may be null, and refreshes
    // so the items exist before a test reads them. The returned reference stays valid until
    // TearDown, because the vector owns each list through a unique_ptr and growing the vector does
    // not move the lists.
    TWPluginList& slotList (int slot, bool help = true)
    {
        lists.push_back (holder->addSlotPluginList (*main, *controller, "Modules", slot, editButton.get(),
                                                    programs.get(), help, false, {}));
        lists.back()->refreshItems();
        return *lists.back();
    }

    // Collects item names in display order so a whole list can be compared or searched at once.
    juce::StringArray items (const TWList& list) const
    {
        juce::StringArray names;
        for (int i = 0; i < list.getNumItems(); ++i)
            names.add (list.getItemName (i));
        return names;
    }

    // Picks by name with notification, so the list acts as if the user chose it. If the name is
    // missing, the gtest ASSERT fails and leaves only this helper, so the caller's later checks
    // still run.
    void pick (TWPluginList& list, const juce::String& name)
    {
        const int index = items (list).indexOf (name);
        ASSERT_GE (index, 0) << name;
        list.setSelectedIndex (index, true);
    }

    // Gives an empty string when the slot holds no module, which the tests use to check that a
    // slot is empty.
    juce::String slotModule (int slot) { return controller->getSlot (slot).getProcessorDisplayName(); }

    std::unique_ptr<TWComponent> holder;
    std::unique_ptr<juce::TextButton> editButton;
    std::unique_ptr<TWProgramList> programs;
    std::vector<std::unique_ptr<TWPluginList>> lists;
};
} // namespace

TEST_F (PluginListTest, EachSlotOffersItsOwnModules)
{
    // Writes a minimal script into the user MIDI machine folder, then rebuilds the known plugins
    // so the script becomes a module.
    juce::File script = controller->getUserFolder ("MIDIMachines").getChildFile ("Bassline only.lua");
    ASSERT_TRUE (script.replaceWithText ("function process () end\n"));
    controller->rebuildKnownPlugins();

    struct Case
    {
        int slot;
        const char* module;
        bool offered;
    };
    // Each row names a slot, a module, and whether that slot's list should offer it. For example,
    // the new script is offered in the first MIDI machine slot but not in the second.
    const Case cases[] = {
        { midiMachine1Slot, "Bassline only", true },  { midiMachine2Slot, "Bassline only", false },
        { midiMachine1Slot, "Transposer", true },     { stompEffectSlot, "Zuvu Vaderiduz", true },
        { stompEffectSlot, "Rara Vevevuve RI", true }, { ampSlot, "Zuvu Vaderiduz", false },
        { instrumentEffectSlot, "Rara Vevevuve RI", false }, { ampSlot, "Direct", true },
        { stompEffectSlot, "Direct", false },         { ampEffectSlot, "Direct", false },
        { ampSlot, "Tube Amp", true },                { ampEffectSlot, "Chorus", true },
    };
    // Every case builds a new list, and all of them stay alive until TearDown.
    for (const auto& c : cases)
        EXPECT_EQ (items (slotList (c.slot)).contains (c.module), c.offered) << c.module << " in slot " << c.slot;
}

TEST_F (PluginListTest, NoneFirstThenTheHelpItemThenTheModules)
{
    controller->rebuildKnownPlugins();
    auto& midi = slotList (midiMachine3Slot);
    EXPECT_EQ (midi.getItemName (0), "None");
    EXPECT_EQ (midi.getItemName (1), TWPluginListPopulatorHelp::customMidiEffectsItem);
    // Selecting without notification still sets the id, which is the index plus one.
    midi.setSelectedIndex (1, false);
    EXPECT_EQ (midi.getSelectedId(), 2);

    auto& instrument = slotList (instrumentSlot);
    EXPECT_EQ (instrument.getItemName (0), "No Instrument");
    EXPECT_EQ (instrument.getItemName (1), "Where to get more Instruments ?");
    // With nothing loaded, the first item is selected and shown as the text.
    EXPECT_EQ (instrument.getSelectedIndex(), 0) << "an empty slot shows its first item";
    EXPECT_EQ (instrument.getText(), "No Instrument");

    // Passing false for help leaves out the help item, so no "Where to get more" entry appears.
    auto& amp = slotList (ampSlot, false);
    EXPECT_EQ (amp.getItemName (1), items (amp)[1]);
    EXPECT_FALSE (items (amp).contains ("Where to get more Amps ?"));
    // Ids run from 1 across the whole list, with no gaps.
    for (int i = 0; i < amp.getNumItems(); ++i)
    {
        amp.setSelectedIndex (i, false);
        EXPECT_EQ (amp.getSelectedId(), i + 1);
    }
}

TEST_F (PluginListTest, TheLoadedModuleIsSelectedAndTheLastClaimWins)
{
    controller->rebuildKnownPlugins();
    ASSERT_EQ (controller->loadModule (ampSlot, "Tube Amp", {}), "");
    auto& amp = slotList (ampSlot);
    EXPECT_EQ (amp.getSelectedItemName(), "Tube Amp");

    // A module the slot does not offer shows by name, with no item selected.
    ASSERT_EQ (controller->loadModule (ampEffectSlot, "Direct", {}), "");
    auto& effect = slotList (ampEffectSlot);
    EXPECT_EQ (effect.getText(), "Direct");
    // The loaded module is shown only as text, so the selected index is -1.
    EXPECT_EQ (effect.getSelectedIndex(), -1);

    juce::StringArray log;
    // Built directly with only the three fixed populators, so the list holds None, a, b, c, d, e.
    TWPluginList list (*main, "Claims", -1, nullptr, false);
    list.addPopulator (std::make_unique<FixedPopulator> ("P", juce::StringArray { "a", "b" }, 1, log));
    list.addPopulator (std::make_unique<FixedPopulator> ("Q", juce::StringArray { "c", "d" }, 0, log));
    list.addPopulator (std::make_unique<FixedPopulator> ("R", juce::StringArray { "e" }, -1, log));
    // P claims its second name and Q its first. The later claim wins, so "c" is selected. R's -1
    // claims nothing.
    list.refreshItems();
    EXPECT_EQ (list.getSelectedItemName(), "c");
    EXPECT_TRUE (log.isEmpty()) << "a refresh notifies nobody";

    // A pick is chosen by its populator and let go by the others; "None" is chosen by all.
    list.setSelectedIndex (4, true);
    // Index 4 is "d", which is Q's. Q is asked to choose it, and P and R are told to clear.
    EXPECT_EQ (log, juce::StringArray ({ "P clear", "Q choose d", "R clear" }));
    log.clear();
    // Index 0 is "None", which belongs to no populator, so every one is asked to choose an empty
    // item.
    list.setSelectedIndex (0, true);
    EXPECT_EQ (log, juce::StringArray ({ "P choose ", "Q choose ", "R choose " }));
}

TEST_F (PluginListTest, PicksLoadAndEmptyTheSlotAndKeepTheEditButtonAndProgramsInStep)
{
    controller->rebuildKnownPlugins();
    editButton = std::make_unique<juce::TextButton> ("Edit");
    // The program list follows the amp slot, and it and the edit button are passed to the slot
    // list built next.
    programs = std::make_unique<TWProgramList> (*main, controller->getSlot (ampSlot));
    auto& amp = slotList (ampSlot);
    // Both start hidden because the slot is empty.
    EXPECT_FALSE (editButton->isVisible());
    EXPECT_FALSE (programs->isVisible());

    pick (amp, "Tube Amp");
    EXPECT_EQ (slotModule (ampSlot), "Tube Amp");
    EXPECT_TRUE (editButton->isVisible());
    EXPECT_TRUE (programs->isVisible());
    // The amp module brings three programs.
    EXPECT_EQ (programs->getNumItems(), 3);

    pick (amp, "None");
    EXPECT_EQ (slotModule (ampSlot), "");
    EXPECT_FALSE (editButton->isVisible());
    EXPECT_FALSE (programs->isVisible());
    // No event is recorded, so neither the load nor the clear raised an error.
    EXPECT_TRUE (main->events.isEmpty()) << main->events.joinIntoString ("; ");

    ASSERT_EQ (controller->loadModule (instrumentSlot, "MDA Piano", {}), "");
    auto& instrument = slotList (instrumentSlot);
    // "No Instrument" empties the instrument slot just as "None" empties the others.
    pick (instrument, "No Instrument");
    EXPECT_EQ (slotModule (instrumentSlot), "");
}

TEST_F (PluginListTest, BoxTakesTheSlotColourOnlyWhileTheSlotIsFilled)
{
    controller->rebuildKnownPlugins();
    auto& amp = slotList (ampSlot);
    // Given a size so that painting has an area.
    amp.setSize (200, 26);
    paint (amp);
    // An empty slot leaves the box fully transparent.
    EXPECT_EQ (amp.getBoxColour(), juce::Colour (0x00000000));

    pick (amp, "Tube Amp");
    // The colour is taken at paint time, so each change to dimAmount is followed by a paint before
    // it is checked.
    resources->dimAmount = 0.3f;
    paint (amp);
    EXPECT_EQ (amp.getBoxColour(), resources->ampColour.darker (0.3f));
    resources->dimAmount = 0.0f;
    paint (amp);
    EXPECT_EQ (amp.getBoxColour(), resources->ampColour);
}

TEST_F (PluginListTest, AFailedLoadShowsTheErrorAndKeepsTheItems)
{
    // Describes a plugin whose file does not exist. Saved as XML in the user plugin folder, it is
    // listed after a rebuild but cannot load.
    juce::PluginDescription ghost;
    ghost.name = "Ghost";
    ghost.pluginFormatName = "VST3";
    ghost.fileOrIdentifier = "/nowhere/ghost.vst3";
    ghost.category = "Fx";
    const auto file = controller->getUserFolder ("Plugins64").getChildFile ("VST3_ghost.txt");
    ASSERT_TRUE (file.replaceWithText (ghost.createXml()->toString()));
    controller->rebuildKnownPlugins();

    auto& effect = slotList (ampEffectSlot);
    const auto before = items (effect);
    // Listed as its name followed by its format in brackets.
    ASSERT_TRUE (before.contains ("Ghost (VST3)"));
    pick (effect, "Ghost (VST3)");
    ASSERT_EQ (main->events.size(), 1);
    // A failed load records exactly one error event, whose text is longer than the fixed prefix.
    EXPECT_TRUE (main->events[0].startsWith ("box Error 0: ")) << main->events[0];
    EXPECT_GT (main->events[0].length(), juce::String ("box Error 0: ").length()) << "with the factory's text";
    // The items are kept, the selection stays on the failed module, and the slot stays empty.
    EXPECT_EQ (items (effect), before);
    EXPECT_EQ (effect.getSelectedItemName(), "Ghost (VST3)");
    EXPECT_EQ (slotModule (ampEffectSlot), "");
}

TEST_F (PluginListTest, TheHelpItemOpensThePageAndKeepsTheModule)
{
    controller->rebuildKnownPlugins();
    ASSERT_EQ (controller->loadModule (ampSlot, "Tube Amp", {}), "");
    auto& amp = slotList (ampSlot);
    pick (amp, "Where to get more Amps ?");
    // The help item records a page request and does not touch the loaded module.
    EXPECT_EQ (main->events, juce::StringArray ({ "plugins page" }));
    EXPECT_EQ (slotModule (ampSlot), "Tube Amp");
    EXPECT_EQ (amp.getText(), "Where to get more Amps ?") << "until the panel refreshes the list";
    // Refreshing reselects the loaded module in place of the help item.
    amp.refreshItems();
    EXPECT_EQ (amp.getSelectedItemName(), "Tube Amp");

    // In a MIDI-machine slot the item is the main component's to act on.
    ASSERT_EQ (controller->loadModule (midiMachine1Slot, "Transposer", {}), "");
    main->events.clear();
    auto& midi = slotList (midiMachine1Slot);
    pick (midi, TWPluginListPopulatorHelp::customMidiEffectsItem);
    // In a MIDI machine slot, the help item records no event and the module is kept.
    EXPECT_TRUE (main->events.isEmpty());
    EXPECT_EQ (slotModule (midiMachine1Slot), "Transposer");
}

TEST_F (PluginListTest, MidiOutputListOpensAndClosesPorts)
{
    // A plain list with no slot, filled only by the MIDI output populator.
    auto list = holder->addPluginList (*main, "MIDI Output", {});
    list->addPopulator (std::make_unique<TWPluginListPopulatorMidi> (*controller));
    // With no output device set, "None" is selected after refresh.
    controller->setMidiOutputDevice (nullptr);
    list->refreshItems();
    EXPECT_EQ (items (*list), juce::StringArray ({ "None", "Synth A", "Virtual MIDI Output" }));
    EXPECT_EQ (list->getSelectedIndex(), 0);

    pick (*list, "Virtual MIDI Output");
    // The virtual item opens the port under the name "virtualmidi", not under its display name.
    EXPECT_EQ (controller->getAudioSystem()->getMidiOutputName(), "virtualmidi");
    list->refreshItems();
    EXPECT_EQ (list->getSelectedItemName(), "Virtual MIDI Output");

    pick (*list, "Synth A");
    EXPECT_EQ (controller->getAudioSystem()->getMidiOutputName(), "Synth A");
    list->refreshItems();
    EXPECT_EQ (list->getSelectedItemName(), "Synth A");

    pick (*list, "None");
    EXPECT_EQ (controller->getAudioSystem()->getMidiOutputName(), "");
    list->refreshItems();
    EXPECT_EQ (list->getSelectedIndex(), 0);
    // Opening and closing ports records no error event.
    EXPECT_TRUE (main->events.isEmpty()) << main->events.joinIntoString ("; ");
}
} // namespace corvane
