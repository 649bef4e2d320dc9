#pragma once

#include "Application/TarnwickInterfaceObserver.h"
#include "Gui/Panels/RackPanel.h"
#include "Gui/TWList.h"

#include <memory>

namespace corvane
{
class MainComponent;
class TWButton;
class UpdateCheckerSampleBankMessage;

/** The current patch's name as the patch pages show and treat it: "Default"
    before any patch was loaded (the empty name loads the default patch). */
juce::String getShownPatchName (const TarnwickInterface& controller);

/** The rack panel "Patch": the current patch in a chooser that loads the
    patch the user picks, and the New, Delete and Save buttons that open the
    patch edit page over the window.

    The chooser mirrors the controller's cached patch list and current patch
    after every refresh; the panel keeps no list of its own. A patch whose
    instrument is not installed still loads; the user is then told, and
    offered the sample bank's download when the update information lists it.

    The panel follows the controller as an observer from the end of its
    construction to the start of its destruction. Message thread only.
*/
class PatchManagerComponent : public RackPanel,
                              public TWListListener,
                              public juce::Button::Listener,
                              public TarnwickInterfaceObserver
{
public:
    /** The box embedded below the missing-instrument message: the download
        component of one sample bank, 20 rows wide and 3.5 rows high. Without
        a download component (the program gives none) the box stays empty. */
    class InstrumentsDownloadComponent : public TWComponent
    {
    public:
        InstrumentsDownloadComponent (MainComponent& mainComponent, TarnwickInterface& controller,
                                      const UpdateCheckerSampleBankMessage& sampleBank);
        ~InstrumentsDownloadComponent() override;

        void resized() override;

        /** Null when the program makes no download component. */
        TWComponent* getDownloadComponent() const noexcept { return download.get(); }

    private:
        std::unique_ptr<TWComponent> download;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentsDownloadComponent)
    };

    static constexpr int helpPage = 37;

    PatchManagerComponent (MainComponent& mainComponent, TarnwickInterface& controller);
    ~PatchManagerComponent() override;

    /** Refills the chooser from the controller's cached list and selects the
        current patch ("Default" before any load) by its exact name, else the
        first item, without loading anything. */
    void refreshPatchList();
    void refresh() override;

    void patchChanged() override;
    void buttonClicked (juce::Button* button) override;
    void listChanged (TWList* list) override;

    void resized() override;
    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    int getNumRows() override { return 2; }

    TWList& getPatchList() const noexcept { return *patchList; }
    TWButton& getNewButton() const noexcept { return *newButton; }
    TWButton& getDeleteButton() const noexcept { return *deleteButton; }
    TWButton& getSaveButton() const noexcept { return *saveButton; }

private:
    void loadChosenPatch();
    void reportMissingInstrument (const juce::String& instrument);

    MainComponent& mainComponent;
    std::unique_ptr<TWButton> newButton, deleteButton, saveButton;
    std::unique_ptr<TWList> patchList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchManagerComponent)
};
} // namespace corvane
