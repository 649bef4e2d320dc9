/*
 * The top-level content component holds one main section plus optional layers: an overlay box, a
 * message box, the help tour, a dimming shade and the help close button. A timer ticks the
 * controller, installs queued message boxes, recreates the advanced section whenever nothing is
 * shown, updates the section, and starts the update check once. Most section-specific requests
 * forward to `AdvancedSection` when that is the current section. Message boxes requested through
 * `showMessageBox` appear only on the next tick, while confirm boxes and overlays appear at once.
 * `closeOverlays` removes one layer per call.
 */
#include "Gui/MainComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/AtomicFileWriter.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/AdvancedSection.h"
#include "Gui/CloseButton.h"
#include "Gui/EULAComponent.h"
#include "Gui/HelpComponent.h"
#include "Gui/OpenUrl.h"
#include "Gui/SectionFactory.h"
#include "Gui/SelectorComponent.h"
#include "Gui/TWPluginList.h"
#include "Gui/TWPluginListPopulatorHelp.h"
#include "Gui/TWProgramList.h"
#include "Gui/TWSelectionSlider.h"
#include "Gui/WebPages.h"

namespace corvane
{
namespace
{
// Used when the settings hold no line count or an invalid one.
constexpr int defaultNumLines = 25;
} // namespace

//==============================================================================
bool openProductHomePage()
{
    // For example a product named "Big Rig" opens the website address followed by "big-rig".
    return openUrl (getWebsiteAddress() + getProductName().toLowerCase().replace (" ", "-"));
}

bool openPluginsPage() { return openUrl (getWebsiteAddress() + "plugins"); }

//==============================================================================
MainComponent::MainComponent (TarnwickInterface& c, const ModeList& modes, UpdateCheckerThread* updateThread,
                              SectionFactory& factory)
    : MainComponentBase (c.getResources()),
      controller (c),
      sectionFactory (factory),
      modeList (modes),
      updateChecker (updateThread, this, &c)
{
    // A starting row height for layout before the first `resized` computes the real one.
    resources->setRowHeight (25);
    setName ("MainComponent");
    setOpaque (true);
    setWantsKeyboardFocus (true);

    // The close button appears only while the help tour is shown.
    closeButton = addCloseButton (this);
    closeButton->setVisible (false);

    // The shade is added hidden; `putShadeOnTop` shows it under a box.
    shade = std::make_unique<TWShadeComponent> (*this);
    addChildComponent (*shade);

    // Both registrations are undone in the destructor.
    controller.addPlatformObserver (this);
    addKeyListener (this);

    auto& settings = controller.getSettingsFile();
    numLines = settings.getIntValue ("numlines", defaultNumLines);
    // A hand-edited settings file must not end the program in a division.
    if (numLines < 1)
        numLines = defaultNumLines;
    // The contrast is clamped to 0..1 and stored inverted; the default 0.8 gives a dim amount of
    // 0.2.
    const auto contrast = juce::jlimit (0.0, 1.0, settings.getDoubleValue ("contrast", 0.8));
    resources->dimAmount = (float) (1.0 - contrast);
    // Only style 2 turns the modern style off. A plugin visibility above 1, including the default
    // 2, lets several module details stay open.
    resources->modernStyle = settings.getIntValue ("style", 1) != 2;
    multipleModuleDetails = settings.getIntValue ("pluginvisibility", 2) > 1;

    // No section exists yet, so this only sets the close button's visibility; the first timer tick
    // creates the advanced section.
    refreshSections();
    startTimer (timerMilliseconds);
}

MainComponent::~MainComponent()
{
    // The timer stops first so no tick runs on half-destroyed members. The section goes before the
    // observer is removed.
    stopTimer();
    section.reset();
    controller.removePlatformObserver (this);
    removeKeyListener (this);
    helpOverlay.reset();
    updateMessages.clear();
    pendingMessageBox.reset();
    messageBox.reset();
    overlay.reset();
    closeButton.reset();
    shade.reset();
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

int MainComponent::getScreenClass() const { return controller.getEngine()->getPlatform().getScreenClass(); }

void MainComponent::resized()
{
    const int height = getHeight(), width = getWidth();
    // Small screens (class 1) get 10 rows, others `numLines` rows, with at least 1 px. Example:
    // height 600 with 25 lines gives rows of 24.
    const int row = juce::jmax (1, getScreenClass() == 1 ? height / 10 : height / numLines);
    resources->setRowHeight (row);

    if (section != nullptr)
    {
        const int gap = row / 6;
        // The section starts a sixth of a row below the top; with row 24 that is 4 px.
        section->setBounds (0, gap, width, height - gap);
    }
    // A square two rows wide near the top right. Width 1000 and row 24 give x 940, y 12 and a size
    // of 48.
    closeButton->setBounds ((int) (width - 2.5 * row), (int) (0.5 * row), 2 * row, 2 * row);
    shade->setBounds (getLocalBounds());
}

int MainComponent::getNumRows()
{
    const float row = (float) getRowHeight();
    // Rows that fit below one row's worth of height, rounded to nearest: height 600 with row 24
    // gives 576 / 24 = 24.
    return (int) std::floor (((float) getHeight() - row) / row + 0.5f);
}

HelpComponent* MainComponent::createHelpComponent (int pageId)
{
    // Only a `TWComponent` section can build a tour; the caller takes ownership of the returned
    // component.
    if (auto* tw = dynamic_cast<TWComponent*> (section.get()))
        return tw->createHelpComponent (pageId);
    return nullptr;
}

juce::String MainComponent::getHelpLinkDomain() const
{
    // The settings key overrides the built-in default domain.
    return controller.getSettingsFile().getValue ("helpLinkDomain", defaultHelpLinkDomain);
}

juce::Component* MainComponent::getHelpOverlay() const { return helpOverlay.get(); }

juce::Button& MainComponent::getCloseButton() const { return *closeButton; }

AdvancedSection* MainComponent::getAdvancedSection() const { return dynamic_cast<AdvancedSection*> (section.get()); }

//==============================================================================
void MainComponent::timerCallback()
{
    controller.tick();
    reapUrlLaunchers();

    // Boxes queued by `showMessageBox` are installed here, at most one per tick.
    if (pendingMessageBox != nullptr)
        installPendingMessageBox();

    // Whenever no section, overlay or message box remains, for example after `deleteMainContent`,
    // the advanced section is rebuilt.
    if (section == nullptr && overlay == nullptr && messageBox == nullptr)
        setMainContent (createSection (SectionFactory::advancedKind), false);

    if (auto* tw = dynamic_cast<TWComponent*> (section.get()))
        tw->update();

    startUpdateCheckOnce();

    auto* player = controller.getEngine()->getPlayer (0);
    // The updates page opens automatically at most once per run. It needs player 0 to exist with a
    // non-zero recognition mode and a new-version message to have arrived.
    if (! newVersionShown && player != nullptr && player->getRecognitionMode() != 0 && findNewVersionMessage() != nullptr)
    {
        newVersionShown = true;
        showUpdatesPage (false);
    }
}

void MainComponent::installPendingMessageBox()
{
    // A box already showing is closed first; with a message box present, `closeOverlays` removes
    // only that box.
    if (messageBox != nullptr)
        closeOverlays();
    putShadeOnTop (true);
    messageBox = std::move (pendingMessageBox);
    addAndMakeVisible (*messageBox);
    messageBox->toFront (false);
    centre (*messageBox);
    resized();
}

void MainComponent::centre (juce::Component& box) const
{
    box.setTopLeftPosition ((getWidth() - box.getWidth()) / 2, (getHeight() - box.getHeight()) / 2);
}

void MainComponent::putShadeOnTop (bool clicksClose)
{
    shade->clicksClose = clicksClose;
    shade->setVisible (true);
    shade->toFront (false);
}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();
    // Any Shift, Ctrl or Alt combination is passed on unhandled.
    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        // A visible shade that does not close on click marks a box that Escape must not dismiss.
        const bool shadeKeepsBox = shade->isVisible() && ! shade->clicksClose;
        if (isOverlayOpen() && ! shadeKeepsBox)
        {
            // Escape closes one layer but still reports the key as not handled.
            closeOverlays();
            return false;
        }
        // With no dismissible layer left, Escape ends the tour with the same steps as `closeHelp`
        // and reports the key as handled.
        if (helpOverlay != nullptr)
        {
            deleteHelpOverlay();
            closeButton->setVisible (false);
            helpMode = false;
            refreshSections();
            return true;
        }
        return false;
    }
    if (code == juce::KeyPress::leftKey)
    {
        // Arrows step the detailed module within slots 0..13. The key is consumed even at either
        // end.
        if (currentModuleDetail > 0)
            showModuleDetails (currentModuleDetail - 1);
        return true;
    }
    if (code == juce::KeyPress::rightKey)
    {
        if (currentModuleDetail < 13)
            showModuleDetails (currentModuleDetail + 1);
        return true;
    }
    // Return is swallowed so it triggers nothing else.
    if (code == juce::KeyPress::returnKey)
        return true;
    if (code == juce::KeyPress::spaceKey)
    {
        controller.toggleSustain();
        return true;
    }
    return false;
}

void MainComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        closeHelp();
}

void MainComponent::applicationActivated()
{
    // The message box is only queued; the timer shows it on its next tick.
    if (! controller.hasRecordingPermission())
        showMessageBox ("No Recording Permission",
                        "You didn't give Tarnwick access to use the microphone (ie. your guitar interface). Please press "
                        "the home button and go to Settings/Privacy/Microphone to give Tarnwick access.",
                        0, nullptr);
}

//==============================================================================
bool MainComponent::setMainContent (std::unique_ptr<juce::Component> component, bool closeFirst)
{
    // Refused while the help tour runs or with nothing to show.
    if (component == nullptr || helpOverlay != nullptr)
        return false;
    if (closeFirst)
        closeOverlays();
    // An overlay still open, because `closeFirst` was false or only one layer closed, blocks the
    // switch.
    if (isOverlayOpen())
        return false;

    if (section != nullptr)
    {
        removeChildComponent (section.get());
        section.reset();
    }
    // Until this version's agreement is accepted, every section request shows the agreement instead.
    if (controller.isNewVersionStart())
    {
        controller.log ("Show EULA");
        component = std::make_unique<EULAComponent> (*this, controller);
    }
    section = std::move (component);
    addAndMakeVisible (*section);
    section->toFront (false);
    // Returns true once the section, or the agreement, is in place and laid out.
    resized();
    return true;
}

void MainComponent::deleteMainContent()
{
    if (section != nullptr)
        removeChildComponent (section.get());
    section.reset();
}

bool MainComponent::showUpdatesPage (bool closeFirst)
{
    // Without a new-version message, the download page opens in the browser and false is returned.
    if (auto* message = findNewVersionMessage())
        return setMainContent (sectionFactory.createUpdatesPage (*message, *this, controller), closeFirst);
    openUrl (getWebsiteAddress() + "download");
    return false;
}

void MainComponent::showPluginBrowser()
{
    setMainContent (createSection (SectionFactory::pluginBrowserKind), false);
}

std::unique_ptr<juce::Component> MainComponent::createSection (int kind)
{
    return sectionFactory.createSection (kind, *this, controller);
}

void MainComponent::refreshSections()
{
    // The close button is visible exactly while a help overlay exists.
    closeButton->setVisible (helpOverlay != nullptr);
    if (auto* advanced = getAdvancedSection())
        advanced->refresh (false);
}

void MainComponent::refreshSlot (int slot)
{
    if (auto* advanced = getAdvancedSection())
        advanced->refreshSlot (slot);
}

void MainComponent::showModuleChooser (int slot)
{
    if (auto* advanced = getAdvancedSection())
        advanced->showModuleChooser (slot);
}

void MainComponent::showMidiLearn()
{
    if (auto* advanced = getAdvancedSection())
        advanced->showMidiLearn();
}

void MainComponent::showModuleDetails (int slot)
{
    // Single-detail mode clears every flag and sets only `slot`. In multi-detail mode `slot` is
    // added unless it is already the current one. Example: with slots 2 and 5 shown, multi mode
    // showing 7 keeps all three, and single mode keeps only 7.
    if (! multipleModuleDetails)
    {
        moduleDetailFlags.fill (false);
        setModuleDetailFlag (slot, true);
    }
    else if (slot != currentModuleDetail)
    {
        setModuleDetailFlag (slot, true);
    }
    currentModuleDetail = slot;
    refreshSections();
}

void MainComponent::setModuleDetailFlag (int slot, bool shown)
{
    // Slots outside 0..numModuleSlots-1 are ignored, and read back as false.
    if (slot >= 0 && slot < numModuleSlots)
        moduleDetailFlags[(size_t) slot] = shown;
}

bool MainComponent::getModuleDetailFlag (int slot) const
{
    return slot >= 0 && slot < numModuleSlots && moduleDetailFlags[(size_t) slot];
}

//==============================================================================
void MainComponent::deleteHelpOverlay()
{
    if (helpOverlay != nullptr)
        removeChildComponent (helpOverlay.get());
    helpOverlay.reset();
}

void MainComponent::showHelp()
{
    // Any earlier tour is removed, and help mode is toggled off and on so the sections refresh in
    // both states. The default patch is loaded before the tour starts at id 0.
    deleteHelpOverlay();
    closeButton->setVisible (false);
    setHelpMode (false);
    setHelpMode (true);
    controller.loadPatch ({});
    helpOverlay.reset (createHelpComponent (0));
    if (helpOverlay != nullptr)
        addAndMakeVisible (*helpOverlay);
    // The close button is raised above the new tour and stays visible even when the section could
    // not create one.
    closeButton->toFront (false);
    closeButton->setVisible (true);
    // Records that the help was visited, with the value 2.
    controller.getSettingsFile().setValue ("help-visited", 2);
    if (helpOverlay != nullptr && helpOverlay->isShowing())
        helpOverlay->grabKeyboardFocus();
}

void MainComponent::closeHelp()
{
    deleteHelpOverlay();
    closeButton->setVisible (false);
    helpMode = false;
    refreshSections();
}

void MainComponent::setHelpMode (bool on)
{
    helpMode = on;
    refreshSections();
}

void MainComponent::helpTopicChosen (int index)
{
    // Overlays close before the index is checked, so even an invalid index dismisses one layer.
    closeOverlays();
    if (index < 0 || index >= (int) helpTopics.size())
        return;
    const auto& [helpId, title] = helpTopics[(size_t) index];
    // Topics whose title holds the website name open the home page, "Customer Support" opens the
    // contact page, and any other topic starts the tour at that topic's help id. The close button
    // is left as it is.
    if (title.contains (getWebsiteName()))
    {
        openProductHomePage();
    }
    else if (title == "Customer Support")
    {
        openUrl (getWebsiteAddress() + "contact");
    }
    else
    {
        controller.loadPatch ({});
        deleteHelpOverlay();
        helpOverlay.reset (createHelpComponent (helpId));
        if (helpOverlay != nullptr)
            addAndMakeVisible (*helpOverlay);
    }
}

void MainComponent::setNumLines (int lines)
{
    // Values below 1 fall back to the default so the row division in `resized` stays valid.
    numLines = lines < 1 ? defaultNumLines : lines;
    resized();
    refreshSections();
    repaint();
}

//==============================================================================
void MainComponent::handleUpdateMessages (const UpdateMessage::List& messages)
{
    updateMessages = messages;
    // Refreshes the footer and the top-right layout of the advanced section, then lays everything
    // out again.
    auto refreshFooter = [this] {
        if (auto* advanced = getAdvancedSection())
        {
            advanced->refreshFooter();
            advanced->layoutTopRight();
        }
        resized();
    };

    for (auto* message : updateMessages)
    {
        if (auto* blacklist = dynamic_cast<UpdateCheckerBlacklistMessage*> (message))
        {
            // A blacklist message's text is stored as the instruments setting.
            controller.setInstrumentsSetting (blacklist->text);
        }
        else if (auto* failed = dynamic_cast<UpdateCheckerFailedMessage*> (message))
        {
            updateCheckFailed = true;
            refreshFooter();
            controller.log ("UpdateChecker Error: " + failed->text);
            // The no-internet box and the latest-version box appear only for a check the user
            // asked for; automatic checks stay silent.
            if (updateChecker.userRequested)
                showMessageBox ("No Internet Access",
                                "Could not reach the server to check for updates. Are you connected to the internet?", 0,
                                nullptr);
        }
        else if (dynamic_cast<UpdateCheckerLatestMessage*> (message) != nullptr && updateChecker.userRequested)
        {
            showMessageBox ("Latest version", "You have the latest version of " + getProductName(), 0, nullptr);
        }
    }
    // The footer refreshes once more after all messages, even when there were none.
    refreshFooter();
}

UpdateCheckerNewVersionMessage* MainComponent::findNewVersionMessage() const
{
    for (auto* message : updateMessages)
        if (auto* news = dynamic_cast<UpdateCheckerNewVersionMessage*> (message))
            return news;
    return nullptr;
}

UpdateCheckerSampleBankMessage* MainComponent::findSampleBankUpdate (const juce::String& name) const
{
    // Everything from "(SFZ)" on, in any case, is cut and the rest is trimmed, so "Grand Piano
    // (SFZ)" matches the bank "grand piano". An empty name returns the first sample-bank message.
    const auto key = (name.containsIgnoreCase ("(SFZ)") ? name.substring (0, name.indexOfIgnoreCase ("(SFZ)")) : name).trim();
    for (auto* message : updateMessages)
        if (auto* bank = dynamic_cast<UpdateCheckerSampleBankMessage*> (message))
            if (name.isEmpty() || bank->name.equalsIgnoreCase (key))
                return bank;
    return nullptr;
}

void MainComponent::startUpdateCheckOnce()
{
    if (updateCheckStarted)
        return;
    updateChecker.checkForUpdates();
    updateCheckStarted = true;
}

//==============================================================================
bool MainComponent::showInOverlay (const juce::String& title, std::unique_ptr<juce::Component> component,
                                   const juce::String& closeText, bool shadeClicksClose, float heightScale,
                                   juce::Colour colour)
{
    // Only one overlay at a time; a second request is refused.
    if (component == nullptr || overlay != nullptr)
        return false;

    putShadeOnTop (shadeClicksClose);
    auto* page = component.get();
    overlay = std::make_unique<MessageBoxComponent> (*this, title, juce::String(), 0, nullptr, std::move (component),
                                                     closeText, juce::String(), colour);
    addAndMakeVisible (*overlay);
    overlay->toFront (false);

    const int width = getWidth(), height = getHeight(), row = getRowHeight(), gap = row / 6;
    const int screenClass = getScreenClass();
    if (screenClass == 1)
    {
        overlay->setSize (width, height);
    }
    else
    {
        // Small screens fill the window. Otherwise a component that already has a size keeps it;
        // an unsized one gets 66% (class 2) or 50% of the width. The height is (6·gap +
        // 6·row)·scale + 3·row + 2, so row 24, gap 4 and scale 1 give 242.
        const int w = overlay->getWidth() >= 1 ? overlay->getWidth() : (int) (width * (screenClass == 2 ? 0.66 : 0.5));
        const int h = overlay->getHeight() >= 1 ? overlay->getHeight()
                                                : (int) ((6 * gap + 6 * row) * heightScale + 3 * row + 2);
        overlay->setSize (w, h);
    }
    centre (*overlay);
    // `page` was taken before the move so the content, not the frame, gets the focus.
    if (page->isShowing())
        page->grabKeyboardFocus();
    resized();
    return true;
}

void MainComponent::showMessageBox (const juce::String& title, const juce::String& text, int dialogId,
                                    DialogListener2* listener)
{
    // Only queued, and it replaces any box still waiting. The timer installs it on its next tick.
    pendingMessageBox = std::make_unique<MessageBoxComponent> (*this, title, text, dialogId, listener, nullptr, "OK",
                                                               juce::String(),
                                                               juce::Colour (MessageBoxComponent::messageColour));
}

void MainComponent::showComponentMessageBox (const juce::String& title, const juce::String& text,
                                             std::unique_ptr<juce::Component> component, const juce::String& buttonText)
{
    pendingMessageBox = std::make_unique<MessageBoxComponent> (*this, title, text, -1, nullptr, std::move (component),
                                                               buttonText, juce::String(),
                                                               juce::Colour (MessageBoxComponent::messageColour));
}

bool MainComponent::showConfirmBox (const juce::String& title, const juce::String& text, int dialogId,
                                    DialogListener2* listener)
{
    // Shown at once, and refused when both strings are empty or a message box is already up. Its
    // shade does not close on click.
    if ((title.isEmpty() && text.isEmpty()) || messageBox != nullptr)
        return false;
    putShadeOnTop (false);
    messageBox = std::make_unique<MessageBoxComponent> (*this, title, text, dialogId, listener, nullptr, "OK", "Cancel",
                                                        juce::Colour (MessageBoxComponent::messageColour));
    addAndMakeVisible (*messageBox);
    messageBox->toFront (false);
    centre (*messageBox);
    resized();
    return true;
}

void MainComponent::closeOverlays()
{
    // Only one layer closes per call: the message box if present, otherwise the overlay.
    if (messageBox != nullptr)
        messageBox.reset();
    else
        overlay.reset();

    // With an overlay left under a closed message box, the shade moves directly behind it;
    // otherwise the shade hides.
    if (overlay != nullptr)
        shade->toBehind (overlay.get());
    else
        shade->setVisible (false);
    refreshSections();
}

void MainComponent::setMessageBoxCloseVisible (bool visible)
{
    // Targets the message box if present, else the overlay.
    auto* box = messageBox != nullptr ? messageBox.get() : overlay.get();
    if (box != nullptr && box->getFirstButton() != nullptr)
        box->getFirstButton()->setVisible (visible);
}

void MainComponent::showPreferences (bool)
{
    // One layer is closed and the section is dropped so a fresh advanced section can be installed.
    // Then preferences open over it at 1.5 times the standard height.
    closeOverlays();
    deleteMainContent();
    setMainContent (createSection (SectionFactory::advancedKind), false);
    showInOverlay ("Preferences", createSection (SectionFactory::preferencesKind), "Close", true, 1.5f,
                   juce::Colour (pageColour));
}

void MainComponent::showListPicker (TWSelectionSliderListener* listener, const juce::String& title, TWList* list)
{
    if (list == nullptr)
        return;
    auto* pluginList = dynamic_cast<TWPluginList*> (list);
    const int numItems = list->getNumItems(), selected = list->getSelectedIndex();
    const bool selectedInRange = selected >= 0 && selected < numItems;

    auto makePicker = [&] (juce::Colour colour) {
        auto picker = std::make_unique<TWSelectionSlider> (listener, resources, list->hasSearch(), colour);
        picker->getSelector().wholeNames = list->showsWholeNames();
        for (int i = 0; i < numItems; ++i)
            picker->addItem (list->getItemName (i));
        return picker;
    };

    std::unique_ptr<TWSelectionSlider> picker;
    // A plugin list for a slot other than the one detailed: a slot that already holds a processor
    // just shows its details with no picker. An empty slot gets a picker in the slot's colour, and
    // its details are shown too.
    if (pluginList != nullptr && pluginList->getSlot() != nullptr && pluginList->getSlotIndex() != currentModuleDetail)
    {
        const int slot = pluginList->getSlotIndex();
        if (pluginList->getSlot()->getProcessor() != nullptr)
        {
            showModuleDetails (slot);
            return;
        }
        picker = makePicker (getSlotColour (*resources, (unsigned int) slot));
        if (selectedInRange)
            picker->setSelectedIndex (selected);
        showModuleDetails (slot);
    }
    else
    {
        // Otherwise the picker uses the slot colour for plugin lists and the base colour for
        // others.
        picker = makePicker (pluginList != nullptr ? getSlotColour (*resources, (unsigned int) pluginList->getSlotIndex())
                                                   : resources->baseColour);
        // A program list's box shows the module's current program, which its items need not hold.
        if (dynamic_cast<TWProgramList*> (list) == nullptr && selectedInRange && list->getItemName (selected).isNotEmpty())
            picker->setSelectedIndex (selected);
    }

    // Short lists keep the standard height, longer ones grow by n/7 up to double: 10 items give
    // about 1.43, 20 items give 2.
    const float heightScale = numItems < 8 ? 1.0f : juce::jmin (2.0f, (float) numItems / 7.0f);
    showInOverlay (title, std::move (picker), "Close", true, heightScale, juce::Colour (pageColour));
}

void MainComponent::onListPicked (TWList* list)
{
    if (dynamic_cast<TWProgramList*> (list) == nullptr)
    {
        auto* pluginList = dynamic_cast<TWPluginList*> (list);
        // Lists that are neither program nor plugin lists just close the overlay.
        if (pluginList == nullptr)
        {
            closeOverlays();
            return;
        }
        // "None" is the first item; any other pick shows the module's details.
        if (pluginList->getSlotIndex() >= 0)
            setModuleDetailFlag (pluginList->getSlotIndex(), pluginList->getSelectedIndex() > 0);

        // Picking the custom MIDI effects item (id 2) in a MIDI machine slot closes any layer and
        // the tour, empties slots 0..3, and switches to the script editor instead of refreshing.
        if (isMidiMachineSlot (pluginList->getSlot()) && pluginList->getSelectedId() == 2
            && pluginList->getSelectedItemName() == TWPluginListPopulatorHelp::customMidiEffectsItem)
        {
            closeOverlays();
            closeHelp();
            for (int slot = 0; slot < 4; ++slot)
                controller.getSlot (slot).clear();
            setMainContent (sectionFactory.createScriptEditor (*this, controller), false);
            return;
        }
    }
    if (auto* advanced = getAdvancedSection())
        advanced->refresh (true);
    closeOverlays();
}

bool MainComponent::isMidiMachineSlot (const PluginManager* slot) const
{
    // Matches by address against the controller's slots 0..3.
    for (int i = 0; i < 4; ++i)
        if (slot == &controller.getSlot (i))
            return true;
    return false;
}

bool MainComponent::openPluginsPage() { return corvane::openPluginsPage(); }

//==============================================================================
void MainComponent::loadDefaultPatch (bool clearMidiOutputFirst)
{
    if (clearMidiOutputFirst)
        controller.setMidiOutputDevice (nullptr);
    controller.loadPatch ({});
}

bool MainComponent::saveScreenshot()
{
    // One layer is closed first so the snapshot shows less of the dialog.
    closeOverlays();
    const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    const auto file = controller.getUserFolder ("Temp").getChildFile ("screenshot.png");
    // The PNG goes through `AtomicFileWriter`; on failure the path is logged and false is returned
    // without opening anything.
    const bool written = AtomicFileWriter::write (file, [&image] (juce::OutputStream& out) {
        return juce::PNGImageFormat().writeImageToStream (image, out);
    });
    if (! written)
    {
        controller.log ("Could not save screenshot: " + file.getFullPathName());
        return false;
    }
    openUrl (file);
    return true;
}

juce::String MainComponent::getVersionText() const
{
    // Plus-joined parts with spaces turned into '+', for example
    // product+host+version+64-bit+section name+Beta+OS name. The section and Beta parts appear
    // only when they apply.
    auto text = getProductName().replace (" ", "+") + "+" + getHostType() + "+" + corvane::getVersionText() + "+64-bit";
    if (section != nullptr)
        text << "+" << section->getName();
    if (isBetaBuild())
        text << "+Beta";
    return text + "+" + juce::SystemStats::getOperatingSystemName().replace (" ", "+");
}
} // namespace corvane
