#pragma once

#include "Application/TarnwickInterfaceObserver.h"
#include "Gui/AdvancedSection.h"
#include "Gui/Panels/AdvancedGrid.h"
#include "Gui/Panels/MIDILearnComponent.h"
#include "Gui/Panels/RackPanel.h"

#include <memory>
#include <optional>

namespace corvane
{
class FooterComponent;
class HelpRackComponent;
class LogoAreaComponent;
class MainComponent;
class MessageOverlay;
class PluginDetailsComponent;
class TopRightComponent;

/** The "Advanced" screen, the section the main component shows for normal
    work: the whole rack. It builds the rack's children, lays them out on its
    grid (`computeAdvancedGrid`), re-reads them from the controller after
    every patch change and on request, spreads their live updates over the
    main component's 33 ms tick so that no tick touches more than two of
    them, collects their help pages, and opens the module picker of a slot.

    A MIDI-learn overlay opened over the screen deletes itself when closed;
    one still open when the screen goes is deleted first, so that its
    buttons never outlive the panels they cover. While open it covers the
    whole screen and is laid out again with it.

    Rack panels that are not built yet stay null and are passed over
    everywhere (refresh, update, layout, help, the module pickers); a missing
    panel keeps its place in the grid with height 0.

    The screen is a controller observer from the end of its construction
    until the start of its destruction. Message thread only.
*/
class AdvancedControlComponent : public SectionComponent, public TarnwickInterfaceObserver, public AdvancedSection
{
public:
    /** The panels whose live displays one tick of `update` drives. */
    enum class UpdateGroup
    {
        trackingAndAudio,
        instrumentAndAmp,
        mixer,
        topRight,
        velocity
    };

    AdvancedControlComponent (MainComponent& mainComponent, TarnwickInterface& controller);
    ~AdvancedControlComponent() override;

    //==============================================================================
    /** Re-reads every panel; `rebuildModules` rebuilds the module strip's
        columns, otherwise the screen and the strip are only laid out again. */
    void refresh (bool rebuildModules) override;
    /** After the module of `slot` was replaced in place: the panel showing
        that slot (amp for 10, mixer for 12 and 13) re-reads, then the screen
        and the module strip are laid out again. */
    void refreshSlot (int slot) override;
    /** Opens the picker of the list that chooses the module of `slot` (0..13). */
    void showModuleChooser (int slot) override;
    /** Covers the screen with a new MIDI-learn overlay (in place of one
        still open), which takes the keyboard focus. */
    void showMidiLearn() override;
    void refreshFooter() override;
    void layoutTopRight() override;

    //==============================================================================
    bool hasHelpPages() override { return true; }
    /** The help over this screen's pages; a negative `firstPageIndex`
        counts from the last page. */
    HelpComponent* createHelpComponent (int firstPageIndex) override;
    using TWComponent::createHelpComponent;
    void update() override;
    void layoutChildren() override;
    void resized() override;

    void patchChanged() override;
    /** Shows the name of the patch that a program change chose. */
    void programChangeReceived (const juce::String& pendingPatchName) override;

    //==============================================================================
    /** The help ids of the screen's pages in order: the introduction, the
        panels' pages in rack order, the tracking advice and the about page,
        registering the explained parts on the way. */
    HelpPageList collectHelpPages();

    /** Which panels tick number `counter` (counted from 1) updates. */
    static UpdateGroup getUpdateGroup (unsigned int counter) noexcept;

    /** The panel whose lists choose the module of `slot`; none outside 0..13. */
    static std::optional<AdvancedPart> getSlotListOwner (int slot) noexcept;

    /** The widget that shows control `controlId` (a `ControlIds` value),
        for MIDI learn; null when the screen shows none. */
    juce::Component* getLearnTarget (int controlId) const;
    /** The MIDI interface panel's button that opens MIDI learn, or null. */
    juce::Button* getMidiLearnButton() const;
    /** The overlay last opened, while it is open; else null. */
    MIDILearnComponent* getMidiLearn() const noexcept { return midiLearn.getComponent(); }

    /** The number of `update` calls so far. */
    unsigned int getUpdateCounter() const noexcept { return updateCounter; }

    LogoAreaComponent& getLogoArea() const noexcept { return *logoArea; }
    FooterComponent& getFooter() const noexcept { return *footer; }
    HelpRackComponent& getHelpRack() const noexcept { return *helpRack; }
    TopRightComponent& getTopRight() const noexcept { return *topRight; }
    MessageOverlay& getMessageOverlay() const noexcept { return *messageOverlay; }
    PluginDetailsComponent& getModuleDetails() const noexcept { return *moduleDetails; }

    /** The rack panel in that place of the grid, null while not built or for
        a part that is no rack panel. */
    RackPanel* getRackPanel (AdvancedPart part) const noexcept;

private:
    /** Places the panels and the frame's parts on the grid. */
    void placeParts();

    MainComponent& mainComponent;

    std::unique_ptr<RackPanel> trackingPanel;
    std::unique_ptr<RackPanel> audioPanel;
    std::unique_ptr<TopRightComponent> topRight;
    std::unique_ptr<RackPanel> midiPanel;
    std::unique_ptr<FooterComponent> footer;
    std::unique_ptr<HelpRackComponent> helpRack;
    std::unique_ptr<RackPanel> instrumentPanel;
    std::unique_ptr<RackPanel> ampPanel;
    std::unique_ptr<RackPanel> velocityPanel;
    std::unique_ptr<RackPanel> articulationPanel;
    std::unique_ptr<RackPanel> midiMachinesPanel;
    std::unique_ptr<RackPanel> mixerPanel;
    std::unique_ptr<LogoAreaComponent> logoArea;
    std::unique_ptr<PluginDetailsComponent> moduleDetails;
    std::unique_ptr<RackPanel> patchPanel;
    std::unique_ptr<MessageOverlay> messageOverlay;

    /** The MIDI-learn overlay last opened; it deletes itself when closed. */
    juce::Component::SafePointer<MIDILearnComponent> midiLearn;

    /** Unsigned, so that it wraps after 2^32 ticks without undefined
        behaviour; 2^32 is a multiple of 8, so the rotation runs on unbroken. */
    unsigned int updateCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedControlComponent)
};
} // namespace corvane
