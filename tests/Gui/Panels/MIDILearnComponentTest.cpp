/*
 * Tests the MIDI learn overlay that covers the advanced screen. openOverlay builds the main
 * component for an edition, shows the advanced screen and asks the main component to open the
 * overlay. button then finds the learn button for a control id on that overlay. The tests click
 * these buttons and send CC messages to check which buttons appear and where they sit. They also
 * check how arming, binding and clearing behave, that cleared bindings stay cleared across a patch
 * save and reload, and how everything draws. Other tests delete the screen, the overlay or the
 * panels in different orders, then set every control to show that no listener is left behind.
 */
#include "Gui/Panels/MIDILearnButton.h"
#include "Gui/Panels/MIDILearnComponent.h"
#include "Gui/Panels/AmpOutputComponent.h"
#include "Gui/Panels/InstrumentOutputComponent.h"
#include "Gui/Panels/MasterOutputComponent.h"
#include "Gui/Panels/MIDIMachineComponent.h"
#include "Gui/Panels/MIDIPitchComponent.h"
#include "Gui/Panels/MIDIVelocityComponent.h"
#include "Gui/Panels/RackPanelTest.h"

#include <functional>

namespace corvane
{
namespace
{
// button reads the overlay through screen, so every test calls openOverlay (or sets screen itself)
// before using button.
class MidiLearnTest : public test::RackPanelTest
{
protected:
    // It throws instead of using ASSERT because gtest's ASSERT macros can only be used in
    // functions that return void, and this one returns a reference.
    MIDILearnComponent& openOverlay (int kind = ProductKinds::bass)
    {
        buildMain (kind);
        screen = &showScreen();
        main->showMidiLearn();
        if (screen->getMidiLearn() == nullptr)
            throw std::runtime_error ("no overlay");
        return *screen->getMidiLearn();
    }

    MIDILearnButton& button (int controlId) const
    {
        auto* found = screen->getMidiLearn()->findLearnButton (controlId);
        if (found == nullptr)
            throw std::runtime_error ("no learn button for control " + std::to_string (controlId));
        return *found;
    }

    // Set by openOverlay to the advanced screen that holds the overlay and the learn targets.
    AdvancedControlComponent* screen = nullptr;
};
} // namespace

// For each edition there must be exactly one button for each learnable control that has a target
// on the screen. They follow the order of getLearnableControls, each covers its target in overlay
// coordinates and starts as "Assign".
TEST_F (MidiLearnTest, ButtonsCoverTheLearnableControlsInOrder)
{
    for (const int kind : { ProductKinds::bass, ProductKinds::guitar })
    {
        auto& overlay = openOverlay (kind);
        EXPECT_EQ (overlay.getBounds(), screen->getLocalBounds()) << "the overlay covers the screen";

        // The expected list is the learnable list filtered by the screen's targets, so a button
        // out of order or without a target fails the comparison at 494.
        std::vector<int> expected;
        for (const int id : MIDILearnComponent::getLearnableControls())
            if (screen->getLearnTarget (id) != nullptr)
                expected.push_back (id);
        std::vector<int> shown;
        for (int i = 0; i < overlay.getNumLearnButtons(); ++i)
        {
            auto& learn = overlay.getLearnButton (i);
            shown.push_back (learn.getControlId());
            auto* target = screen->getLearnTarget (learn.getControlId());
            ASSERT_NE (target, nullptr);
            EXPECT_EQ (learn.getBounds(), overlay.getLocalArea (target, target->getLocalBounds())) << learn.getControlId();
            EXPECT_EQ (learn.getLearnText(), "Assign");
        }
        EXPECT_EQ (shown, expected) << kind;
        // Ids 0 to 4, 7 to 11 and 13 must show in both editions, and 5 only outside the bass
        // edition. 6, 12 and 14 never show.
        for (const int id : { 0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 13 })
            EXPECT_NE (std::find (shown.begin(), shown.end(), id), shown.end()) << kind << " " << id;
        const bool bends = std::find (shown.begin(), shown.end(), 5) != shown.end();
        EXPECT_EQ (bends, kind != ProductKinds::bass) << "the bass edition shows no bends";
        for (const int id : { 6, 12, 14 })
            EXPECT_EQ (std::find (shown.begin(), shown.end(), id), shown.end()) << id;

        // A target that moves takes its button along.
        auto* gain = screen->getLearnTarget (ControlIds::MasterGain);
        // Moving the gain target by (3, 2) with no new layout must still carry its button to the
        // new place.
        gain->setTopLeftPosition (gain->getPosition() + juce::Point<int> (3, 2));
        EXPECT_EQ (button (ControlIds::MasterGain).getBounds(), overlay.getLocalArea (gain, gain->getLocalBounds()));
    }
}

// The screen is laid out again when the window changes size and when the
// settings column comes or goes. A panel that moves keeps its widgets' own
// bounds, and a window that grows puts controls beyond the overlay's first
// area: the overlay is laid out with the screen, so every button still covers
// its control and takes its clicks.
TEST_F (MidiLearnTest, TheOverlayFollowsEveryNewLayoutOfTheScreen)
{
    // Each change pairs a trace label with an action on the main component that forces a new
    // layout of the screen.
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    auto& overlay = openOverlay();
    // The SafePointer turns null if a new layout deletes the overlay, and the check at 533 then
    // stops the test before it reads a dead reference.
    juce::Component::SafePointer<juce::Component> watch (&overlay);
    const std::vector<Change> changes {
        { "the window grows", [this] { main->setSize (1950, 1300); } },
        { "the settings column opens", [this] { main->setHelpMode (true); } },
        { "the window shrinks", [this] { main->setSize (1000, 667); } },
        { "the settings column closes", [this] { main->setHelpMode (false); } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        change.apply();
        ASSERT_EQ (watch.getComponent(), &overlay);
        EXPECT_EQ (overlay.getBounds(), screen->getLocalBounds());
        const int row = overlay.getRowHeight();
        // The close button is a square two rows wide, half a row down, with its left edge 2.5 rows
        // from the right. With a 26-pixel row that gives (width − 65, 13, 52, 52), as at 643.
        EXPECT_EQ (overlay.getCloseButton().getBounds(),
                   juce::Rectangle<int> ((int) (overlay.getWidth() - 2.5f * (float) row), row / 2, 2 * row, 2 * row));
        ASSERT_GT (overlay.getNumLearnButtons(), 0);
        for (int i = 0; i < overlay.getNumLearnButtons(); ++i)
        {
            auto& learn = overlay.getLearnButton (i);
            auto* target = screen->getLearnTarget (learn.getControlId());
            ASSERT_NE (target, nullptr);
            EXPECT_EQ (learn.getScreenBounds(), target->getScreenBounds()) << learn.getControlId();
            EXPECT_TRUE (overlay.getLocalBounds().contains (learn.getBounds()))
                << learn.getControlId() << " at " << learn.getBounds().toString().toStdString();
            // The target's screen centre is turned into the screen's local coordinates. The hit
            // test there must find the learn button on top, not the control under it.
            const auto centre = screen->getLocalPoint (nullptr, target->getScreenBounds().getCentre());
            EXPECT_EQ (screen->getComponentAt (centre), &learn) << learn.getControlId() << " takes no click";
        }
    }
}

// A click arms the control and the next CC binds it, shows "CC #7", disarms it and turns the
// toggle off. When the same CC is bound to another control, it leaves the first one.
TEST_F (MidiLearnTest, ALearnedControllerShowsOnItsButtonAndMovesBetweenControls)
{
    openOverlay();
    auto& ampButton = button (ControlIds::AmpGain);
    auto& masterButton = button (ControlIds::MasterGain);
    EXPECT_EQ (ampButton.getLearnText(), "Assign");

    click (ampButton);
    EXPECT_EQ (ampButton.getLearnText(), "Waiting for CC..");
    EXPECT_EQ (controller->getArmedControl(), ControlIds::AmpGain);
    EXPECT_EQ (screen->getMidiLearn()->getArmedButton(), &ampButton);
    sendCC (7, 40);
    EXPECT_FALSE (ampButton.getToggleState());
    EXPECT_EQ (ampButton.getLearnText(), "CC #7");
    EXPECT_EQ (controller->getArmedControl(), MidiLearnMap::noArmedControl);

    click (masterButton);
    sendCC (7, 90);
    EXPECT_EQ (masterButton.getLearnText(), "CC #7");
    EXPECT_EQ (ampButton.getLearnText(), "Assign") << "the controller moved to the master gain";
}

// Arming a bound control keeps its binding, and only one button is armed at a time. Clicking the
// armed button or pressing Backspace clears its binding. Backspace is consumed only while
// something is armed.
TEST_F (MidiLearnTest, ArmingKeepsBindingsAndClearingForgetsThemForGood)
{
    auto& overlay = openOverlay();
    auto& ampButton = button (ControlIds::AmpGain);
    auto& masterButton = button (ControlIds::MasterGain);
    click (ampButton);
    sendCC (7, 40);
    click (masterButton);
    sendCC (8, 50);
    // This save holds both bindings; the save at 607 overwrites it with both cleared.
    ASSERT_TRUE (controller->savePatch ("Learned"));

    click (ampButton);
    EXPECT_EQ (controller->getLearnedController (ControlIds::AmpGain), 7) << "a bound button arms without clearing";
    click (masterButton);
    EXPECT_FALSE (ampButton.getToggleState()) << "one armed button at a time";
    EXPECT_EQ (controller->getLearnedController (ControlIds::AmpGain), 7) << "the first one keeps its binding";
    EXPECT_EQ (controller->getArmedControl(), ControlIds::MasterGain);
    EXPECT_EQ (overlay.getArmedButton(), &masterButton);

    click (masterButton); // an armed click clears
    EXPECT_EQ (controller->getLearnedController (ControlIds::MasterGain), -1);
    EXPECT_EQ (controller->getArmedControl(), MidiLearnMap::noArmedControl);
    EXPECT_EQ (masterButton.getLearnText(), "Assign");

    click (ampButton);
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress ('a'), &overlay)) << "other keys pass on";
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey), &overlay));
    EXPECT_FALSE (ampButton.getToggleState());
    EXPECT_EQ (controller->getLearnedController (ControlIds::AmpGain), -1);
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey), &overlay))
        << "nothing armed: Backspace passes on";

    ASSERT_TRUE (controller->savePatch ("Learned"));
    // Loading "Default" in between means the -1 values read back can only come from the reloaded
    // "Learned" patch.
    ASSERT_TRUE (controller->loadPatch ("Default", nullptr));
    ASSERT_TRUE (controller->loadPatch ("Learned", nullptr));
    EXPECT_EQ (controller->getLearnedController (ControlIds::AmpGain), -1);
    EXPECT_EQ (controller->getLearnedController (ControlIds::MasterGain), -1);
}

TEST_F (MidiLearnTest, ALearnedValueThatChangesNothingStillEndsTheArmedState)
{
    auto& overlay = openOverlay();
    auto& masterButton = button (ControlIds::MasterGain);
    controller->setMasterGain (2.0f); // CC value 127 is the same gain
    click (masterButton);
    // CC 127 leaves the gain unchanged, so the binding is made but no change notice reaches the
    // button, which stays toggled on.
    sendCC (9, 127);
    EXPECT_EQ (controller->getLearnedController (ControlIds::MasterGain), 9);
    EXPECT_EQ (controller->getArmedControl(), MidiLearnMap::noArmedControl);
    EXPECT_TRUE (masterButton.getToggleState()) << "no control change told the button";

    overlay.checkArmedControl(); // the overlay's 100 ms check
    EXPECT_FALSE (masterButton.getToggleState());
    EXPECT_EQ (overlay.getArmedButton(), nullptr);
    EXPECT_EQ (masterButton.getLearnText(), "CC #9");
    EXPECT_EQ (controller->getLearnedController (ControlIds::MasterGain), 9) << "turned off without clearing";
}

// An unarmed button draws dark grey at half alpha and an armed one green at half alpha. The
// overlay lays a black veil at 0.6 alpha over the screen.
TEST_F (MidiLearnTest, ButtonsAndOverlayDrawTranslucently)
{
    auto& overlay = openOverlay();
    auto& masterButton = button (ControlIds::MasterGain);
    // The pixel is 3 pixels in from the left, halfway down, so it is read from the button's fill.
    const auto colourOf = [] (juce::Component& c) { return paint (c).getPixelAt (3, c.getHeight() / 2); };
    EXPECT_TRUE (near (colourOf (masterButton), juce::Colour (0xff242424).withAlpha (0.5f)));
    click (masterButton);
    EXPECT_TRUE (near (colourOf (masterButton), juce::Colour (0xff008000).withAlpha (0.5f)));

    const auto veil = paint (overlay).getPixelAt (2, overlay.getHeight() - 3);
    EXPECT_TRUE (near (veil, juce::Colours::black.withAlpha (0.6f))) << veil.toDisplayString (true);
    EXPECT_EQ (overlay.getCloseButton().getBounds(),
               juce::Rectangle<int> (overlay.getWidth() - 65, 13, 52, 52)) << "2.5 rows from the right, half a row down";
}

// Toggling the panel's "MIDI Learn" button opens the overlay as the screen's last child, so it
// draws on top and is hit first. A second request replaces the first overlay, and its close button
// deletes it.
TEST_F (MidiLearnTest, TheMainComponentOpensTheOverlayOnlyOverTheAdvancedScreen)
{
    buildMain();
    auto& advanced = showScreen();
    auto* open = advanced.getMidiLearnButton();
    ASSERT_NE (open, nullptr);
    open->setToggleState (true, juce::sendNotificationSync); // a click on the MIDI interface panel's "MIDI Learn"
    ASSERT_NE (advanced.getMidiLearn(), nullptr);
    EXPECT_EQ (advanced.getMidiLearn()->getCloseButton().getButtonText(), "MIDI Learn");
    EXPECT_EQ (advanced.getIndexOfChildComponent (advanced.getMidiLearn()), advanced.getNumChildComponents() - 1);

    const juce::Component::SafePointer<juce::Component> first (advanced.getMidiLearn());
    main->showMidiLearn();
    EXPECT_EQ (first.getComponent(), nullptr) << "a second overlay replaces the first";
    ASSERT_NE (advanced.getMidiLearn(), nullptr);

    click (advanced.getMidiLearn()->getCloseButton());
    EXPECT_EQ (advanced.getMidiLearn(), nullptr) << "the close button deletes the overlay";
    // Every control is changed after the close, so a button still listening to its control would
    // touch a deleted object under the sanitizer.
    for (int id = 0; id < ControlInfo::numControls; ++id)
        controller->setControlNormalised (id, 0.3f, -1); // no button hears it any more

    // With the advanced screen replaced by a plain component, showMidiLearn finds no screen and
    // opens nothing.
    ASSERT_TRUE (main->setMainContent (std::make_unique<juce::Component>(), false));
    main->showMidiLearn(); // another section: nothing happens
    EXPECT_EQ (main->getAdvancedSection(), nullptr);
}

// The overlay is no child the screen owns: the screen deletes it first when
// it goes, so nothing listens to its panels afterwards. Run under the address
// sanitizer with leak checks.
TEST_F (MidiLearnTest, DeletingTheScreenWithTheOverlayOpenLeavesNothingBehind)
{
    // Deleting the main content must delete the open overlay and disarm the armed control. Setting
    // every control and sending a CC afterwards must then reach nothing deleted.
    auto& overlay = openOverlay();
    juce::Component::SafePointer<juce::Component> watch (&overlay);
    click (button (ControlIds::AmpGain));
    ASSERT_EQ (controller->getArmedControl(), ControlIds::AmpGain);

    main->deleteMainContent();
    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_EQ (controller->getArmedControl(), MidiLearnMap::noArmedControl) << "no control waits unseen";
    for (int id = 0; id < ControlInfo::numControls; ++id)
        controller->setControlNormalised (id, 0.7f, -1);
    // CC 7 would bind the amp gain if its armed state had outlived the overlay.
    sendCC (7, 10);
}

// A learn button that outlives its slider drops the target to null, and followTarget must then do
// nothing. Each panel is then built and deleted in its own scope before every control is set to
// 0.9.
TEST_F (MidiLearnTest, PanelsGoneBeforeTheirLearnButtonsLeaveNothingBehind)
{
    buildMain (ProductKinds::guitar);
    auto gain = std::make_unique<juce::Slider>();
    MIDILearnButton learn (*gain, ControlIds::AmpGain, *controller);
    gain.reset(); // the button lets go of its target
    EXPECT_EQ (learn.getTarget(), nullptr);
    learn.followTarget();

    // Every panel built and deleted, then every control set.
    {
        MIDIVelocityComponent velocity (*controller);
        MIDIPitchComponent articulation (*main, *controller);
        MIDIMachineComponent machines (*main, *controller);
        InstrumentOutputComponent instrument (*main, *controller);
        AmpOutputComponent amp (*main, *controller);
        MasterOutputComponent mixer (*main, *controller);
    }
    for (int id = 0; id < ControlInfo::numControls; ++id)
        controller->setControlNormalised (id, 0.9f, -1);
}
} // namespace corvane
