/*
 * Runs the Patch rack panel. It fills a chooser from the controller's sorted patch list and
 * selects the shown patch. Picking an entry loads that patch, and the buttons open the edit page
 * in an overlay. After a failed load the chooser is refilled to show the current patch again.
 * After a load that reports a missing instrument, the user gets either a download box or a plain
 * message. Controller patch changes arrive through patchChanged and refresh the panel.
 */
#include "Gui/Panels/PatchManagerComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/PatchEditComponent.h"
#include "Gui/SectionFactory.h"
#include "Gui/TWButton.h"

#include <cmath>

namespace corvane
{
// Gives an empty current name as "Default".
juce::String getShownPatchName (const TarnwickInterface& controller)
{
    const auto name = controller.getCurrentPatchName();
    return name.isNotEmpty() ? name : juce::String ("Default");
}

//==============================================================================
PatchManagerComponent::InstrumentsDownloadComponent::InstrumentsDownloadComponent (
    MainComponent& main, TarnwickInterface& c, const UpdateCheckerSampleBankMessage& sampleBank)
    : TWComponent (main.getResources())
{
    // The factory may return null, and then nothing is added.
    download = main.getSectionFactory().createDownloadComponent (main, c, sampleBank.download, sampleBank.name);
    if (download != nullptr)
        addOnTop (*download);
    const int row = getRowHeight();
    // For row = 20 the box is 400 by 70.
    setSize (20 * row, (int) (3.5 * row));
}

PatchManagerComponent::InstrumentsDownloadComponent::~InstrumentsDownloadComponent() = default;

void PatchManagerComponent::InstrumentsDownloadComponent::resized()
{
    if (download == nullptr)
        return;
    const int row = getRowHeight(), w = getWidth();
    // With w = 400 and row = 20, the download sits at (100, 50), 200 wide and 20 high, reaching
    // the box's bottom.
    download->setBounds (w / 4, (int) (2.5 * row), w / 2, row);
}

//==============================================================================
PatchManagerComponent::PatchManagerComponent (MainComponent& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "Patch", juce::Colour (0xff000000), 0.75f), mainComponent (main)
{
    // The desktop's screen class: the three buttons, never the small screens' single "Patch" button.
    newButton = addButton (this, "New", "Create new patch");
    deleteButton = addButton (this, "Delete", "Delete currently selected patch");
    saveButton = addButton (this, "Save", "Save current patch settings");

    // No arrow buttons: every step would load a patch.
    patchList = addList (main, this, "Select a patch", false, true, "Select a patch");

    // Filled before observing, so the first notification finds a populated chooser.
    refresh();
    controller->addObserver (this);
}

PatchManagerComponent::~PatchManagerComponent() { controller->removeObserver (this); }

//==============================================================================
void PatchManagerComponent::refreshPatchList()
{
    auto names = controller->getPatchList (false);
    // The sort ignores case, while the lookup below needs an exact match. A miss gives -1, which
    // is clamped to the first item.
    names.sort (true);
    patchList->clear();
    patchList->addItems (names);

    const int index = names.indexOf (getShownPatchName (*controller), false);
    patchList->setSelectedIndex (juce::jmax (0, index), false);
    resized();
}

void PatchManagerComponent::refresh()
{
    refreshPatchList();
    // Delete is enabled only while the shown patch is a user patch.
    deleteButton->setEnabled (controller->isUserPatch (getShownPatchName (*controller)));
}

void PatchManagerComponent::patchChanged() { refresh(); }

//==============================================================================
void PatchManagerComponent::listChanged (TWList* list)
{
    if (list == patchList.get())
        loadChosenPatch();
}

void PatchManagerComponent::loadChosenPatch()
{
    const auto name = patchList->getSelectedItemName();
    juce::String missing;
    // If loading fails, the chooser is refilled so it no longer shows the failed pick.
    if (! controller->loadPatch (name, &missing))
    {
        mainComponent.showMessageBox ("Error", "Patch: " + name + " could not be loaded", 0, nullptr);
        refreshPatchList();
        return;
    }
    // Refreshed first, so the chooser and the Delete button already match the loaded patch while
    // the message is shown.
    refresh();
    if (missing.isNotEmpty())
        reportMissingInstrument (missing);
}

void PatchManagerComponent::reportMissingInstrument (const juce::String& instrument)
{
    const auto title = "Missing: " + instrument;
    // When no update entry lists the instrument, only a plain message appears.
    if (const auto* bank = mainComponent.findSampleBankUpdate (instrument))
        mainComponent.showComponentMessageBox (
            title,
            "This patch makes use of an instrument: " + instrument
                + ", which has not yet been downloaded. You can get it here:",
            std::make_unique<InstrumentsDownloadComponent> (mainComponent, *controller, *bank), "Close");
    else
        mainComponent.showMessageBox (title, getProductName() + " was not able to download it from the server.", 0,
                                      nullptr);
}

void PatchManagerComponent::buttonClicked (juce::Button* button)
{
    // Any button other than New or Delete, that is Save, opens Save As.
    auto mode = PatchEditComponent::saveAsMode;
    if (button == newButton.get())
        mode = PatchEditComponent::newMode;
    else if (button == deleteButton.get())
        mode = PatchEditComponent::deleteMode;
    mainComponent.showInOverlay ("Edit Patch", std::make_unique<PatchEditComponent> (mainComponent, *controller, mode),
                                 "Close", true, 1.0f, juce::Colour (MainComponent::pageColour));
}

//==============================================================================
void PatchManagerComponent::resized()
{
    RackPanel::resized();
    const int row = getRowHeight(), unit = row / 6, w = getWidth();
    // With row = 30 and w = 300: margin is 8 and left is 35. The chooser is 257 wide. The three
    // buttons are each 87 wide, at x = 35, 122 and 209, one margin below the chooser.
    const int margin = (int) std::lround (unit * 1.6);
    const int left = row + unit;
    patchList->setBounds (left, margin, w - margin - left, (int) (1.4 * mainComponent.getRowHeight()));

    const int buttonWidth = (w - margin - row) / 3;
    int x = left;
    for (auto* button : { newButton.get(), deleteButton.get(), saveButton.get() })
    {
        button->setBounds (x, patchList->getBottom() + margin, buttonWidth, row);
        x += buttonWidth;
    }
}

void PatchManagerComponent::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    helpOwner.addHelpPage (helpPage, pages, this);
}
} // namespace corvane
