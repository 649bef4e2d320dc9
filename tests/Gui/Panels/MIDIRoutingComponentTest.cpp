/*
 * Checks the MIDI interface panel over a fake audio system whose MIDI input names each test
 * chooses through makePanel. The tests cover the controller list's names and ids, the input stored
 * in settings and the one the fake opens, the channel list built from the stored channel, and
 * channel picks reaching the engine's filter. They also cover the error box for an output that
 * fails to open, the learn button, and the rows and help pages of the settings column panels.
 * Picks go through pick() and settings are read from the controller's settings file.
 */
#include "Application/TarnwickInterface.h"
#include "Gui/Panels/AudioDeviceSettingsComponent.h"
#include "Gui/Panels/CompactDeviceSelectorComponent.h"
#include "Gui/Panels/DevicePanelTest.h"
#include "Gui/Panels/MIDIRoutingComponent.h"
#include "Gui/TWButton.h"
#include "Gui/TWPluginList.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class MidiInterfaceTest : public DevicePanelTest
{
protected:
    MIDIRoutingComponent& makePanel (const juce::StringArray& inputs)
    {
        // The lambda captures the names by value, so it keeps no reference to the caller's array.
        buildWithFake (20, [inputs] (FakeAudioSystem& f) { f.midiInputs = inputs; });
        panel = std::make_unique<MIDIRoutingComponent> (*main, *controller);
        panel->setBounds (0, 0, 300, 150);
        return *panel;
    }

    void TearDown() override
    {
        panel.reset();
        DevicePanelTest::TearDown();
    }

    std::unique_ptr<MIDIRoutingComponent> panel;
};

// A list only exposes the id of its selected item, so each item is selected in turn with false
// passed, unlike the tests' own picks. The saved index is restored afterwards, and the const_cast
// exists only for this temporary change.
juce::Array<int> itemIds (const TWList& list)
{
    juce::Array<int> ids;
    auto& l = const_cast<TWList&> (list);
    const int saved = l.getSelectedIndex();
    for (int i = 0; i < l.getNumItems(); ++i)
    {
        l.setSelectedIndex (i, false);
        ids.add (l.getSelectedId());
    }
    l.setSelectedIndex (saved, false);
    return ids;
}
} // namespace

TEST_F (MidiInterfaceTest, ControllerListSkipsTheProgramsOwnPortAndKeepsDeviceIds)
{
    auto& p = makePanel ({ "Midi Through Port-0", "Corvane out", "Keys" });
    auto& list = p.getControllerList();
    EXPECT_EQ (joined (itemNames (list)), joined (juce::StringArray ({ "No MIDI Controller", "Midi Through Port-0", "Keys" })));
    // The panel's own port is dropped from the names, but its id is not reused: each input keeps
    // the id of its position plus 2. That gives 2, then 4, after 3 is skipped, while "No MIDI
    // Controller" keeps 1.
    EXPECT_EQ (itemIds (list), juce::Array<int> ({ 1, 2, 4 }));
    EXPECT_EQ (list.getSelectedItemName(), "No MIDI Controller");

    pick (list, "Keys");
    EXPECT_EQ (fake->openMidiInput, "Keys");
    EXPECT_EQ (controller->getSettingsFile().getValue ("midiinput"), "Keys");
    p.refresh();
    EXPECT_EQ (list.getSelectedItemName(), "Keys");

    // "No MIDI Controller" is stored as that text, and afterwards the fake reports no open input.
    pick (list, "No MIDI Controller");
    EXPECT_EQ (controller->getSettingsFile().getValue ("midiinput"), "No MIDI Controller");
    EXPECT_EQ (fake->getMidiInputName(), "");
    p.refresh();
    EXPECT_EQ (list.getSelectedId(), 1);
}

TEST_F (MidiInterfaceTest, WithoutInputsOnlyTheNoControllerItemIsThereAndSelected)
{
    auto& list = makePanel ({}).getControllerList();
    EXPECT_EQ (joined (itemNames (list)), joined (juce::StringArray ("No MIDI Controller")));
    EXPECT_EQ (list.getSelectedIndex(), 0);
    EXPECT_EQ (list.getText(), "No MIDI Controller");
}

TEST_F (MidiInterfaceTest, StoredChannelSelectsItsItemOrShowsItsText)
{
    auto& p = makePanel ({});
    struct Case
    {
        int stored;
        const char* text;
        int selectedId;
    };
    // Stored values 0 and -1 both select Omni, whose id is 17, while channels 1 to 16 use their
    // own number as the id. The value 17 has no item, so its text is shown with id -1.
    for (const auto& c : { Case { 0, "Any / Omni", 17 }, Case { -1, "Any / Omni", 17 }, Case { 16, "Channel 16", 16 },
                           Case { 17, "Channel 17", -1 } })
    {
        controller->getSettingsFile().setValue ("midiinputchannel", c.stored);
        p.refresh();
        EXPECT_EQ (p.getChannelList().getText(), c.text) << c.stored;
        EXPECT_EQ (p.getChannelList().getSelectedId(), c.selectedId) << c.stored;
    }
}

TEST_F (MidiInterfaceTest, ChannelPicksStoreTheChannelAndSetTheEnginesFilter)
{
    auto& p = makePanel ({});
    struct Case
    {
        const char* item;
        int stored;
    };
    // Omni is stored as 0 even though its item id is 17; the default of -5 makes a missing key
    // show up as a failure.
    for (const auto& c : { Case { "Channel 16", 16 }, Case { "Any / Omni", 0 } })
    {
        pick (p.getChannelList(), c.item);
        EXPECT_EQ (controller->getSettingsFile().getIntValue ("midiinputchannel", -5), c.stored) << c.item;
        EXPECT_EQ (controller->getEngine()->getInputChannel(), c.stored) << c.item;
    }
}

TEST_F (MidiInterfaceTest, OutputThatFailsToOpenShowsAnErrorBox)
{
    // The output ports are set before the panel is built, so the list already holds both names.
    outputPorts = { "Synth A", "Broken Synth" };
    auto& output = makePanel ({}).getOutputList();
    EXPECT_FALSE (output.hasSearch());
    ASSERT_TRUE (itemNames (output).contains ("Broken Synth"));

    // The port is marked as failing only after the list is built, so the pick itself reaches the
    // failure.
    ports->failing.add ("Broken Synth");
    pick (output, "Broken Synth");
    EXPECT_TRUE (main->events.contains ("box Error 0: Could not open midi device: Broken Synth")) << main->events.joinIntoString ("\n");

    pick (output, "None");
    // "None" stores an empty string, and the "unset" default tells that apart from a missing key.
    EXPECT_EQ (controller->getSettingsFile().getValue ("midioutput", "unset"), "");
}

TEST_F (MidiInterfaceTest, LearnButtonOutsideTheAdvancedScreenDoesNothing)
{
    auto& p = makePanel ({});
    p.buttonClicked (&p.getLearnButton());
    // Away from the advanced screen, the click must record no event at all on the main component.
    EXPECT_TRUE (main->events.isEmpty());
}

TEST_F (MidiInterfaceTest, PanelsOfTheSettingsColumnHaveTheirRowsAndHelpPages)
{
    auto& midi = makePanel ({});
    AudioDeviceSettingsComponent audio (*main, *controller);
    audio.setBounds (0, 0, 300, 200);
    EXPECT_EQ (audio.getName(), "Audio Interface");
    EXPECT_EQ (midi.getName(), "MIDI Interface");
    EXPECT_EQ (audio.getNumRows(), 5);
    EXPECT_EQ (midi.getNumRows(), 4);
    // With row 26, gap is 26 / 6 = 4, so the selector height is 4 + 5 × 30 + 13 = 167.
    const int row = resources->rowHeight, gap = row / 6;
    EXPECT_EQ (audio.getSelector().getBounds(), juce::Rectangle<int> (0, 0, 300, gap + 5 * (row + gap) + row / 2));

    TWComponent owner (resources.get());
    owner.setBounds (0, 0, 600, 600);
    owner.addAndMakeVisible (audio);
    owner.addAndMakeVisible (midi);
    HelpPageList pages;
    audio.addHelpMarkers (owner, pages);
    EXPECT_EQ (pages, HelpPageList ({ 20 }));
    // Both panels add to the same list, audio first, so the midi pages follow page 20 in call
    // order.
    midi.addHelpMarkers (owner, pages);
    EXPECT_EQ (pages, HelpPageList ({ 20, 52, 25 }));
}
} // namespace corvane
