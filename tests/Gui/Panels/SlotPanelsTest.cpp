/*
 * Tests four rack panels built side by side over one main component and controller from
 * RackPanelTest: the MIDI machine panel, the instrument output, the amp output and the master
 * output. buildPanels recreates all four after a new main for the chosen edition. catalogueOf
 * reads what the controller offers for each slot, so expected list contents are derived rather
 * than written out. The tests check which panel owns which slot list, the leading and filtered
 * items of each list, and how patch loads show in the machine lists. They also cover the knobs
 * against their controls, contrast dimming, the mix knob's layout, and a slot refresh through the
 * Advanced screen.
 */
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Processors/ProcessorDescriptions.h"
#include "Gui/Panels/AmpOutputComponent.h"
#include "Gui/Panels/InstrumentOutputComponent.h"
#include "Gui/Panels/MasterOutputComponent.h"
#include "Gui/Panels/MIDIMachineComponent.h"
#include "Gui/Panels/RackPanelTest.h"
#include "Gui/TWPluginList.h"

namespace corvane
{
namespace
{
/** The MIDI machine, instrument, amp and mixer panels: the lists of module
    slots 0..13, three gain knobs and the output meters. */
class SlotPanelsTest : public test::RackPanelTest
{
protected:
    // The panels are dropped before RackPanelTest's TearDown resets the main component they were
    // built over.
    void TearDown() override
    {
        instrument.reset();
        amp.reset();
        mixer.reset();
        machines.reset();
        RackPanelTest::TearDown();
    }

    void buildPanels (int kind = ProductKinds::bass)
    {
        // The old panels go first because buildMain resets the main component and controller they
        // reference.
        instrument.reset();
        amp.reset();
        mixer.reset();
        machines.reset();
        buildMain (kind);
        // All four panels take the same main and controller, so a test can change the controller
        // and see every panel.
        machines = std::make_unique<MIDIMachineComponent> (*main, *controller);
        instrument = std::make_unique<InstrumentOutputComponent> (*main, *controller);
        amp = std::make_unique<AmpOutputComponent> (*main, *controller);
        mixer = std::make_unique<MasterOutputComponent> (*main, *controller);
    }

    // Collects every item name in order, including leading entries such as None and help items,
    // which the catalogue lacks.
    static juce::StringArray itemsOf (const TWList& list)
    {
        juce::StringArray names;
        for (int i = 0; i < list.getNumItems(); ++i)
            names.add (list.getItemName (i));
        return names;
    }

    /** The display names of the catalogue a slot offers, in catalogue order. */
    juce::StringArray catalogueOf (int slot) const
    {
        juce::StringArray names;
        for (const auto& description : controller->getPluginListForSlot (slot))
            names.add (formatPluginDisplayName (description));
        return names;
    }

    std::unique_ptr<MIDIMachineComponent> machines;
    std::unique_ptr<InstrumentOutputComponent> instrument;
    std::unique_ptr<AmpOutputComponent> amp;
    std::unique_ptr<MasterOutputComponent> mixer;
};

/** A meter whose level the test sets. */
template <typename Meter>
class HeldMeter : public Meter
{
public:
    using Meter::Meter;
    // Bar 0 reports the held level and every other bar zero, so a test sets the drawn level
    // directly.
    float getLevel (int bar) override { return bar == 0 ? held : 0.0f; }
    float held = 0.0f;
};
} // namespace

// Each panel returns a TWPluginList only for its own slots: machines 0 to 3, instrument 4 to 6,
// amp 7 to 10 and mixer 11 to 13. Slot 14, past the last, gives a list in none of them.
TEST_F (SlotPanelsTest, EachSlotIsChosenInItsPanelsList)
{
    buildPanels();
    struct Owner
    {
        RackPanel* panel;
        int first, last;
    };
    for (const auto& [panel, first, last] : { Owner { machines.get(), 0, 3 }, Owner { instrument.get(), 4, 6 },
                                              Owner { amp.get(), 7, 10 }, Owner { mixer.get(), 11, 13 } })
    {
        for (int slot = 0; slot <= 14; ++slot)
        {
            // The cast also rejects a list that exists but is not a TWPluginList, so a wrong type
            // fails the ownership check.
            auto* list = dynamic_cast<TWPluginList*> (panel->getSlotList (slot));
            const bool owned = slot >= first && slot <= last;
            EXPECT_EQ (list != nullptr, owned) << panel->getName() << " " << slot;
            if (owned && list != nullptr)
            {
                EXPECT_EQ (list->getSlotIndex(), slot);
            }
        }
    }
}

// Each list opens with its empty entry, which is selected while the slot is empty. An optional
// help item follows, then the slot's catalogue.
TEST_F (SlotPanelsTest, ListsOfferNoneTheirHelpItemAndTheirCatalogue)
{
    buildPanels();
    const struct
    {
        TWList* list;
        int slot;
        const char* first;
        const char* help;
    } cases[] = {
        { &instrument->getToolList(), toolSlot, "None", nullptr },
        { &instrument->getInstrumentList(), instrumentSlot, "No Instrument", "Where to get more Instruments ?" },
        { &instrument->getEffectList(), instrumentEffectSlot, "None", "Where to get more Effects ?" },
        { &amp->getList (0), stompEffectSlot, "None", "Where to get more Effects ?" },
        { &amp->getList (1), ampSlot, "None", "Where to get more Amps ?" },
        { &amp->getList (2), ampEffectSlot, "None", "Where to get more Effects ?" },
        { &amp->getList (3), ampCabinetSlot, "None", "Where to get more Amp Cabinets ?" },
        { &mixer->getList (0), masterEffectSlot, "None", "Where to get more Effects ?" },
        { &mixer->getList (1), reverbCabinetSlot, "None", "Where to get more Cabinets ?" },
        { &mixer->getList (2), reverbSlot, "None", "Where to get more Reverbs ?" },
    };
    for (const auto& c : cases)
    {
        auto items = itemsOf (*c.list);
        ASSERT_FALSE (items.isEmpty()) << c.slot;
        EXPECT_EQ (items[0], c.first) << c.slot;
        EXPECT_EQ (c.list->getSelectedIndex(), 0) << "an empty slot shows " << c.first;
        items.remove (0);
        if (c.help != nullptr)
        {
            EXPECT_EQ (items[0], c.help) << c.slot;
            items.remove (0);
        }
        // Direct is expected only in the amp slot's list, and the two named entries only in the
        // stomp slot's, so they are removed from the expected catalogue elsewhere. The contains
        // checks confirm both halves of that rule.
        auto expected = catalogueOf (c.slot);
        if (c.slot != ampSlot)
            expected.removeString ("Direct");
        if (c.slot != stompEffectSlot)
            for (const auto* stompOnly : { "Zuvu Vaderiduz", "Rara Vevevuve RI" })
                expected.removeString (stompOnly);
        EXPECT_EQ (items, expected) << c.slot;
        EXPECT_EQ (items.contains ("Direct"), c.slot == ampSlot) << c.slot;
        EXPECT_EQ (items.contains ("Zuvu Vaderiduz"), c.slot == stompEffectSlot) << c.slot;
        EXPECT_EQ (items.contains ("Rara Vevevuve RI"), c.slot == stompEffectSlot) << c.slot;
    }
}

TEST_F (SlotPanelsTest, MachineListsShowTheirSlotAfterAPatchLoad)
{
    buildPanels();
    // The first catalogue entry of the third machine slot is written into a patch that sets only
    // that machine.
    const auto machine = catalogueOf (midiMachine3Slot)[0];
    ASSERT_TRUE (machine.isNotEmpty());
    writePatch ("Third Only", "<midimachine3 value=\"" + machine + "\"/>");
    ASSERT_TRUE (controller->loadPatch ("Third Only", nullptr));
    // refresh makes the machine lists read the loaded patch.
    machines->refresh();

    for (int m = 0; m < MIDIMachineComponent::numMachines; ++m)
    {
        auto items = itemsOf (machines->getList (m));
        // Only list 2, the third machine, shows the machine; the others show None.
        EXPECT_EQ (machines->getList (m).getText(), m == 2 ? machine : juce::String ("None")) << m;
        EXPECT_EQ (items[0], "None");
        EXPECT_EQ (items[1], "Create custom MIDI effects...");
        // Past None and the custom-effects item, each list holds exactly its own slot's catalogue.
        items.removeRange (0, 2);
        EXPECT_EQ (items, catalogueOf (midiMachine1Slot + m)) << m;
        EXPECT_FALSE (items.contains ("Bassline only")) << "the catalogue never offers it";
    }
}

TEST_F (SlotPanelsTest, BasslineOnlyFromAPatchShowsAsTextInTheFirstList)
{
    buildPanels();
    // A processor named in a patch but absent from the catalogue is still built. Its list shows
    // the name as text with no selected item, so the index is -1.
    writePatch ("Bassline", "<midimachine1 value=\"Bassline only\"/>");
    ASSERT_TRUE (controller->loadPatch ("Bassline", nullptr));
    ASSERT_NE (controller->getSlotProcessor (midiMachine1Slot), nullptr) << "the factory builds it when a patch names it";
    machines->refresh();
    EXPECT_EQ (machines->getList (0).getText(), "Bassline only");
    EXPECT_EQ (machines->getList (0).getSelectedIndex(), -1);
}

TEST_F (SlotPanelsTest, TheAmpPanelIsTitledWithTheInstrument)
{
    // Every kind but bass, violin included, titles the amp panel Guitar.
    for (auto [kind, title] : { std::pair { ProductKinds::bass, "Bass" }, std::pair { ProductKinds::guitar, "Guitar" },
                                std::pair { ProductKinds::violin, "Guitar" } })
    {
        buildPanels (kind);
        EXPECT_EQ (amp->getName(), title) << kind;
    }
    buildPanels (ProductKinds::bass);
    EXPECT_EQ (amp->getMeter().getTooltip(), "Output volume of the bass.");
    EXPECT_EQ (instrument->getMeter().getTooltip(), "Output volume of the virtual instrument.");
    EXPECT_EQ (mixer->getMeter().getTooltip(), "Output volume of the mixer.");
}

// For the instrument and amp gains, 100 on the knob stores 1.0. A stored 2.0 shows as 100 after
// refresh without being overwritten, and a MIDI middle of 0.5 shows as 100.
TEST_F (SlotPanelsTest, GainKnobsShowTheirControlsAndStoreTheirValues)
{
    buildPanels();
    struct GainCase
    {
        juce::Slider* knob;
        int control;
        std::function<void (float)> set;
    };
    for (const auto& [knob, control, set] :
         { GainCase { &instrument->getGainKnob(), ControlIds::InstrumentGain, [this] (float v) { controller->setInstrumentGain (v); } },
           GainCase { &amp->getGainKnob(), ControlIds::AmpGain, [this] (float v) { controller->setAmpGain (v); } } })
    {
        knob->setValue (100.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (controller->getControlFloat (control), 1.0f) << control;

        // The knob can show no more than 100, and refresh must not write that clamped value back,
        // so the control keeps 2.0.
        set (2.0f);
        instrument->refresh();
        amp->refresh();
        EXPECT_DOUBLE_EQ (knob->getValue(), 100.0) << control;
        EXPECT_FLOAT_EQ (controller->getControlFloat (control), 2.0f) << "kept until the knob moves";

        set (0.2f);
        // With the gain first set to 0.2, the knob at 100 comes from the normalised 0.5, which is
        // gain 1.
        controller->setControlNormalised (control, 0.5f, -1);
        EXPECT_DOUBLE_EQ (knob->getValue(), 100.0) << "a MIDI controller's middle is gain 1";
    }

    // The master gain knob is gain times 50: 2.0 shows 100, 1.0 shows 50, and 75 on the knob
    // stores 1.5. A normalised 1.0 gives gain 2.0 and knob 100.
    controller->setMasterGain (2.0f);
    mixer->refresh();
    EXPECT_DOUBLE_EQ (mixer->getGainKnob().getValue(), 100.0);
    controller->setMasterGain (1.0f);
    mixer->refresh();
    EXPECT_DOUBLE_EQ (mixer->getGainKnob().getValue(), 50.0);
    mixer->getGainKnob().setValue (75.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (controller->getMasterGain(), 1.5f);
    controller->setControlNormalised (ControlIds::MasterGain, 1.0f, -1);
    EXPECT_FLOAT_EQ (controller->getMasterGain(), 2.0f);
    EXPECT_DOUBLE_EQ (mixer->getGainKnob().getValue(), 100.0);

    // The sync knob stores whole steps, so 7.6 becomes 8; a normalised 0.5 shows 10.
    mixer->getSyncKnob().setValue (7.6, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (controller->getMasterSync(), 8.0f) << "whole steps";
    controller->setControlNormalised (ControlIds::MasterSync, 0.5f, -1);
    EXPECT_DOUBLE_EQ (mixer->getSyncKnob().getValue(), 10.0);

    // The mix knob is the mix times 100 both ways: 30 stores 0.3, and a normalised 0.8 shows 80.
    mixer->getMixKnob().setValue (30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (controller->getMasterMix(), 0.3f);
    controller->setControlNormalised (ControlIds::MasterMix, 0.8f, -1);
    EXPECT_DOUBLE_EQ (mixer->getMixKnob().getValue(), 80.0);
}

// With dimAmount 0.8, knob fills darken by only 0.5 while meters below overload darken by the full
// 0.8. The mix knob takes the instrument slot's colour.
TEST_F (SlotPanelsTest, ContrastDimsKnobsByHalfAtMostAndMetersFully)
{
    buildPanels();
    resources->dimAmount = 0.8f; // the setting "contrast" at 0.2
    instrument->refresh();
    amp->refresh();
    mixer->refresh();
    const auto fill = [] (juce::Slider& knob) { return knob.findColour (juce::Slider::rotarySliderFillColourId); };
    EXPECT_EQ (fill (instrument->getGainKnob()), getSlotColour (*resources, instrumentSlot).darker (0.5f));
    EXPECT_EQ (fill (amp->getGainKnob()), getSlotColour (*resources, ampSlot).darker (0.5f));
    EXPECT_EQ (fill (mixer->getGainKnob()), getSlotColour (*resources, masterEffectSlot).darker (0.5f));
    EXPECT_EQ (fill (mixer->getMixKnob()), getSlotColour (*resources, instrumentSlot).darker (0.5f));

    // HeldMeter versions of the three meter types let the test fix the level. At 0.9 the pixel at
    // (6, 30) is the slot colour darkened by 0.8, and at 1.0 it is the overload colour.
    HeldMeter<InstrumentMeterComponent> instrumentMeter (*controller);
    HeldMeter<AmpMeterComponent> ampMeter (*controller);
    HeldMeter<MixerMeterComponent> mixerMeter (*controller);
    struct MeterCase
    {
        TWMeterComponent* meter;
        float* held;
        int slot;
    };
    for (const auto& [meter, held, slot] : { MeterCase { &instrumentMeter, &instrumentMeter.held, instrumentSlot },
                                             MeterCase { &ampMeter, &ampMeter.held, ampSlot },
                                             MeterCase { &mixerMeter, &mixerMeter.held, masterEffectSlot } })
    {
        meter->setSize (13, 36);
        *held = 0.9f;
        meter->update();
        EXPECT_EQ (paint (*meter).getPixelAt (6, 30), getSlotColour (*resources, slot).darker (0.8f)) << slot;
        *held = 1.0f;
        meter->update();
        EXPECT_EQ (paint (*meter).getPixelAt (6, 30), resources->overloadColour) << slot;
    }
}

// With help mode on, the mix knob starts at half the width. With it off, the mix knob moves right
// by a row, the sync knob sits a further 2 rows plus 0.4 row truncated, and the gain knob stays
// put. For width 600 and row 26 that puts mix at 326 and sync at 326 + 52 + 10 = 388.
TEST_F (SlotPanelsTest, TheMixKnobMakesRoomForTheSettingsColumn)
{
    buildPanels();
    const int width = 600, half = width / 2, row = resources->rowHeight;
    main->setHelpMode (true);
    mixer->setBounds (0, 0, width, 120);
    mixer->resized();
    EXPECT_EQ (mixer->getMixKnob().getX(), half);
    const auto gainWithColumn = mixer->getGainKnob().getBounds();

    main->setHelpMode (false);
    mixer->resized();
    EXPECT_EQ (mixer->getMixKnob().getX(), half + row);
    EXPECT_EQ (mixer->getSyncKnob().getX(), half + row + 2 * row + (int) (0.4 * row));
    EXPECT_EQ (mixer->getGainKnob().getBounds(), gainWithColumn) << "the master gain stays at the right edge";
}

TEST_F (SlotPanelsTest, AModuleReplacedInTheCabinetSlotShowsAfterItsRefresh)
{
    buildMain();
    auto& screen = showScreen();
    // The amp panel is reached as the parent of the Advanced screen's learn target for AmpGain.
    auto* ampPanel = dynamic_cast<AmpOutputComponent*> (screen.getLearnTarget (ControlIds::AmpGain)->getParentComponent());
    ASSERT_NE (ampPanel, nullptr);
    const auto cabinet = catalogueOf (ampCabinetSlot)[0];
    ASSERT_TRUE (cabinet.isNotEmpty());

    // loadModule returns an empty string on success. The panel still shows None until refreshSlot
    // runs for the cabinet slot, and then it shows the module's display name.
    ASSERT_EQ (controller->loadModule (ampCabinetSlot, cabinet, {}), "");
    EXPECT_EQ (ampPanel->getList (3).getText(), "None") << "nothing told the panel yet";
    screen.refreshSlot (ampCabinetSlot);
    EXPECT_EQ (ampPanel->getList (3).getText(), TWList::displayName (cabinet));
}
} // namespace corvane
