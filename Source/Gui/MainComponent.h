#pragma once

#include "Engine/Platform/PlatformObserver.h"
#include "Gui/DialogListener2.h"
#include "Gui/MainComponentBase.h"
#include "Gui/MessageBoxComponent.h"
#include "Gui/ModeEntry.h"
#include "Gui/TWShadeComponent.h"
#include "Updates/TWUpdateChecker.h"

#include <array>
#include <memory>

namespace corvane
{
class AdvancedSection;
class HelpComponent;
class PluginManager;
class SectionFactory;
class TarnwickInterface;

/** The main window's one content component: it shows one section at a time
    (normally the advanced screen), the overlay page and the message box
    above it with the shade behind them, the interactive help, and drives
    the whole interface with a 33 ms timer that also ticks the controller.

    Sections and pages come from the SectionFactory the program gives it.
    Boxes requested with showMessageBox wait for the next tick; confirm boxes
    and overlays are shown at once. At most one overlay and one message box
    exist.

    Message thread only.
*/
class MainComponent : public MainComponentBase,
                      public juce::Timer,
                      public DialogListener2,
                      public juce::Button::Listener,
                      public PlatformObserver,
                      public juce::KeyListener,
                      public UpdateMessageReceiver
{
public:
    static constexpr int timerMilliseconds = 33;
    static constexpr int numModuleSlots = 20;
    static constexpr juce::uint32 backgroundColour = 0xff202020, pageColour = 0xff3c3c3c;

    MainComponent (TarnwickInterface& controller, const ModeList& modes, UpdateCheckerThread* updateThread,
                   SectionFactory& factory);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    HelpComponent* createHelpComponent (int pageId) override;
    /** The setting "helpLinkDomain". */
    juce::String getHelpLinkDomain() const override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void buttonClicked (juce::Button* button) override;
    void dialogFinished (int, bool) override {}
    void applicationBackground() override {}
    void applicationActivated() override;

    //==============================================================================
    // Sections
    /** Installs a new section (always taking the component); false when help,
        an overlay or a message box is in the way. */
    bool setMainContent (std::unique_ptr<juce::Component> component, bool closeFirst);
    void deleteMainContent();
    bool showUpdatesPage (bool closeFirst);
    void showPluginBrowser();
    std::unique_ptr<juce::Component> createSection (int kind);

    void refreshSections();
    void refreshSlot (int slot);
    void showModuleChooser (int slot);
    void showMidiLearn();

    void showModuleDetails (int slot);
    void setModuleDetailFlag (int slot, bool shown);
    bool getModuleDetailFlag (int slot) const;
    int getCurrentModuleDetail() const noexcept { return currentModuleDetail; }
    /** Makes `slot` the current module column without touching any flag. */
    void setCurrentModuleDetail (int slot) noexcept { currentModuleDetail = slot; }
    /** Whether several module columns may be expanded at once ("pluginvisibility" above 1). */
    bool hasMultipleModuleDetails() const noexcept { return multipleModuleDetails; }
    void setMultipleModuleDetails (bool multiple) noexcept { multipleModuleDetails = multiple; }

    //==============================================================================
    // Help
    void showHelp();
    void closeHelp();
    bool isHelpMode() const noexcept { return helpMode; }
    void setHelpMode (bool on);
    void helpTopicChosen (int index);

    //==============================================================================
    // Layout
    int getNumLines() const noexcept { return numLines; }
    int getRowUnit() const { return getRowHeight() / 6; }
    void setNumLines (int lines);

    //==============================================================================
    // Update messages
    void handleUpdateMessages (const UpdateMessage::List& messages) override;
    UpdateCheckerNewVersionMessage* findNewVersionMessage() const;
    UpdateCheckerSampleBankMessage* findSampleBankUpdate (const juce::String& name) const;
    void startUpdateCheckOnce();
    bool hasUpdateCheckFailed() const noexcept { return updateCheckFailed; }
    const UpdateMessage::List& getUpdateMessages() const noexcept { return updateMessages; }
    TWUpdateChecker& getUpdateChecker() noexcept { return updateChecker; }

    //==============================================================================
    // Overlays and boxes
    bool showInOverlay (const juce::String& title, std::unique_ptr<juce::Component> component,
                        const juce::String& closeText, bool shadeClicksClose, float heightScale,
                        juce::Colour colour) override;
    void showMessageBox (const juce::String& title, const juce::String& text, int dialogId,
                         DialogListener2* listener) override;
    void showComponentMessageBox (const juce::String& title, const juce::String& text,
                                  std::unique_ptr<juce::Component> component, const juce::String& buttonText);
    bool showConfirmBox (const juce::String& title, const juce::String& text, int dialogId, DialogListener2* listener);
    void closeOverlays() override;
    bool isOverlayOpen() const noexcept { return overlay != nullptr || messageBox != nullptr; }
    void setMessageBoxCloseVisible (bool visible);
    void showPreferences (bool);
    /** A first click on the list of another slot that holds a module shows
        that slot's details; otherwise the picker opens in an overlay. */
    void showListPicker (TWSelectionSliderListener* listener, const juce::String& title, TWList* list) override;
    /** Updates the module details and closes the picker. The custom-effects
        item of a MIDI-machine list empties the four MIDI-machine slots and
        opens the script editor instead. */
    void onListPicked (TWList* list) override;
    bool openPluginsPage() override;

    //==============================================================================
    // Utilities
    void loadDefaultPatch (bool clearMidiOutputFirst);
    /** Writes the picture of the window to "Temp/screenshot.png" in the user
        folder and opens it; false (logged) when it could not be written. */
    bool saveScreenshot();
    juce::String getVersionText() const;

    juce::Component* getSection() const noexcept { return section.get(); }
    AdvancedSection* getAdvancedSection() const;
    MessageBoxComponent* getOverlay() const noexcept { return overlay.get(); }
    MessageBoxComponent* getMessageBox() const noexcept { return messageBox.get(); }
    MessageBoxComponent* getPendingMessageBox() const noexcept { return pendingMessageBox.get(); }
    TWShadeComponent& getShade() noexcept { return *shade; }
    juce::Component* getHelpOverlay() const;
    juce::Button& getCloseButton() const;
    const ModeList& getModeList() const noexcept { return modeList; }
    TarnwickInterface& getController() const noexcept { return controller; }
    SectionFactory& getSectionFactory() const noexcept { return sectionFactory; }

private:
    int getScreenClass() const;
    void installPendingMessageBox();
    void centre (juce::Component& box) const;
    void putShadeOnTop (bool clicksClose);
    void deleteHelpOverlay();
    bool isMidiMachineSlot (const PluginManager* slot) const;

    TarnwickInterface& controller;
    SectionFactory& sectionFactory;
    std::unique_ptr<juce::Component> section;
    std::unique_ptr<TWShadeComponent> shade;
    std::unique_ptr<MessageBoxComponent> overlay;
    std::unique_ptr<MessageBoxComponent> messageBox;
    std::unique_ptr<TWComponent::CloseButton> closeButton;
    ModeList modeList;
    std::unique_ptr<HelpComponent> helpOverlay;
    std::unique_ptr<MessageBoxComponent> pendingMessageBox;
    HelpTopicList helpTopics;
    int numLines = 25;
    bool helpMode = false;
    bool updateCheckStarted = false;
    bool updateCheckFailed = false;
    bool newVersionShown = false;
    TWUpdateChecker updateChecker;
    std::array<bool, numModuleSlots> moduleDetailFlags {};
    bool multipleModuleDetails = true;
    int currentModuleDetail = 5;
    UpdateMessage::List updateMessages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace corvane
