/*
 * Shows the plugin browser over six plugin descriptions written to the user folder, in one of
 * three states. BrowserFactory replaces only the browser section, giving it a folder chooser that
 * does nothing, no own executable and no default scan folders. resized opens the browser if it is
 * not the current section, stops its timer and lets the tree lay out. It then does one of three
 * things: selects a row and double-clicks a cell, opens a scanner console overlay, or opens the
 * folder manager.
 */
#include "PluginBrowserScreens.h"

#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "Plugins/Browser/PluginBrowser.h"
#include "Plugins/ScreeningList.h"
#include "ScreenController.h"

namespace corvane::screenshots
{
namespace
{
class NoChooser : public FolderChooser
{
public:
    // Ignores the request and never calls the callback.
    void chooseFolder (const juce::String&, const juce::File&, Callback) override {}
};

class BrowserFactory : public SectionFactory
{
public:
    std::unique_ptr<juce::Component> createSection (int kind, MainComponent& main, TarnwickInterface& controller) override
    {
        // Every other section kind comes from the base factory.
        if (kind != pluginBrowserKind)
            return SectionFactory::createSection (kind, main, controller);
        PluginBrowser::Setup setup;
        setup.chooser = std::make_shared<NoChooser>();
        setup.ownExecutable = {};
        setup.scannerOptions.defaultFolders = {};
        return std::make_unique<PluginBrowser> (main, controller, setup);
    }
};

juce::PluginDescription fixture (const juce::String& name, const juce::String& format, bool instrument,
                                 const juce::String& file)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = format;
    d.isInstrument = instrument;
    d.fileOrIdentifier = file;
    d.manufacturerName = "Fixture Works";
    // Both ids come from the name's hash, so "Organ 2" and "Organ 10", which share one file, get
    // ids of their own unless their hashes collide.
    d.uniqueId = d.deprecatedUid = name.hashCode();
    return d;
}

class PluginBrowserScreen : public juce::Component
{
public:
    PluginBrowserScreen (UIResources& resources, PluginBrowserState s) : state (s), controller (resources)
    {
        const auto folder = controller.get().getUserFolder ("Plugins64");
        // Six descriptions, four instruments and two effects; the two organs share Organs.vst3.
        for (const auto& d : { fixture ("Analog Bass Synth", "VST3", true, "/usr/lib/vst3/Analog Bass Synth.vst3"),
                               fixture ("Mellow Keys", "VST3", true, "/usr/lib/vst3/Mellow Keys.vst3"),
                               fixture ("Sub Octaver", "VST3", false, "/usr/lib/vst3/Sub Octaver.vst3"),
                               fixture ("Tape Echo", "VST3", false, "/home/player/.vst3/Tape Echo.vst3"),
                               fixture ("Organ 2", "VST3", true, "/home/player/.vst3/Organs.vst3"),
                               fixture ("Organ 10", "VST3", true, "/home/player/.vst3/Organs.vst3") })
            writeDescriptionFile (folder, d);
        // The list is separated by semicolons and ends with a quoted entry that contains a
        // semicolon of its own.
        controller.get().getSettingsFile().setValue ("pluginFolders64",
                                                     "/home/player/.vst3;/opt/studio/plugins;\"/mnt/audio;old/vst3\"");

        main = std::make_unique<MainComponent> (controller.get(), ModeList(), nullptr, factory);
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    ~PluginBrowserScreen() override { main.reset(); }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        main->timerCallback();
        // Opens the browser only when there is no current section or the current section is of
        // another kind.
        if (main->getSection() == nullptr || dynamic_cast<PluginBrowser*> (main->getSection()) == nullptr)
            main->showPluginBrowser();
        auto* page = dynamic_cast<PluginBrowser*> (main->getSection());
        if (page == nullptr)
            return;
        page->stopTimer();
        // The tree lays its rows out asynchronously.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        if (state == PluginBrowserState::page)
        {
            page->getTable().selectRow (1);
            // A synthetic double click on row 2, column 2 of the all-items model: a mouse event
            // with a click count of 2 and the page as both its component and its originator.
            page->getModel (PluginBrowser::allItem).cellDoubleClicked (2, 2, {
                juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, page, page,
                juce::Time(), {}, juce::Time(), 2, false });
            page->getTable().updateContent(); // the other type of the same file shows it too
        }
        else if (state == PluginBrowserState::scanConsole && main->getOverlay() == nullptr)
        {
            // Built only while no overlay is open, so a later resize does not stack a second
            // console over the first.
            auto console = std::make_unique<PluginBrowser::ScannerConsole>();
            console->helpEditor.setText (PluginBrowser::safeScanHelpText(), false);
            console->appendLog ("Scanning folder: /home/player/.vst3\n"
                                "Found: /home/player/.vst3/Tape Echo.vst3\n"
                                "Found: /home/player/.vst3/Organs.vst3\n"
                                "Scanning: VST3_TapeEcho\n"
                                "... OK\n"
                                "Scanning: VST3_Organs\n");
            main->showInOverlay ("Scanning for your Plugins", std::move (console), "Close", false, 1.0f,
                                 juce::Colour (0x00000000));
            main->setMessageBoxCloseVisible (false);
        }
        else if (state == PluginBrowserState::folderManager && main->getOverlay() == nullptr)
        {
            page->buttonClicked (&page->getButton (PluginBrowser::pluginFoldersButton));
            // The manager's second row is selected only if clicking the button produced a manager.
            if (auto* manager = page->getFolderManager())
                manager->getList().selectRow (1);
        }
        main->timerCallback();
    }

private:
    const PluginBrowserState state;
    ScreenController controller;
    BrowserFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makePluginBrowserScreen (UIResources& resources, PluginBrowserState state)
{
    return std::make_unique<PluginBrowserScreen> (resources, state);
}
} // namespace corvane::screenshots
