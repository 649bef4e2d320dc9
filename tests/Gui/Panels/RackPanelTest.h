#pragma once

#include "Engine/Music/Tuning.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/AdvancedControlComponent.h"
#include "Gui/Panels/PanelTest.h"
#include "Gui/SectionFactory.h"

#include <memory>

namespace corvane::test
{
/** Rack panels over a real controller of the chosen edition, with the
    program's main component (1280 x 650, row height 26) past the agreement
    screen, its module catalogue built and the default patch loaded. `showScreen` installs the Advanced
    screen as the main component's first tick does. */
class RackPanelTest : public PanelTest
{
protected:
    void TearDown() override
    {
        main.reset();
        PanelTest::TearDown();
    }

    MainComponent& buildMain (int kind = ProductKinds::bass)
    {
        main.reset();
        controller.reset();
        buildController (kind);
        controller->acceptEula();
        controller->rebuildKnownPlugins();
        controller->loadPatch ("Default", nullptr); // as at start-up: player 0 takes the patch's tuning
        main = std::make_unique<MainComponent> (*controller, ModeList(), &checkerThread, factory);
        main->stopTimer();
        main->setSize (1280, 650);
        return *main;
    }

    AdvancedControlComponent& showScreen()
    {
        main->timerCallback();
        auto* screen = dynamic_cast<AdvancedControlComponent*> (main->getSection());
        if (screen == nullptr)
            throw std::runtime_error ("the Advanced screen was not installed");
        return *screen;
    }

    /** A controller message on channel 1 as the player hands it over. */
    void sendCC (int cc, int value)
    {
        controller->playerMidiMessage (*controller->getPlayer(), juce::MidiMessage::controllerEvent (1, cc, value));
    }

    /** A patch file in the edition's patch folder; the list is read again. */
    void writePatch (const juce::String& name, const juce::String& body)
    {
        controller->getUserFolder ("Patches")
            .getChildFile (name + ".vpatch")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<patch>" + body + "</patch>\n");
        controller->getPatchList (true);
    }

    /** A click as the mouse makes it: the toggle flips, then the listeners hear. */
    static void click (juce::Button& button)
    {
        button.setToggleState (! button.getToggleState() || ! button.getClickingTogglesState(),
                               juce::sendNotificationSync);
    }

    /** Whether two colours agree within `tolerance` per channel, alpha included. */
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance
               && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    UpdateCheckerThread checkerThread { "Corvane" };
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace corvane::test
