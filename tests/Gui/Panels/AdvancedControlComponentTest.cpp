/*
 * Drives the real advanced screen through the program's main component and section factory, and
 * also checks two static helpers: the update rotation and the map from slot to panel. Each fixture
 * test builds a controller and makes a MainComponent at 1280 x 650 with its own timer stopped. The
 * test then calls timerCallback by hand: the first call installs the screen, and each later call
 * moves the screen's update counter on by one. The screen is fetched by a dynamic cast of the
 * current section, so every test asserts it is non-null before using it. Layout numbers follow the
 * grid's four-column and five-column cases, and the main component's help mode switches the
 * settings column on and off.
 */
#include "Engine/Music/Tuning.h"
#include "Engine/Processors/EditorKind.h"
#include "Engine/Processors/Effect.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/StubModule.h"
#include "Gui/Editors/PluginDetailsComponent.h"
#include "Gui/CustomHelpComponent.h"
#include "Gui/HelpComponent.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/AdvancedControlComponent.h"
#include "Gui/Panels/AudioDeviceSettingsComponent.h"
#include "Gui/Panels/CompactDeviceSelectorComponent.h"
#include "Gui/Panels/FooterComponent.h"
#include "Gui/Panels/HelpRackComponent.h"
#include "Gui/Panels/LogoAreaComponent.h"
#include "Gui/Panels/MIDIRoutingComponent.h"
#include "Gui/Panels/MessageOverlay.h"
#include "Gui/Panels/RecognitionComponent2.h"
#include "Gui/Panels/TopRightComponent.h"
#include "Gui/Panels/PanelTest.h"
#include "Gui/SectionFactory.h"

namespace corvane
{
namespace
{
using Group = AdvancedControlComponent::UpdateGroup;

/** The program's main component and section factory over a real controller,
    at 1280 x 650: row height 26. */
class AdvancedControlComponentTest : public test::PanelTest
{
protected:
    // MainComponent was built over *controller, so it is destroyed here, before the base teardown
    // runs.
    void TearDown() override
    {
        main.reset();
        PanelTest::TearDown();
    }

    // Assigning a new unique_ptr destroys any earlier main component. With the timer stopped,
    // ticks come only from explicit timerCallback calls, which keeps the counter checks exact.
    MainComponent& buildMain (int kind = ProductKinds::bass)
    {
        buildController (kind);
        // Accepting the agreement first lets the first tick install the working screen rather than
        // the agreement screen.
        controller->acceptEula(); // past the agreement screen
        main = std::make_unique<MainComponent> (*controller, ModeList(), &checkerThread, factory);
        main->stopTimer();
        main->setSize (1280, 650);
        return *main;
    }

    // Gives null when the section is missing or of another type, because dynamic_cast of a null or
    // mismatched pointer yields null.
    AdvancedControlComponent* screen() const { return dynamic_cast<AdvancedControlComponent*> (main->getSection()); }

    // These are declared before main, so the thread and factory it points to are destroyed after
    // the main component.
    UpdateCheckerThread checkerThread { "Corvane" };
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

TEST (AdvancedControlRotation, EveryOtherTickIsTheVelocityGraphsAndNoTickServesTwoGroups)
{
    // The rotation has a period of 8. Odd counters walk through the four panel groups in order,
    // and even counters always serve the velocity graphs. Counter 9 starts the cycle again at
    // trackingAndAudio.
    const Group expected[] = {
        Group::trackingAndAudio, Group::velocity, Group::instrumentAndAmp, Group::velocity, Group::mixer,
        Group::velocity,         Group::topRight, Group::velocity,         Group::trackingAndAudio, Group::velocity,
        Group::instrumentAndAmp, Group::velocity, Group::mixer,            Group::velocity,         Group::topRight,
        Group::velocity,         Group::trackingAndAudio,
    };
    for (unsigned int counter = 1; counter <= 17; ++counter)
        EXPECT_EQ (AdvancedControlComponent::getUpdateGroup (counter), expected[counter - 1]) << counter;

    // The counter wraps from 2^32 - 1 (phase 7) to 0 (phase 0) without a break in the rotation.
    EXPECT_EQ (AdvancedControlComponent::getUpdateGroup (0xffffffffu), Group::topRight);
    // 0xffffffff mod 8 is 7, which maps to topRight. The unsigned sum wraps to 0, whose phase 0
    // maps to velocity, just as counter 8 does.
    EXPECT_EQ (AdvancedControlComponent::getUpdateGroup (0xffffffffu + 1u), Group::velocity);
}

TEST (AdvancedControlSlots, EachModuleSlotIsChosenInItsPanel)
{
    using P = AdvancedPart;
    // Each case pairs a slot index with the panel whose module list holds it. Slots 0-3, 4-6, 7-10
    // and 11-13 belong to four panels, and any index outside 0-13 has no owner.
    const struct
    {
        int slot;
        std::optional<P> owner;
    } cases[] = {
        { -1, std::nullopt },  { 0, P::midiMachines }, { 3, P::midiMachines }, { 4, P::instrument },
        { 6, P::instrument },  { 7, P::amp },          { 10, P::amp },         { 11, P::mixer },
        { 13, P::mixer },      { 14, std::nullopt },   { 20, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AdvancedControlComponent::getSlotListOwner (c.slot), c.owner) << c.slot;
}

TEST_F (AdvancedControlComponentTest, FirstTickInstallsTheScreenOnTheGrid)
{
    buildMain();
    // The first tick makes the section through the factory and lays it out at the window size.
    main->timerCallback();
    auto* advanced = screen();
    ASSERT_NE (advanced, nullptr) << "the program's factory makes the real screen";
    EXPECT_EQ (advanced->getName(), "Advanced");
    EXPECT_EQ (main->getAdvancedSection(), static_cast<AdvancedSection*> (advanced));
    // In the four-column grid the columns are 315 wide with gaps of 4, starting at x 4, 323, 642
    // and 961. The logo spans two of them: 2 x 315 + 4 = 634.
    EXPECT_EQ (advanced->getLogoArea().getBounds(), juce::Rectangle<int> (323, 0, 634, 52));
    EXPECT_EQ (advanced->getFooter().getBounds(), juce::Rectangle<int> (0, 0, 1280, 33));
    EXPECT_EQ (advanced->getHelpRack().getBounds(), juce::Rectangle<int> (323, 52, 634, 36));
    EXPECT_EQ (advanced->getTopRight().getBounds(), juce::Rectangle<int> (957, 0, 323, 62));
    EXPECT_FALSE (advanced->getMessageOverlay().isVisible());
    // Only the last child has an index of count minus one, and JUCE paints the last child on top.
    EXPECT_EQ (advanced->getIndexOfChildComponent (&advanced->getMessageOverlay()), advanced->getNumChildComponents() - 1)
        << "the message overlay lies above everything";

    // Five columns are (1280 - 6 x 4) / 5 = 251 wide. The logo now starts at 514 and spans 2 x 251
    // + 4 = 506.
    main->setHelpMode (true); // the settings column: five columns
    EXPECT_EQ (advanced->getLogoArea().getBounds(), juce::Rectangle<int> (514, 0, 506, 52));
    EXPECT_EQ (advanced->getTopRight().getBounds(), juce::Rectangle<int> (1020, 0, 260, 62));
    main->setHelpMode (false);
    EXPECT_EQ (advanced->getLogoArea().getBounds(), juce::Rectangle<int> (323, 0, 634, 52));

    // With zero width the grid yields nothing, so the bounds from the last layout stay in place.
    advanced->setSize (0, 600);
    EXPECT_EQ (advanced->getLogoArea().getBounds(), juce::Rectangle<int> (323, 0, 634, 52))
        << "no size, no layout";

    const auto before = advanced->getUpdateCounter();
    main->timerCallback();
    main->timerCallback();
    // Each main tick adds exactly one to the screen's counter.
    EXPECT_EQ (advanced->getUpdateCounter(), before + 2) << "the main component's tick drives the rotation";

    // Slots 14 and -1 have no owning panel, so they open no picker, and refreshSlot only
    // refreshes. Slot 5 belongs to the instrument panel, so it opens the overlay.
    advanced->showModuleChooser (14);
    advanced->showModuleChooser (-1);
    advanced->refreshSlot (10);
    EXPECT_FALSE (main->isOverlayOpen()) << "no list for slot 14 or -1";
    advanced->showModuleChooser (5);
    EXPECT_TRUE (main->isOverlayOpen()) << "the instrument list opens its picker";
}

TEST_F (AdvancedControlComponentTest, SettingsColumnPanelsAreRefreshedWhileHidden)
{
    using P = AdvancedPart;
    buildMain (ProductKinds::guitar);
    main->timerCallback();
    auto* advanced = screen();
    ASSERT_NE (advanced, nullptr);
    // The three settings-column panels are looked up by part and cast to their concrete types. A
    // null means the part holds another type or nothing.
    auto* audio = dynamic_cast<AudioDeviceSettingsComponent*> (advanced->getRackPanel (P::audioInterface));
    auto* midi = dynamic_cast<MIDIRoutingComponent*> (advanced->getRackPanel (P::midiInterface));
    auto* tracking = dynamic_cast<RecognitionComponent2*> (advanced->getRackPanel (P::tracking));
    ASSERT_TRUE (audio != nullptr && midi != nullptr && tracking != nullptr);
    // Children were added in the order audio, MIDI, tracking.
    EXPECT_LT (advanced->getIndexOfChildComponent (audio), advanced->getIndexOfChildComponent (midi));
    EXPECT_LT (advanced->getIndexOfChildComponent (midi), advanced->getIndexOfChildComponent (tracking));

    // In four-column mode the audio and MIDI panels are hidden, while tracking, at the top of the
    // first visible column, stays shown.
    EXPECT_FALSE (audio->isVisible());
    EXPECT_FALSE (midi->isVisible());
    EXPECT_TRUE (tracking->isVisible());
    // Four columns of (1280 - 5 * 4) / 4: below the patch panel (2 rows and extra 4: 4 + 2 * 30 + 17) and a gap.
    EXPECT_EQ (tracking->getBounds(), juce::Rectangle<int> (4, 36 + 81 + 4, 315, 4 + 3 * 30 + 17));

    // A linear gain of 2.0 reads 6 on the audio panel's knob, and channel 16 becomes the channel
    // list's text. The refresh reaches both panels even though they are hidden.
    controller->setInputGain (2.0f);
    controller->setMidiInputChannel (16);
    advanced->refresh (false);
    EXPECT_EQ (audio->getSelector().getGainKnob().getValue(), 6.0) << "hidden, yet refreshed";
    EXPECT_EQ (midi->getChannelList().getText(), "Channel 16");

    main->setHelpMode (true);
    EXPECT_TRUE (audio->isVisible());
    EXPECT_TRUE (midi->isVisible());
    // The audio panel has 5 rows, giving 4 + 5 x 30 + 13 = 167 at y 36. The MIDI panel sits one
    // gap below it, at 36 + 167 + 4 = 207.
    EXPECT_EQ (audio->getBounds(), juce::Rectangle<int> (4, 36, 251, 4 + 5 * 30 + 13));
    EXPECT_EQ (midi->getBounds(), juce::Rectangle<int> (4, audio->getBottom() + 4, 251, 4 + 4 * 30 + 4));
    // The tracking panel moves from x 4 to 4 + 251 + 4 = 259.
    EXPECT_EQ (tracking->getX(), 4 + 251 + 4) << "the other columns move right by one column";
}

TEST_F (AdvancedControlComponentTest, PatchChangesRelayoutUntilTheScreenGoes)
{
    buildMain();
    main->timerCallback();
    auto* advanced = screen();
    ASSERT_NE (advanced, nullptr);
    // Moving the logo away makes any later relayout visible.
    advanced->getLogoArea().setBounds (1, 2, 3, 4);
    // Loading a patch notifies the screen, which refreshes as a whole and puts the logo back at
    // (323, 0).
    ASSERT_TRUE (controller->loadPatch ("Default", nullptr));
    EXPECT_EQ (advanced->getLogoArea().getBounds(), juce::Rectangle<int> (323, 0, 634, 52))
        << "a patch change refreshes the whole screen";

    // Deleting the content removes the screen, which logs that it is closing. The second loadPatch
    // then runs with no screen left to notify and must still succeed.
    main->deleteMainContent();
    EXPECT_TRUE (logLines().contains ("Close Advanced Control"));
    EXPECT_TRUE (controller->loadPatch ("Default", nullptr)) << "no observer left behind";
}

TEST_F (AdvancedControlComponentTest, ModuleStripFillsTheBottomAndFollowsTheScreensRefreshes)
{
    buildMain();
    main->timerCallback();
    auto* advanced = screen();
    ASSERT_NE (advanced, nullptr);
    auto& strip = advanced->getModuleDetails();
    EXPECT_EQ (advanced->getIndexOfChildComponent (&strip), advanced->getIndexOfChildComponent (&advanced->getLogoArea()) + 1)
        << "built right after the logo area";
    // The strip starts below the mixer panel, the lowest of the rack.
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 351, 1280, 295));
    // Index 14 lies past the last module slot, 13, and holds the description column even when no
    // module is placed.
    EXPECT_NE (strip.getModule (14), nullptr) << "the description column";

    // Five strip ticks bring the highlight to 0, so a later 1.0 shows a fresh flash rather than a
    // leftover one.
    const auto fade = [&strip]
    {
        for (int tick = 0; tick < 5; ++tick)
            strip.timerCallback();
        ASSERT_EQ (strip.getHighlight(), 0.0f);
    };
    // Installs a silent effect, named by the given name and with no editor, in the controller's
    // slot.
    const auto put = [this] (int slot, const char* name)
    {
        controller->getSlot (slot).setProcessor (new test::SilentModule<Effect> (name, name, noEditor), 12);
    };

    // Slot 9 belongs to the amp panel's list.
    put (9, "Phaser");
    fade();
    // The strip's bounds are scrambled so that the refresh must lay it out again.
    strip.setBounds (1, 2, 3, 4);
    advanced->refresh (false);
    // A non-full refresh lays out and flashes the strip but does not build the new module's
    // column.
    EXPECT_EQ (strip.getModule (9), nullptr) << "a layout refresh builds no column";
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 351, 1280, 295));
    EXPECT_EQ (strip.getHighlight(), 1.0f) << "the outline flashes";

    // A module replaced in place (slot 11 belongs to no panel's refresh) only lays the strip out again.
    fade();
    advanced->getLogoArea().setBounds (1, 2, 3, 4);
    advanced->refreshSlot (11);
    EXPECT_EQ (advanced->getLogoArea().getBounds(), juce::Rectangle<int> (323, 0, 634, 52)) << "the screen first";
    EXPECT_EQ (strip.getModule (9), nullptr);
    EXPECT_EQ (strip.getHighlight(), 1.0f);

    // A full refresh rebuilds the columns from the current slots, so slot 9 now shows the effect
    // that was put there.
    advanced->refresh (true);
    ASSERT_NE (strip.getModule (9), nullptr) << "a full refresh rebuilds the columns";
    EXPECT_EQ (strip.getModule (9)->getName(), "Phaser");

    main->setHelpMode (true); // the settings column changes the grid, not the strip's band
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 351, 1280, 295));
}

TEST_F (AdvancedControlComponentTest, UpdateNewsAndProgramChangesReachTheFrame)
{
    buildMain();
    main->timerCallback();
    auto* advanced = screen();
    ASSERT_NE (advanced, nullptr);
    // Before any update news arrives, the footer hides its update button.
    EXPECT_FALSE (advanced->getFooter().getUpdateButton().isVisible());

    UpdateMessage::List messages;
    messages.add (new UpdateCheckerNewVersionMessage ("dl.vennor.example", "1.3.0", { "Faster tracking" }));
    // The main component passes the messages on to the footer of the current screen.
    main->handleUpdateMessages (messages);
    EXPECT_TRUE (advanced->getFooter().getUpdateButton().isVisible()) << "the main component refreshes the footer";

    // A received program change shows its name in the overlay, which covers the whole screen.
    advanced->programChangeReceived ("Fat Bass");
    EXPECT_TRUE (advanced->getMessageOverlay().isVisible());
    EXPECT_EQ (advanced->getMessageOverlay().getMessage(), "Fat Bass");
    EXPECT_EQ (advanced->getMessageOverlay().getBounds(), advanced->getLocalBounds());
}

TEST_F (AdvancedControlComponentTest, HelpPagesOfTheEdition)
{
    // Each edition has its own ordered list of help pages and its own title for the about page.
    // The lists differ in their first page, in one page that only the second edition has, and in
    // the second-to-last page.
    const struct
    {
        int kind;
        HelpPageList pages;
        const char* title;
    } editions[] = {
        { ProductKinds::bass, { 1, 20, 14, 37, 30, 48, 45, 46, 47, 65, 58, 70, 52, 25, 7, 9 }, "Corvane, Advanced Mode, Interactive Help Pages" },
        { ProductKinds::guitar, { 0, 20, 14, 37, 30, 48, 42, 45, 46, 47, 65, 58, 70, 52, 25, 6, 9 },
          "Tarnwick, Advanced Mode, Interactive Help Pages" },
    };
    for (const auto& edition : editions)
    {
        // Each pass builds everything anew, because main and controller are reset at the end of
        // the previous pass.
        buildMain (edition.kind);
        main->timerCallback();
        auto* advanced = screen();
        ASSERT_NE (advanced, nullptr);
        EXPECT_EQ (advanced->collectHelpPages(), edition.pages) << edition.kind;

        // Counted from the end, -1 is the about page; it stands alone, two thirds of the window wide.
        const std::unique_ptr<HelpComponent> help (advanced->createHelpComponent (-1));
        ASSERT_NE (help, nullptr);
        // Index -1 resolves to the last page, at size - 1: 15 for the first edition and 16 for the
        // second.
        EXPECT_EQ (help->getCurrentPageIndex(), edition.pages.size() - 1) << edition.kind;
        EXPECT_EQ (help->getTitle(), edition.title);
        ASSERT_NE (help->getCustomText(), nullptr);
        // Integer arithmetic gives 2 x 1280 / 3 = 853.
        EXPECT_EQ (help->getCustomText()->getWidth(), 2 * 1280 / 3);

        // The main component forwards the page index to the screen, and page 0 is labelled as page
        // 1 of the list's size.
        const std::unique_ptr<HelpComponent> first (main->createHelpComponent (0));
        ASSERT_NE (first, nullptr) << "the main component asks the screen";
        EXPECT_EQ (first->getCurrentPageIndex(), 0);
        EXPECT_EQ (first->getPageLabel()->getText(), "Page 1 of " + juce::String (edition.pages.size()));
        // main is reset before controller because it refers to it.
        main.reset();
        controller.reset();
    }
}
} // namespace corvane
