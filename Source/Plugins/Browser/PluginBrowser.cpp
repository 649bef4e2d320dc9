/*
 * Builds the plug-in manager page: a category tree on the left, a table on the right and a row of
 * eight buttons above them, all fed from lists the controller loads. `refreshLists` gathers every
 * module into one combined list, sorts it by name and splits it into category lists, which the
 * per-item models show when a tree row is clicked. The buttons start scans, a single-file scan or
 * folder choosers, whose callbacks hold a `SafePointer` and so do nothing once the page is gone. A
 * 100 ms timer moves the scanner's lines into a console overlay and rebuilds the lists when the
 * scan stops. Recognition is suspended by the constructor and resumed by the destructor.
 */
#include "Plugins/Browser/PluginBrowser.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/CloseButton.h"
#include "Gui/MainComponent.h"
#include "Gui/TWButton.h"
#include "Plugins/Browser/ItemLabel.h"
#include "Plugins/Browser/PluginCategoryItem.h"
#include "Plugins/Browser/PluginFolderManager.h"
#include "Plugins/ScreeningList.h"

namespace corvane
{
namespace
{
// The caption and tooltip of one button in the row.
struct ButtonText
{
    const char* text;
    const char* tooltip;
};

// Entries follow `ButtonIndex`, because the constructor gives button i the text at index i.
const std::array<ButtonText, PluginBrowser::numButtons> buttonTexts { {
    { "Clear", "Clear all plugins" },
    { "Scan (safe)", "Safe scan for all plugins in known plugin locations. Remember to set a plugin folder if your "
                     "plugins are in non-standard locations." },
    { "Scan (unsafe)", "Unsafe scan for all plugins in known plugin locations. Remember to set a plugin folder if "
                       "your plugins are in non-standard locations." },
    { "Scan one file", "Add a single plugin by selecting a file" },
    { "Plugin Folders", "Select the folders where your audio plugins reside." },
    { "SFZ Folder", "Select the folder where your SFZ samplebanks reside" },
    { "Cabinet IR Folder", "Select the folder where your Cabinet Impulse Response files reside." },
    { "Reverb IR Folder", "Select the folder where your Reverb Impulse Response files reside." },
} };

// The closing paragraph of both scan help texts, with the product name filled in.
juce::String missedPluginsText()
{
    return "\n\nIn case you miss some plugins: make sure you added your plugin folder and that you run the matching "
           "32/64 bit version of "
         + getProductName()
         + ". (32-bit plugins are only visible to 32-bit hosts and 64-bit plugins are only visible to 64-bit hosts).";
}
} // namespace

//==============================================================================
PluginBrowser::ScannerConsole::ScannerConsole()
{
    // The log does not wrap, so each scanner line stays on one row; the help text below does wrap.
    logEditor.setMultiLine (true, false);
    logEditor.setReadOnly (true);
    helpEditor.setMultiLine (true, true);
    helpEditor.setReadOnly (true);
    // Transparent background and outline, so the help text sits directly on the page colour that
    // `paint` fills.
    helpEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    helpEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    // The text colour is picked to contrast with the page colour.
    helpEditor.setColour (juce::TextEditor::textColourId, MessageBoxComponent::textColourFor (juce::Colour (MainComponent::pageColour)));
    addAndMakeVisible (logEditor);
    addAndMakeVisible (helpEditor);
    setSize (600, 400);
}

void PluginBrowser::ScannerConsole::paint (juce::Graphics& g) { g.fillAll (juce::Colour (MainComponent::pageColour)); }

void PluginBrowser::ScannerConsole::resized()
{
    // The log takes all but the bottom 140 px; the help fills what is left. For the default 600 x
    // 400 the log spans y 10 to 270, so the help starts at 280 and is 110 px high.
    logEditor.setBounds (10, 10, getWidth() - 20, getHeight() - 140);
    const int top = logEditor.getBottom() + 10;
    helpEditor.setBounds (10, top, getWidth() - 20, getHeight() - top - 10);
}

// The whole log is kept and set again on each call, then the caret goes to the end so the newest
// lines are in view.
void PluginBrowser::ScannerConsole::appendLog (const juce::String& text)
{
    log += text;
    logEditor.setText (log, false);
    logEditor.moveCaretToEnd();
}

//==============================================================================
PluginBrowser::PluginBrowser (MainComponent& m, TarnwickInterface& c, Setup s)
    : SectionComponent (c, juce::Colour(), juce::String(), juce::Colour (0xff000000), 0.0f), main (m), setup (std::move (s))
{
    setName ("PluginBrowser");
    // Paired with `resumeRecognition` in the destructor, so recognition stays paused for exactly
    // the page's lifetime.
    controller->suspendRecognition();

    heading = addLabelWithFont ("Manage Plugins  (add 3rd party instrument- and effect-plugins here)", resources->bodyFont);
    heading->setJustificationType (juce::Justification::centred);
    heading->setColour (juce::Label::textColourId, juce::Colour (isLightBackground() ? 0xff555555 : 0xffb0b0b0));

    // Button i takes caption and tooltip i, so `buttons` and `buttonTexts` share the `ButtonIndex`
    // order.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i] = addButton (this, buttonTexts[i].text, buttonTexts[i].tooltip);
    closeButton = addCloseButton (this);

    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xffffffff));
    tree.setColour (juce::TreeView::backgroundColourId, juce::Colour (0xffffffff));
    addOnTop (table);
    addOnTop (tree);
    // The models must exist before `refreshLists`, which reads `models[allItem]` to put it in the
    // table.
    buildTree();

    refreshLists();
    // Drives `timerCallback`, which watches the scanner and shows its console.
    startTimer (100);
}

PluginBrowser::~PluginBrowser()
{
    // The timer stops first so no tick touches the scanner or lists during teardown; the views
    // then drop their model and root before the scanner is destroyed.
    stopTimer();
    table.setModel (nullptr);
    tree.setRootItem (nullptr);
    controller->resumeRecognition();
    scanner.reset();
}

void PluginBrowser::buildTree()
{
    // One model per tree item, in `ItemIndex` order, all sharing the resources and the
    // hidden-plugin set.
    for (auto& model : models)
        model = std::make_unique<PluginListModel> (*resources, hidden);

    // Row i lists the categories shown by item i; "Instruments", for example, gathers VST and
    // Audio Unit instruments and SFZ banks.
    const std::array<std::vector<PluginCategory>, numItems> shown { {
        { vstInstrumentCategory, audioUnitInstrumentCategory, vstEffectCategory, audioUnitEffectCategory, sfzCategory,
          midiMachineCategory, cabinetCategory, reverbCategory },
        { vstInstrumentCategory, audioUnitInstrumentCategory, sfzCategory },
        { vstInstrumentCategory },
        { vstEffectCategory, audioUnitEffectCategory },
        { vstEffectCategory },
        { sfzCategory },
        { cabinetCategory, reverbCategory },
        { cabinetCategory },
        { reverbCategory },
        { midiMachineCategory },
    } };
    for (size_t i = 0; i < shown.size(); ++i)
        for (const auto category : shown[i])
            models[i]->addList (categories[(size_t) category]);

    // `parent` is an `ItemIndex` that must come before the item's own index, because
    // `items[parent]` has to exist when the child is added; every entry in `layout` meets this.
    struct Item
    {
        const char* name;
        bool mayContainSubItems;
        int parent; // -1: the root
    };
    const std::array<Item, numItems> layout { {
        { "All Plugins and Samplebanks", true, -1 },
        { "Instruments", true, allItem },
        { "VSTi", false, instrumentsItem },
        { "Effects", true, allItem },
        { "VST", false, effectsItem },
        { "SFZ", false, instrumentsItem },
        { "Impulse Responses", true, allItem },
        { "Cabinets", false, impulseResponsesItem },
        { "Reverbs", false, impulseResponsesItem },
        { "Midi Machines", false, allItem },
    } };

    // The hidden root has no model; its children appear as the top level.
    root = std::make_unique<PluginCategoryItem> (*resources, "Root", true, &table, nullptr, highlighted);
    for (size_t i = 0; i < layout.size(); ++i)
    {
        // `addSubItem` hands ownership to the parent item, so `items` holds only non-owning
        // pointers.
        auto* item = new PluginCategoryItem (*resources, layout[i].name, layout[i].mayContainSubItems, &table,
                                             models[i].get(), highlighted);
        items[i] = item;
        (layout[i].parent < 0 ? root.get() : items[(size_t) layout[i].parent])->addSubItem (item);
    }
    tree.setRootItem (root.get());
    tree.setRootItemVisible (false);
    // The four containers start open, so every category is visible at once.
    for (const auto open : { allItem, instrumentsItem, effectsItem, impulseResponsesItem })
        items[(size_t) open]->setOpen (true);
}

// The index is not checked and must lie in 0 to `numButtons` - 1.
juce::Button& PluginBrowser::getButton (int index) const noexcept { return *buttons[(size_t) index]; }

juce::Button& PluginBrowser::getCloseButton() const noexcept { return *closeButton; }

//==============================================================================
void PluginBrowser::refreshLists()
{
    // The loaders append to the emptied list; their order does not matter because the list is
    // sorted by name afterwards.
    combined.clear();
    controller->loadKnownPluginFiles (combined);
    controller->loadSfzSampleBanks (combined);
    controller->discoverMidiMachines (combined);
    controller->loadCabinetFolder (combined);
    controller->loadReverbFolder (combined);
    combined.sortByName();
    // Refills every category list from the sorted combined list.
    distributeByCategory (combined, categories);

    table.updateContent();
    auto* all = models[allItem].get();
    // When the table shows another category's model it is switched back to "All", and the
    // highlighted tree label, shared with every item, is cleared.
    if (table.getModel() != all)
    {
        table.setModel (all);
        table.updateContent();
        // The highlight would name a category the table no longer shows.
        if (highlighted != nullptr)
            highlighted->setHighlight (false);
        highlighted = nullptr;
    }
    table.repaint();
}

//==============================================================================
void PluginBrowser::buttonClicked (juce::Button* button)
{
    // The close button deletes the main content and returns at once.
    if (button == closeButton.get())
    {
        main.deleteMainContent();
        return;
    }

    if (button == buttons[clearButton].get())
    {
        // Clearing deletes the plugins folder, rebuilds the known plugins from what is left and
        // reloads the lists.
        getPluginsFolder().deleteRecursively();
        controller->rebuildKnownPlugins();
        refreshLists();
    }
    else if (button == buttons[safeScanButton].get() || button == buttons[unsafeScanButton].get())
    {
        startScan (button == buttons[safeScanButton].get());
    }
    else if (button == buttons[scanOneFileButton].get())
    {
        scanOneFile();
    }
    else if (button == buttons[pluginFoldersButton].get())
    {
        // The folder manager starts from the stored setting and writes it back in its destructor;
        // `folderManager` is a `SafePointer`, so it turns null once the overlay deletes it.
        const auto stored = controller->getSettingsFile().getValue (PluginFolderManager::settingKey);
        auto manager = std::make_unique<PluginFolderManager> (main, *controller, stored, setup.chooser);
        folderManager = manager.get();
        main.showInOverlay ("Scan these folders for plugins:", std::move (manager), juce::String(), true, 1.0f,
                            juce::Colour (0x00000000));
    }
    else if (button == buttons[sfzFolderButton].get())
    {
        chooseContentFolder ("Select a folder where you have your SFZ samplebank files.", &TarnwickInterface::setSfzFolder);
    }
    else if (button == buttons[cabinetFolderButton].get())
    {
        chooseContentFolder ("Select a folder where you have your Cabinet IR files.", &TarnwickInterface::setCabinetFolder);
    }
    else if (button == buttons[reverbFolderButton].get())
    {
        chooseContentFolder ("Select a folder where you have your Reverb IR files.", &TarnwickInterface::setReverbFolder);
    }
}

// `setter` is the controller member that stores the chosen path; a cancelled dialog yields an
// empty path and changes nothing.
void PluginBrowser::chooseContentFolder (const juce::String& title,
                                         void (TarnwickInterface::*setter) (const juce::String&))
{
    setup.chooser->chooseFolder (title, juce::File(),
                                 [self = SafePointer<PluginBrowser> (this), setter] (const juce::File& chosen)
                                 {
                                     if (self == nullptr || chosen.getFullPathName().isEmpty())
                                         return;
                                     (self->controller->*setter) (chosen.getFullPathName());
                                     // Reloads so the contents of the new folder appear at once.
                                     self->refreshLists();
                                 });
}

// The product name, the version text and "Standalone", separated by spaces.
juce::String PluginBrowser::productText() const { return getProductName() + " " + getVersionText() + " Standalone"; }

// An error box with no callback.
void PluginBrowser::showError (const juce::String& text) { main.showMessageBox ("Error", text, 0, nullptr); }

//==============================================================================
void PluginBrowser::startScan (bool safe)
{
    // A safe scan needs this program's own path to hand to the scanner; an unsafe scan needs none.
    if (safe && setup.ownExecutable.isEmpty())
    {
        showError ("Could not open " + productText() + " 64-bit");
        return;
    }

    // A running safe scan stops within about 100 ms of its scanner's deletion.
    scanner.reset();
    // A copy of the setup's options, with the folders read from the setting at scan time so edits
    // made in the folder manager are used.
    auto options = setup.scannerOptions;
    options.pluginFolders = controller->getSettingsFile().getValue (PluginFolderManager::settingKey);
    scanner = std::make_unique<PluginScanner> (options);
    // `start` returns an error text, empty on success; the safe scan gets the executable path, the
    // unsafe one an empty string.
    const auto result = scanner->start (safe ? setup.ownExecutable : juce::String());
    if (result.isNotEmpty())
        showError (result);
    else
        scanStarted = true;
}

void PluginBrowser::scanOneFile()
{
    if (setup.ownExecutable.isEmpty())
    {
        showError ("Could not open " + productText());
        return;
    }
    // A Linux VST3 plug-in is a folder, and the system's dialogs choose files or folders, never both.
    setup.chooser->chooseFolder ("Add Plugin", juce::File(),
                                 [self = SafePointer<PluginBrowser> (this)] (const juce::File& chosen)
                                 {
                                     // Ignored when the page is gone or the dialog was cancelled.
                                     if (self != nullptr && chosen.getFullPathName().isNotEmpty())
                                         self->scanChosenFile (chosen);
                                 });
}

void PluginBrowser::scanChosenFile (const juce::File& file)
{
    // Scans the chosen path into the user's "Plugins64" folder; only on success are the known
    // plugins rebuilt and the lists reloaded.
    if (scanSingleFile (controller->getUserFolder ("Plugins64"), file.getFullPathName()))
    {
        controller->rebuildKnownPlugins();
        refreshLists();
    }
    else
    {
        showError ("Could not open " + file.getFullPathName());
    }
}

//==============================================================================
void PluginBrowser::timerCallback()
{
    // The running state first: lines pushed after the drain belong to a scan
    // that still counts as running, so none is left behind when it ends.
    const bool running = scanner != nullptr && (scanner->isTimerRunning() || scanner->isThreadRunning());

    // Lines are taken only while a console is shown; the rest stay queued in the scanner.
    if (console != nullptr && scanner != nullptr)
    {
        juce::String text;
        for (juce::String line; scanner->getLines().pop (line) != 0;)
            text << line << "\n";
        // All lines of one tick go to the console together, so its text is set once per tick.
        if (text.isNotEmpty())
            console->appendLog (text);
    }

    // After a scan ends the lists are rebuilt once; if its console was shown, its close button
    // comes back and the console stays open for reading.
    if (! running && scanStarted)
    {
        scanStarted = false;
        controller->rebuildKnownPlugins();
        refreshLists();
        if (scanRunning)
        {
            scanRunning = false;
            main.setMessageBoxCloseVisible (true);
            console = nullptr;
        }
    }
    else if (running && ! scanRunning)
    {
        // On the first tick a scan is seen running, the console opens; a scanner whose thread runs
        // gets the safe help text, one only running its timer the unsafe text.
        scanRunning = true;
        auto newConsole = std::make_unique<ScannerConsole>();
        newConsole->helpEditor.setText (scanner->isThreadRunning() ? safeScanHelpText() : unsafeScanHelpText(), false);
        console = newConsole.get();
        main.showInOverlay ("Scanning for your Plugins", std::move (newConsole), "Close", false, 1.0f,
                            juce::Colour (0x00000000));
        // The console cannot be closed during the scan; the end-of-scan branch shows its close
        // button again.
        main.setMessageBoxCloseVisible (false);
    }
}

juce::String PluginBrowser::safeScanHelpText()
{
    return "The safe scanner can handle plugins that crash, hang or cause other problems during the scan. The fast "
           "scanner cannot deal with plugin problems and may crash "
         + getProductName()
         + ". Dodgy plugins may cause error messages to pop up and block the scanner, so please close any dialogs "
           "that pops up."
         + missedPluginsText();
}

juce::String PluginBrowser::unsafeScanHelpText()
{
    return "The unsafe scanner cannot handle dodgy plugins and if a plugin crash it will take down " + getProductName()
         + " with it. Dodgy plugins may cause error messages to pop up and block the scanner, so please close any "
           "dialogs that pops up."
         + missedPluginsText();
}

//==============================================================================
void PluginBrowser::resized()
{
    SectionComponent::resized();
    // `r` is the row height and `g` a gap of one sixth of it; with r = 30, g = 5, `rowAndHalf` =
    // 45 and `buttonTop` = 59.
    const int r = getRowHeight(), g = r / 6, w = getWidth(), h = getHeight();
    const int rowAndHalf = (int) (1.5 * r), buttonTop = (int) (1.3 * r) + 4 * g;

    heading->setBounds (0, 0, w, rowAndHalf);

    // Eight buttons share the width less nine gaps; they touch, except for 3 gaps after Clear and
    // after Scan one file, which group them. With w = 1000 and g = 5, each is 119 px wide.
    const int b = (w - 9 * g) / 8;
    int x = g;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->setBounds (x, buttonTop, b, r);
        x += b + (i == clearButton || i == scanOneFileButton ? 3 * g : 0);
    }
    // A square close button at the top right.
    closeButton->setBounds (w - rowAndHalf - r / 6, r / 6, rowAndHalf, rowAndHalf);

    // The tree and table start below the button row and take the height left.
    const int top = (int) (1.3 * r) + rowAndHalf + 3 * g, height = h - 2 * g - buttonTop - r;
    tree.setBounds (g, top, w / 4, height);
    const int tableX = w / 4 + 2 * g;
    table.setBounds (tableX, top, w - tableX - g, height);

    auto& header = table.getHeader();
    // The columns are built again on every resize, so their widths follow the page; all but "File"
    // keep their width as their minimum, and "File" may shrink to an eighth of the width.
    header.removeAllColumns();
    header.addColumn ("Show", PluginListModel::showColumn, w / 20, w / 20);
    header.addColumn ("Name", PluginListModel::nameColumn, w / 4, w / 4);
    header.addColumn ("Format", PluginListModel::formatColumn, w / 8, w / 8);
    header.addColumn ("File", PluginListModel::fileColumn, w / 4, w / 8);
    table.setHeaderHeight (r);
    // At least 1 px, so a very small row height still gives a valid table row.
    table.setRowHeight (juce::jmax (1, (int) (0.8 * r)));
}

HelpComponent* PluginBrowser::createHelpComponent (int firstPageIndex)
{
    HelpPageList pages;
    addHelpPage (76, pages, &tree);
    addHelpPage (77, pages, &table);
    // The third page covers the whole button row, from Clear to the Reverb IR folder button.
    addHelpPage (78, pages, buttons[clearButton].get(), buttons[reverbFolderButton].get());
    const auto screenClass = controller->getPlatformKind();
    // A small screen has no room beside the explained part: its texts take the whole width.
    const auto width = screenClass == 1 ? main.getWidth() : 2 * main.getWidth() / 3;
    return SectionComponent::createHelpComponent ("Plugin Manager, Interactive Help Pages", width, pages, firstPageIndex,
                                                  screenClass);
}
} // namespace corvane
