/*
 * Builds the full main component over a controller that reports a running device, with the Default
 * patch loaded. For the two MIDI-learn states, resized() opens the learn overlay once the Advanced
 * section exists, arms the amp-gain and master-gain learn buttons, and sends one controller
 * message so the amp gain shows a learned controller. The grown state lays the overlay out at
 * three quarters of the size before growing the window back, so the screenshot shows the overlay
 * after a resize.
 */
#include "RackPanelScreens.h"

#include "Application/ControlInfo.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/AdvancedControlComponent.h"
#include "Gui/Panels/MIDILearnButton.h"
#include "Gui/SectionFactory.h"
#include "ScreenController.h"

namespace corvane::screenshots
{
namespace
{
class RackScreen : public juce::Component
{
public:
    // Only guitarAdvanced uses the guitar edition; both MIDI-learn states run the bass edition.
    RackScreen (UIResources& resources, RackScreenState s)
        : state (s),
          controller (resources, ScreenController::RunningDevice {
                                     state == RackScreenState::guitarAdvanced ? ProductKinds::guitar : ProductKinds::bass })
    {
        auto& c = controller.get();
        c.getSettingsFile().setValue ("help-visited", 2);
        // The known plug-ins are rebuilt before the patch loads, and both happen before the main
        // component is built on the controller.
        c.rebuildKnownPlugins();
        c.loadPatch ("Default", nullptr);
        main = std::make_unique<MainComponent> (c, ModeList(), nullptr, factory);
        // The timer is stopped so that no tick happens on its own. resized() calls timerCallback()
        // by hand, so each snapshot sees exactly one tick, taken after the layout.
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    void resized() override
    {
        // For a 1280 x 800 screen, the grown state first lays the main component out at 960 x 600.
        const bool grown = state == RackScreenState::midiLearnGrown;
        main->setBounds (grown ? getLocalBounds().withSize (getWidth() * 3 / 4, getHeight() * 3 / 4) : getLocalBounds());
        main->timerCallback();
        // The cast yields null when the current section is not the Advanced screen, and then
        // nothing more is set up.
        auto* screen = dynamic_cast<AdvancedControlComponent*> (main->getSection());
        // The guitar screen stops here with its Advanced section as it is.
        if (screen == nullptr || state == RackScreenState::guitarAdvanced)
            return;

        screen->showMidiLearn();
        auto* overlay = screen->getMidiLearn();
        if (overlay == nullptr)
            return;
        auto& c = controller.get();
        if (auto* amp = overlay->findLearnButton (ControlIds::AmpGain))
        {
            // The synchronous notification lets the button's toggle handling finish before the
            // message arrives. The message is controller 7 with value 100 on channel 1, which the
            // armed amp-gain button can pick up.
            amp->setToggleState (true, juce::sendNotificationSync);
            c.playerMidiMessage (*c.getPlayer(), juce::MidiMessage::controllerEvent (1, 7, 100));
        }
        // The master gain is only armed, with no message after it, so it stays in its waiting
        // state.
        if (auto* master = overlay->findLearnButton (ControlIds::MasterGain))
            master->setToggleState (true, juce::sendNotificationSync);
        // The window goes back to full size while the overlay stays open.
        if (grown)
            main->setBounds (getLocalBounds());
    }

private:
    const RackScreenState state;
    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makeRackScreen (UIResources& resources, RackScreenState state)
{
    return std::make_unique<RackScreen> (resources, state);
}
} // namespace corvane::screenshots
