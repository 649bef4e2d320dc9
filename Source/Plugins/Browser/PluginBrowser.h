#pragma once

#include "Application/ModuleList.h"
#include "Gui/SectionComponent.h"
#include "Plugins/Browser/FolderChooser.h"
#include "Plugins/Browser/PluginCategories.h"
#include "Plugins/Browser/PluginFolderManager.h"
#include "Plugins/Browser/PluginListModel.h"
#include "Plugins/PluginScanner.h"

#include <array>
#include <memory>

namespace corvane
{
class ItemLabel;
class MainComponent;
class PluginCategoryItem;
class TWButton;

/** What the page reaches outside itself; tests replace it. */
struct PluginBrowserSetup
{
    std::shared_ptr<FolderChooser> chooser = std::make_shared<SystemFolderChooser>();
    /** The program that a safe scan starts for each plug-in; empty: none. */
    juce::String ownExecutable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    /** Taken for every scan, with the user's folders filled in. */
    PluginScanner::Options scannerOptions;
};

/** The plug-in manager page: every module from outside the program's own
    code (scanned plug-ins, SFZ banks, MIDI machines, impulse responses) in a
    category tree and a table, and the buttons that clear and scan the
    plug-ins and choose the folders they come from. A scan that the timer
    sees running shows its lines in a console overlay; after every scan the
    lists are rebuilt, also after one that ended between two ticks.

    Note recognition is paused while the page exists. Message thread only; the
    scanner's line queue and running state are read by the 100 ms timer.
*/
class PluginBrowser : public SectionComponent, public juce::Button::Listener, public juce::Timer
{
public:
    using Setup = PluginBrowserSetup;

    /** The console overlay of a running scan: the scanner's lines and a help text. */
    class ScannerConsole : public juce::Component
    {
    public:
        ScannerConsole();
        /** Its overlay is transparent: the console brings its own page colour. */
        void paint (juce::Graphics& g) override;
        void resized() override;
        /** Appends to the log and shows its end. */
        void appendLog (const juce::String& text);

        juce::String log;
        juce::TextEditor logEditor, helpEditor;
    };

    enum ButtonIndex
    {
        clearButton,
        safeScanButton,
        unsafeScanButton,
        scanOneFileButton,
        pluginFoldersButton,
        sfzFolderButton,
        cabinetFolderButton,
        reverbFolderButton,
        numButtons
    };

    /** The tree's items below the hidden root, in the order they are made. */
    enum ItemIndex
    {
        allItem,
        instrumentsItem,
        vstiItem,
        effectsItem,
        vstItem,
        sfzItem,
        impulseResponsesItem,
        cabinetsItem,
        reverbsItem,
        midiMachinesItem,
        numItems
    };

    PluginBrowser (MainComponent& main, TarnwickInterface& controller, Setup setup = {});
    ~PluginBrowser() override;

    void startScan (bool safe);
    void scanOneFile();
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void resized() override;
    /** The help over the category tree, the table and the button row. */
    HelpComponent* createHelpComponent (int firstPageIndex) override;
    using SectionComponent::createHelpComponent;

    /** Reloads, sorts and splits the lists; the table shows "All" again. */
    void refreshLists();

    static juce::String safeScanHelpText();
    static juce::String unsafeScanHelpText();

    //==============================================================================
    juce::Label& getHeading() const noexcept { return *heading; }
    juce::Button& getButton (int index) const noexcept;
    juce::Button& getCloseButton() const noexcept;
    juce::TableListBox& getTable() noexcept { return table; }
    juce::TreeView& getTree() noexcept { return tree; }
    PluginCategoryItem& getItem (int index) const noexcept { return *items[(size_t) index]; }
    PluginCategoryItem& getRootItem() const noexcept { return *root; }
    PluginListModel& getModel (int index) const noexcept { return *models[(size_t) index]; }
    ItemLabel* getHighlightedLabel() const noexcept { return highlighted; }
    const ModuleList& getCombinedList() const noexcept { return combined; }
    const PluginCategoryLists& getCategoryLists() const noexcept { return categories; }
    const HiddenPluginSet& getHiddenPlugins() const noexcept { return hidden; }
    PluginScanner* getScanner() const noexcept { return scanner.get(); }
    ScannerConsole* getConsole() const noexcept { return console.getComponent(); }
    PluginFolderManager* getFolderManager() const noexcept { return folderManager.getComponent(); }
    bool isScanRunning() const noexcept { return scanRunning; }

private:
    void buildTree();
    void chooseContentFolder (const juce::String& title, void (TarnwickInterface::*setter) (const juce::String&));
    void scanChosenFile (const juce::File& file);
    void showError (const juce::String& text);
    juce::String productText() const;

    MainComponent& main;
    const Setup setup;

    std::unique_ptr<juce::Label> heading;
    std::array<std::unique_ptr<TWButton>, numButtons> buttons;
    std::unique_ptr<CloseButton> closeButton;

    // The lists and models outlive the table and the tree that show them.
    ModuleList combined;
    HiddenPluginSet hidden;
    PluginCategoryLists categories;
    std::array<std::unique_ptr<PluginListModel>, numItems> models;
    ItemLabel* highlighted = nullptr;
    std::unique_ptr<PluginCategoryItem> root;
    std::array<PluginCategoryItem*, numItems> items {};
    juce::TableListBox table;
    juce::TreeView tree;

    juce::Component::SafePointer<PluginFolderManager> folderManager;
    /** From the start of a scan until the lists are rebuilt after it: a scan
        can begin and end between two ticks (an empty folder), and it has
        emptied and written the screening folder all the same. */
    bool scanStarted = false;
    /** While the console of a scan seen running is shown. */
    bool scanRunning = false;
    juce::Component::SafePointer<ScannerConsole> console;
    std::unique_ptr<PluginScanner> scanner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginBrowser)
};
} // namespace corvane
