/*
 * Shows the main window over a controller that has two user patches written to disk and "Fat Bass"
 * loaded, in one of several patch states. The constructor writes the patch files, loads one and
 * builds the main component with a factory that supplies the program's download component. resized
 * sets the bounds and ticks once, then opens the page or picks the patch the state asks for, lets
 * posted messages run and ticks again. openEditPage, findPanel and pickPatch reach into the
 * component tree by dynamic_cast and give up without error when a part is absent.
 */
#include "PatchScreens.h"

#include "Application/TarnwickInterface.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/PatchEditComponent.h"
#include "Gui/Panels/PatchManagerComponent.h"
#include "Gui/SectionFactory.h"
#include "ScreenController.h"
#include "Updates/Pages/DownloadComponent.h"

namespace corvane::screenshots
{
namespace
{
/** Gives the missing-instrument box the program's download button. */
class DownloadFactory : public SectionFactory
{
public:
    std::unique_ptr<TWComponent> createDownloadComponent (MainComponent& main, TarnwickInterface& controller,
                                                          const juce::String& downloadAddress,
                                                          const juce::String& bankName) override
    {
        return std::make_unique<DownloadComponent> (main, controller, downloadAddress, bankName);
    }
};

class PatchScreen : public juce::Component
{
public:
    PatchScreen (UIResources& resources, PatchScreenState s) : state (s), controller (resources)
    {
        auto& c = controller.get();
        c.rebuildKnownPlugins();
        const auto patches = c.getUserFolder ("Patches");
        // Each patch names a single instrument; "Grand Ballad" is the one picked for the
        // missing-instrument states.
        patches.getChildFile ("Fat Bass.vpatch").replaceWithText ("<patch><instrument-64 value=\"DX10 FM Synth\"/></patch>");
        patches.getChildFile ("Grand Ballad.vpatch")
            .replaceWithText ("<patch><instrument-64 value=\"Grand Deluxe (SFZ)\"/></patch>");
        // The patch list is asked for after the files are written and before "Fat Bass" is loaded
        // by name.
        c.getPatchList (true);
        c.loadPatch ("Fat Bass");
        main = std::make_unique<MainComponent> (c, ModeList(), nullptr, factory);
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    ~PatchScreen() override { main.reset(); }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        main->timerCallback();
        switch (state)
        {
            case PatchScreenState::panel: break;
            case PatchScreenState::editNew: openEditPage (PatchEditComponent::newMode); break;
            case PatchScreenState::editSaveAs: openEditPage (PatchEditComponent::saveAsMode); break;
            case PatchScreenState::editDelete: openEditPage (PatchEditComponent::deleteMode); break;
            case PatchScreenState::editRename:
                // Rename is reached by opening the page in save-as mode and clicking the Rename
                // mode button. Its posted messages then run before the name is typed, with
                // notification on.
                if (auto* page = openEditPage (PatchEditComponent::saveAsMode))
                {
                    page->getModeButton (PatchEditComponent::renameMode).triggerClick();
                    deliverPosted();
                    page->getNameField().setText ("Fat Bass Live", true);
                }
                break;
            case PatchScreenState::missingWithDownload:
            {
                UpdateMessage::List messages;
                messages.add (new UpdateCheckerSampleBankMessage ("dl.vennor.example", "Grand Deluxe", "sfz", "1.0",
                                                                  "https://dl.vennor.example/banks/Grand%20Deluxe.zip",
                                                                  "Vennor"));
                main->handleUpdateMessages (messages);
                pickPatch ("Grand Ballad");
                break;
            }
            case PatchScreenState::missingNoDownload: pickPatch ("Grand Ballad"); break;
            case PatchScreenState::preferences: main->showPreferences (true); break;
        }
        deliverPosted();
        main->timerCallback();
    }

private:
    // Runs the message loop for up to 30 ms, so messages posted by the previous steps are handled
    // before the next one.
    static void deliverPosted() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // Searches only the direct children of the current section and returns the first patch manager
    // found, or nullptr.
    PatchManagerComponent* findPanel() const
    {
        if (auto* section = main->getSection())
            for (auto* child : section->getChildren())
                if (auto* panel = dynamic_cast<PatchManagerComponent*> (child))
                    return panel;
        return nullptr;
    }

    PatchEditComponent* openEditPage (PatchEditComponent::Mode mode)
    {
        main->showInOverlay ("Edit Patch", std::make_unique<PatchEditComponent> (*main, controller.get(), mode), "Close",
                             true, 1.0f, juce::Colour (MainComponent::pageColour));
        deliverPosted();
        // Gives nullptr when there is no overlay or when its embedded component is not an edit
        // page.
        return main->getOverlay() != nullptr ? dynamic_cast<PatchEditComponent*> (main->getOverlay()->getEmbeddedComponent())
                                             : nullptr;
    }

    /** Picks the patch in the chooser as the picker would. */
    void pickPatch (const juce::String& name)
    {
        if (auto* panel = findPanel())
        {
            auto& list = panel->getPatchList();
            for (int i = 0; i < list.getNumItems(); ++i)
                if (list.getItemName (i) == name)
                {
                    // Calls the list's selection handler with the first item of that name; a name
                    // that is not found leaves the selection as it is.
                    list.selectionChanged (nullptr, i);
                    return;
                }
        }
    }

    const PatchScreenState state;
    ScreenController controller;
    DownloadFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makePatchScreen (UIResources& resources, PatchScreenState state)
{
    return std::make_unique<PatchScreen> (resources, state);
}
} // namespace corvane::screenshots
