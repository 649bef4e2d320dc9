/*
 * Shows and applies the user's display preferences: style, font size, contrast and plugin
 * visibility. There are also restore and open-folder buttons. The constructor shows current values
 * without notifications. Each user change writes its key to the settings file and applies it to
 * the shared resources or the main component. A style change rebuilds the page asynchronously. The
 * restore button replays the defaults through the same handlers.
 */
#include "Gui/Panels/PreferencesComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/MainComponent.h"
#include "Gui/OpenUrl.h"
#include "Gui/PanelGrid.h"
#include "Gui/TWButton.h"
#include "Gui/TWSlider.h"

#include <cmath>

namespace corvane
{
namespace
{
// Slider values used by the preferences restore. For contrast, 80 means a dimAmount of 0.2.
constexpr int defaultFontSlider = 25;
constexpr int defaultContrastSlider = 80;
} // namespace

PreferencesComponent::PreferencesComponent (MainComponent& main, TarnwickInterface& c)
    : SectionComponent (c, c.getResources()->baseColour, {}, juce::Colour (0x00000000), 0.75f), mainComponent (main)
{
    styleLabel = addLabel ("Style");
    styleList = addList (main, this, "Style", true, false, {});
    styleList->addItem ("Modern", modernId);
    styleList->addItem ("Old School", oldSchoolId);

    fontLabel = addLabel ("Font Size");
    // Shows fontSizeSum minus the line count, so a larger value means fewer, larger lines.
    fontSlider = addArrowSlider (this, 20.0, 25.0, 1.0, {});

    contrastLabel = addLabel ("Colour contrast");
    contrastSlider = addArrowSlider (this, 0.0, 100.0, 1.0, {});

    visibilityLabel = addLabel ("Plugin visibility");
    visibilityList = addList (main, this, "Plugin visibility", true, false, {});
    visibilityList->addItem ("One plugin visible at any time", onePluginId);
    visibilityList->addItem ("Multiple plugins visible", multiplePluginsId);

    restorePreferencesButton = addButton (this, "Restore preferences", {});
    restorePatchesButton = addButton (this, "Restore patches", {});
    restoreMidiMachinesButton = addButton (this, "Restore MIDI Machines", {});
    dataFolderButton = addButton (this, getProductName() + " data folder", "Open the data folder");
    logButton = addButton (this, getProductName() + " log", "Open the log file");

    showCurrentValues();
}

PreferencesComponent::~PreferencesComponent() = default;

juce::Slider& PreferencesComponent::getFontSlider() const { return *fontSlider->slider; }

juce::Slider& PreferencesComponent::getContrastSlider() const { return *contrastSlider->slider; }

void PreferencesComponent::showCurrentValues()
{
    // Index 0 is Modern and index 1 is Old School, matching the order in which they were added.
    styleList->setSelectedIndex (resources->modernStyle ? 0 : 1, false);
    getFontSlider().setValue (fontSizeSum - mainComponent.getNumLines(), juce::dontSendNotification);
    // Inverse of the contrast handler: a dimAmount of 0.2 shows round(0.8 × 100) = 80.
    getContrastSlider().setValue (std::round ((1.0 - resources->dimAmount) * 100.0), juce::dontSendNotification);
    visibilityList->setSelectedIndex (mainComponent.hasMultipleModuleDetails() ? 1 : 0, false);
}

//==============================================================================
void PreferencesComponent::listChanged (TWList* list)
{
    if (list == styleList.get())
        applyStyle();
    else if (list == visibilityList.get())
        applyPluginVisibility();
}

void PreferencesComponent::applyStyle()
{
    const int id = styleList->getSelectedId();
    // Changes the shared resources before the rebuild reads them.
    resources->modernStyle = id == modernId;
    controller->getSettingsFile().setValue ("style", id);
    // The rebuild deletes this page and the chooser that is still reporting
    // the change, so it waits for the message loop.
    juce::MessageManager::callAsync ([main = juce::Component::SafePointer<MainComponent> (&mainComponent)]
                                     {
                                         if (main != nullptr)
                                             main->showPreferences (true);
                                     });
}

void PreferencesComponent::applyPluginVisibility()
{
    const int id = visibilityList->getSelectedId();
    controller->getSettingsFile().setValue ("pluginvisibility", id);
    // One setting drives every module slot: each slot's detail flag gets the same value.
    const bool multiple = id > onePluginId;
    mainComponent.setMultipleModuleDetails (multiple);
    for (int slot = 0; slot < MainComponent::numModuleSlots; ++slot)
        mainComponent.setModuleDetailFlag (slot, multiple);
    mainComponent.refreshSections();
}

void PreferencesComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &getFontSlider())
    {
        // Inverse of the mapping in showCurrentValues.
        const int lines = fontSizeSum - juce::roundToInt (slider->getValue());
        controller->getSettingsFile().setValue ("numlines", lines);
        mainComponent.setNumLines (lines);
    }
    else if (slider == &getContrastSlider())
    {
        const double value = slider->getValue();
        // A slider value of 80 gives a dimAmount of 0.2 and stores 0.8 under "contrast".
        resources->dimAmount = (float) (1.0 - value / 100.0);
        controller->getSettingsFile().setValue ("contrast", value / 100.0);
        // dimAmount is shared, so the whole main component is repainted.
        mainComponent.repaint();
    }
}

//==============================================================================
void PreferencesComponent::buttonClicked (juce::Button* button)
{
    if (button == restorePreferencesButton.get())
    {
        restorePreferences();
    }
    else if (button == restorePatchesButton.get())
    {
        controller->installFactoryPatches();
        // The installer leaves the cached list alone; a restored patch must show in the chooser.
        controller->getPatchList (true);
        mainComponent.refreshSections();
    }
    else if (button == restoreMidiMachinesButton.get())
    {
        controller->installDefaultMidiMachines();
        // Rediscovers the machines, so the freshly installed ones are found.
        controller->rediscoverMidiMachines();
    }
    else if (button == dataFolderButton.get() || button == logButton.get())
    {
        // The log lies in the user folder; the desktop's opener cannot select a file inside a folder.
        openUrl (controller->getUserFolder ({}));
    }
}

void PreferencesComponent::restorePreferences()
{
    // Each control runs its change only when its value really changes; the
    // style comes last because its change rebuilds the page.
    getContrastSlider().setValue (defaultContrastSlider, juce::sendNotificationSync);
    // Synchronous notification runs sliderValueChanged before the next line. Passing true for the
    // lists goes through listChanged.
    getFontSlider().setValue (defaultFontSlider, juce::sendNotificationSync);
    visibilityList->setSelectedIndex (multiplePluginsId - 1, true);
    styleList->setSelectedIndex (modernId - 1, true);
}

//==============================================================================
void PreferencesComponent::resized()
{
    SectionComponent::resized();
    const int row = mainComponent.getRowHeight(), unit = row / 6;
    const auto grid = computePanelGrid (getWidth(), row);
    // With row = 30 and unit = 5, rows 0 to 3 sit at y = 5, 40, 75 and 110, and the restore button
    // at 145. Row 5 is skipped as a gap, so the last two button rows are at 215 and 250.
    const auto rowY = [row, unit] (int index) { return unit + index * (row + unit); };

    const std::pair<juce::Label*, juce::Component*> rows[] = {
        { styleLabel.get(), styleList.get() },
        { fontLabel.get(), fontSlider.get() },
        { contrastLabel.get(), contrastSlider.get() },
        { visibilityLabel.get(), visibilityList.get() },
    };
    for (int i = 0; i < 4; ++i)
    {
        const auto [label, control] = rows[i];
        label->setBounds (grid.label.getX(), rowY (i), grid.label.getWidth(), row);
        control->setBounds (grid.controls.getX(), rowY (i), grid.controls.getWidth(), row);
    }
    restorePreferencesButton->setBounds (grid.controls.getX(), rowY (4), grid.controls.getWidth(), row);

    // Two columns separated by about one unit. The right column ends at the controls' right edge:
    // for a width of 205 and unit 5, each button is 100 wide and the right one starts 105 in.
    const int half = (grid.controls.getWidth() - unit) / 2;
    const int rightX = grid.controls.getRight() - half;
    restorePatchesButton->setBounds (grid.controls.getX(), rowY (6), half, row);
    dataFolderButton->setBounds (rightX, rowY (6), half, row);
    restoreMidiMachinesButton->setBounds (grid.controls.getX(), rowY (7), half, row);
    logButton->setBounds (rightX, rowY (7), half, row);
}
} // namespace corvane
