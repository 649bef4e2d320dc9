/*
 * Builds a footer of five buttons that each report clicks back to this component, and keeps their
 * flashing, visibility, text and tooltips in step with the help-visit setting, the update check
 * and help mode through refresh. The constructor calls refresh once after all buttons exist, and
 * refresh must be called again whenever that state changes. resized lays out three equal buttons
 * from the left edge, then help and a wider update button from the right. buttonClicked identifies
 * the sender by pointer and hands each action to the main component.
 */
#include "Gui/Panels/FooterComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"

namespace corvane
{
namespace
{
// Used both as the update button's initial tooltip and as its tooltip in refresh whenever a new
// version is known.
const char* const newVersionTip
    = "Good news! An update has been released with new features and/or other improvements over this version.";
} // namespace

FooterComponent::FooterComponent (MainComponent& m, TarnwickInterface& c)
    : SectionComponent (c, m.getResources()->baseColour, {}, juce::Colour (0x00000000), 0.75f), main (m)
{
    setOpaque (true);
    interfaceButton = own (addButton (this, "Interface", "Show Audio/MIDI device settings"));
    pluginsButton = own (addButton (this, "Plugins", "Add 3rd party plugins"));
    preferencesButton = own (addButton (this, "Preferences", "Adjust user interface"));
    helpButton = own (addButton (this, "Help", "Introduction and interactive walkthrough"));
    updateButton = own (addButton (this, "New update available!", newVersionTip));
    refresh();
}

FooterComponent::~FooterComponent() = default;

void FooterComponent::refresh()
{
    // Flashes until the "help-visited" setting reaches 2; a missing key reads as 0, so a fresh
    // install flashes.
    helpButton->setFlashing (controller->getSettingsFile().getIntValue ("help-visited", 0) < 2);

    const bool newVersion = main.findNewVersionMessage() != nullptr;
    updateButton->setFlashing (newVersion);
    // Hidden only when no new version is known and the check did not fail, since the button then
    // offers a manual check.
    updateButton->setVisible (newVersion || main.hasUpdateCheckFailed());
    const juce::String updateText (newVersion ? "Update available!" : "Check for update");
    // Sets the text and repaints only on a change, so repeated refreshes cause no redraw.
    if (updateButton->getButtonText() != updateText)
    {
        updateButton->setButtonText (updateText);
        updateButton->repaint();
    }
    updateButton->setTooltip (newVersion ? juce::String (newVersionTip)
                                         : "For some reason the automatic update server could not be reached. Click here "
                                           "to manually check for a version newer than "
                                               + getVersionText() + ".");

    // While help mode is on, the interface button flashes and its tooltip asks the user to hide
    // the column again.
    const bool settingsShown = main.isHelpMode();
    interfaceButton->setTooltip (settingsShown ? "When you are all set, hide the left column for a better screen layout."
                                               : "Setup your audio-interface, external MIDI-controller and adjust looks.");
    interfaceButton->setFlashing (settingsShown);
}

void FooterComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (fillColour)); }

void FooterComponent::resized()
{
    SectionComponent::resized();
    const int r = getRowHeight(), g = getGap(), width = getWidth();
    // Buttons sit 1.2 rows above the bottom edge; e.g. height 60 and row 20 give y = 36.
    const int y = (int) (getHeight() - 1.2 * r);
    // E.g. width 1230 and gap 10 give w = 100: interface at 10, preferences at 110 and plugins at
    // 210, touching with no gaps between them.
    const int w = (width - 3 * g) / 12;
    interfaceButton->setBounds (g, y, w, r);
    preferencesButton->setBounds (g + w, y, w, r);
    pluginsButton->setBounds (g + 2 * w, y, w, r);
    // With the numbers above, help sits at 1120 and the 150-wide update button ends where help
    // starts, at 970.
    const int helpX = width - w - g;
    helpButton->setBounds (helpX, y, w, r);
    const int updateWidth = (int) ((float) w * 1.5f);
    updateButton->setBounds (helpX - updateWidth, y, updateWidth, r);
}

void FooterComponent::buttonClicked (juce::Button* button)
{
    if (button == interfaceButton)
    {
        // setHelpMode re-lays the sections out with or without the settings column.
        main.setHelpMode (! main.isHelpMode());
    }
    else if (button == updateButton)
    {
        main.showUpdatesPage (false);
    }
    else if (button == pluginsButton)
    {
        main.showPluginBrowser();
    }
    else if (button == preferencesButton)
    {
        // A null section shows nothing, and the click is dropped.
        if (auto page = main.createSection (SectionFactory::preferencesKind))
            main.showInOverlay ("Preferences", std::move (page), "Close", true, 1.5f, juce::Colour (0xff3c3c3c));
    }
    else if (button == helpButton)
    {
        main.showHelp();
    }
}
} // namespace corvane
