/*
 * Builds and owns the rack panels and the frame parts of the Advanced screen, and routes each
 * request to them. `refresh`, `update`, `placeParts` and the help collection each walk the panels
 * in a fixed order and skip any null one. `placeParts` turns the panels' row counts into bounds
 * through `computeAdvancedGrid`. The MIDI-learn overlay is held only through a `SafePointer`: the
 * screen deletes it when it is replaced or when the screen itself goes, and the overlay deletes
 * itself when closed.
 */
#include "Gui/Panels/AdvancedControlComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/Editors/PluginDetailsComponent.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/AmpOutputComponent.h"
#include "Gui/Panels/AudioDeviceSettingsComponent.h"
#include "Gui/Panels/FooterComponent.h"
#include "Gui/Panels/HelpRackComponent.h"
#include "Gui/Panels/InstrumentOutputComponent.h"
#include "Gui/Panels/LogoAreaComponent.h"
#include "Gui/Panels/MasterOutputComponent.h"
#include "Gui/Panels/MessageOverlay.h"
#include "Gui/Panels/MIDILearnComponent.h"
#include "Gui/Panels/MIDIMachineComponent.h"
#include "Gui/Panels/MIDIPitchComponent.h"
#include "Gui/Panels/MIDIRoutingComponent.h"
#include "Gui/Panels/MIDIVelocityComponent.h"
#include "Gui/Panels/PatchManagerComponent.h"
#include "Gui/Panels/RecognitionComponent2.h"
#include "Gui/Panels/TopRightComponent.h"
#include "Gui/TWButton.h"
#include "Gui/TWList.h"

namespace corvane
{
namespace
{
// Lets the update ticks pass over panels that are not built without testing each one at the call
// site.
void updateIfPresent (TWComponent* child)
{
    if (child != nullptr)
        child->update();
}
} // namespace

AdvancedControlComponent::AdvancedControlComponent (MainComponent& main, TarnwickInterface& c)
    : SectionComponent (c, c.getResources()->baseColour, {}, juce::Colour (0x00000000), 0.75f), mainComponent (main)
{
    setName ("Advanced");

    helpRack = std::make_unique<HelpRackComponent> (main, c);
    addOnTop (*helpRack);
    topRight = std::make_unique<TopRightComponent> (main, c);
    addOnTop (*topRight);
    footer = std::make_unique<FooterComponent> (main, c);
    addOnTop (*footer);
    logoArea = std::make_unique<LogoAreaComponent> (c);
    addOnTop (*logoArea);
    moduleDetails = std::make_unique<PluginDetailsComponent> (main, c);
    addOnTop (*moduleDetails);

    // Stores the panel in its member slot before adding it, so the reference passed to `addOnTop`
    // stays owned by the slot.
    const auto addPanel = [this] (std::unique_ptr<RackPanel>& slot, std::unique_ptr<RackPanel> panel)
    {
        slot = std::move (panel);
        addOnTop (*slot);
    };
    addPanel (patchPanel, std::make_unique<PatchManagerComponent> (main, c));
    addPanel (audioPanel, std::make_unique<AudioDeviceSettingsComponent> (main, c));
    addPanel (midiPanel, std::make_unique<MIDIRoutingComponent> (main, c));
    addPanel (ampPanel, std::make_unique<AmpOutputComponent> (main, c));
    addPanel (trackingPanel, std::make_unique<RecognitionComponent2> (main, c));
    addPanel (velocityPanel, std::make_unique<MIDIVelocityComponent> (c));
    addPanel (articulationPanel, std::make_unique<MIDIPitchComponent> (main, c));
    addPanel (midiMachinesPanel, std::make_unique<MIDIMachineComponent> (main, c));
    addPanel (instrumentPanel, std::make_unique<InstrumentOutputComponent> (main, c));
    addPanel (mixerPanel, std::make_unique<MasterOutputComponent> (main, c));

    // Registered only after every child exists, so an observer callback never finds a null frame
    // part.
    c.addObserver (this);

    // Added without being made visible; it stays hidden until `programChangeReceived` asks it to
    // show a message.
    messageOverlay = std::make_unique<MessageOverlay> (*resources);
    addChildComponent (*messageOverlay);

    // The first full read, which also builds the module strip's columns.
    refresh (true);
}

AdvancedControlComponent::~AdvancedControlComponent()
{
    // The overlay's buttons listen to the panels' widgets: it goes first.
    delete midiLearn.getComponent();

    // Leaving the observer list before any child is reset means no controller callback can reach a
    // half-destroyed screen.
    controller->removeObserver (this);
    controller->log ("Close Advanced Control", false);

    // Children are reset explicitly, in this order, before the members' automatic destruction,
    // which would run in reverse declaration order.
    messageOverlay.reset();
    patchPanel.reset();
    moduleDetails.reset();
    logoArea.reset();
    mixerPanel.reset();
    midiMachinesPanel.reset();
    articulationPanel.reset();
    velocityPanel.reset();
    ampPanel.reset();
    instrumentPanel.reset();
    helpRack.reset();
    footer.reset();
    midiPanel.reset();
    topRight.reset();
    audioPanel.reset();
    trackingPanel.reset();
}

//==============================================================================
void AdvancedControlComponent::refresh (bool rebuildModules)
{
    // Repaints the help rack's tooltip so that it shows the re-read state too.
    helpRack->getTooltip().repaint();

    // The order here fixes which panels re-read first; null panels are skipped.
    for (auto* panel : { audioPanel.get(), midiPanel.get(), patchPanel.get(), trackingPanel.get(), velocityPanel.get(),
                         articulationPanel.get(), midiMachinesPanel.get(), instrumentPanel.get(), ampPanel.get(),
                         mixerPanel.get() })
        if (panel != nullptr)
            panel->refresh();

    logoArea->refresh();
    footer->refresh();
    // Both lay this screen out again before the strip, so the strip is measured in its new place.
    if (rebuildModules)
        moduleDetails->rebuildModules();
    else
        moduleDetails->relayout();
}

void AdvancedControlComponent::refreshSlot (int slot)
{
    // Only slots 10, 12 and 13 cause a panel to re-read; any other slot only lays the strip out
    // again.
    if (slot == 10 && ampPanel != nullptr)
        ampPanel->refresh();
    else if ((slot == 12 || slot == 13) && mixerPanel != nullptr)
        mixerPanel->refresh();
    moduleDetails->relayout();
}

std::optional<AdvancedPart> AdvancedControlComponent::getSlotListOwner (int slot) noexcept
{
    // The ranges are checked in order: 0..3 midi machines, 4..6 instrument, 7..10 amp, and 11..13
    // mixer. Slot 5 gives instrument, slot 11 mixer, and slot 14 or -1 nothing.
    if (slot < 0 || slot > 13)
        return std::nullopt;
    if (slot <= 3)
        return AdvancedPart::midiMachines;
    if (slot <= 6)
        return AdvancedPart::instrument;
    if (slot <= 10)
        return AdvancedPart::amp;
    return AdvancedPart::mixer;
}

void AdvancedControlComponent::showModuleChooser (int slot)
{
    const auto owner = getSlotListOwner (slot);
    if (! owner.has_value())
        return;
    // Does nothing if the owning panel is not built or has no list for that slot.
    if (auto* panel = getRackPanel (*owner))
        if (auto* list = panel->getSlotList (slot))
            list->openPicker();
}

void AdvancedControlComponent::showMidiLearn()
{
    // Only the newest overlay is known to the screen; an older one would
    // outlive it.
    delete midiLearn.getComponent();
    // Created with `new` and held only by the `SafePointer`, which becomes null once the overlay
    // deletes itself.
    auto* overlay = new MIDILearnComponent (mainComponent, *this, *controller);
    midiLearn = overlay;
    addAndMakeVisible (overlay);
    overlay->cover (getLocalBounds());
    // Focus is taken only while the overlay is really on screen, for example not while the screen
    // itself is hidden.
    if (overlay->isShowing())
        overlay->grabKeyboardFocus();
}

juce::Component* AdvancedControlComponent::getLearnTarget (int controlId) const
{
    // The first panel in this order that shows the control wins, so a control shown by two panels
    // is learned on the earlier one.
    for (auto* panel : { trackingPanel.get(), velocityPanel.get(), articulationPanel.get(), instrumentPanel.get(),
                         ampPanel.get(), mixerPanel.get() })
        if (panel != nullptr)
            if (auto* target = panel->getLearnTarget (controlId))
                return target;
    return nullptr;
}

juce::Button* AdvancedControlComponent::getMidiLearnButton() const
{
    // Null when the MIDI panel is not built or is not a `MIDIRoutingComponent`.
    auto* midi = dynamic_cast<MIDIRoutingComponent*> (midiPanel.get());
    return midi != nullptr ? &midi->getLearnButton() : nullptr;
}

void AdvancedControlComponent::refreshFooter() { footer->refresh(); }

void AdvancedControlComponent::layoutTopRight() { topRight->layoutChildren(); }

//==============================================================================
HelpPageList AdvancedControlComponent::collectHelpPages()
{
    // The product kind chooses between paired help ids: intro 1 or 0, and advice 7 or 6.
    const auto bass = getProductKind() == ProductKinds::bass;
    HelpPageList pages;
    pages.add (bass ? 1 : 0);
    if (audioPanel != nullptr)
        audioPanel->addHelpMarkers (*this, pages);
    // Page 14 is registered between the audio panel's pages and the patch panel's pages, with the
    // patch and mixer panels passed along.
    addHelpPage (14, pages, patchPanel.get(), mixerPanel.get());
    for (auto* panel : { patchPanel.get(), trackingPanel.get(), velocityPanel.get(), articulationPanel.get() })
        if (panel != nullptr)
            panel->addHelpMarkers (*this, pages);
    addHelpPage (47, pages, midiMachinesPanel.get());
    for (auto* panel : { instrumentPanel.get(), ampPanel.get(), mixerPanel.get(), midiPanel.get() })
        if (panel != nullptr)
            panel->addHelpMarkers (*this, pages);
    pages.add (bass ? 7 : 6);
    pages.add (9);
    return pages;
}

HelpComponent* AdvancedControlComponent::createHelpComponent (int firstPageIndex)
{
    const auto pages = collectHelpPages();
    // A negative index counts back from the end: with 20 pages, -1 gives 19, the about page. An
    // index still negative after this is passed on as it is.
    if (firstPageIndex < 0)
        firstPageIndex += pages.size();
    const auto platformKind = controller->getPlatformKind();
    // A small screen has no room beside the explained part: its texts take the whole width.
    const auto width = platformKind == 1 ? mainComponent.getWidth() : 2 * mainComponent.getWidth() / 3;
    // The width, a whole or two thirds of the main component, and the platform kind go to the base
    // `createHelpComponent` along with the pages.
    return TWComponent::createHelpComponent (getProductName() + ", Advanced Mode, Interactive Help Pages", width, pages,
                                             firstPageIndex, platformKind);
}

//==============================================================================
AdvancedControlComponent::UpdateGroup AdvancedControlComponent::getUpdateGroup (unsigned int counter) noexcept
{
    // Odd counters cycle through four groups and every even counter updates velocity. So the
    // velocity panel runs every second tick, each other group once every eight, and no tick runs
    // more than two panels: counter 1 gives tracking and audio, 2 velocity, 3 instrument and amp,
    // 7 top right.
    switch (counter % 8)
    {
        case 1: return UpdateGroup::trackingAndAudio;
        case 3: return UpdateGroup::instrumentAndAmp;
        case 5: return UpdateGroup::mixer;
        case 7: return UpdateGroup::topRight;
        default: return UpdateGroup::velocity;
    }
}

void AdvancedControlComponent::update()
{
    // Incremented before use, so the very first tick is counter 1.
    ++updateCounter;
    switch (getUpdateGroup (updateCounter))
    {
        case UpdateGroup::trackingAndAudio:
            updateIfPresent (trackingPanel.get());
            updateIfPresent (audioPanel.get());
            break;
        case UpdateGroup::instrumentAndAmp:
            updateIfPresent (instrumentPanel.get());
            updateIfPresent (ampPanel.get());
            break;
        case UpdateGroup::mixer: updateIfPresent (mixerPanel.get()); break;
        case UpdateGroup::topRight: topRight->update(); break;
        case UpdateGroup::velocity: updateIfPresent (velocityPanel.get()); break;
    }
}

//==============================================================================
RackPanel* AdvancedControlComponent::getRackPanel (AdvancedPart part) const noexcept
{
    // Every enumerator is listed and there is no default; a part that is no rack panel falls
    // through to null.
    switch (part)
    {
        case AdvancedPart::audioInterface: return audioPanel.get();
        case AdvancedPart::midiInterface: return midiPanel.get();
        case AdvancedPart::patch: return patchPanel.get();
        case AdvancedPart::tracking: return trackingPanel.get();
        case AdvancedPart::articulation: return articulationPanel.get();
        case AdvancedPart::velocity: return velocityPanel.get();
        case AdvancedPart::midiMachines: return midiMachinesPanel.get();
        case AdvancedPart::instrument: return instrumentPanel.get();
        case AdvancedPart::amp: return ampPanel.get();
        case AdvancedPart::mixer: return mixerPanel.get();
        case AdvancedPart::footer:
        case AdvancedPart::logoArea:
        case AdvancedPart::helpRack:
        case AdvancedPart::topRight:
        case AdvancedPart::moduleDetails:
        case AdvancedPart::count: break;
    }
    return nullptr;
}

void AdvancedControlComponent::resized()
{
    // The base lays itself out first, then the children are placed on the new size.
    SectionComponent::resized();
    layoutChildren();
}

void AdvancedControlComponent::layoutChildren()
{
    placeParts();
    // After the panels: its buttons are laid over the controls where they are now.
    if (midiLearn != nullptr)
        midiLearn->cover (getLocalBounds());
}

void AdvancedControlComponent::placeParts()
{
    using P = AdvancedPart;
    // The audio and MIDI interface panels appear only in help mode; the grid is told so it can
    // give them room.
    const auto settingsColumn = mainComponent.isHelpMode();

    AdvancedGridInput input;
    input.width = getWidth();
    input.height = getHeight();
    input.rowHeight = getRowHeight();
    input.settingsColumn = settingsColumn;
    for (auto part : { P::audioInterface, P::midiInterface, P::patch, P::tracking, P::articulation, P::velocity,
                       P::midiMachines, P::instrument, P::amp, P::mixer })
        if (auto* panel = getRackPanel (part))
            input[part] = panel->getNumRows();

    const auto grid = computeAdvancedGrid (input);
    // Without a grid, nothing moves and the interface panels keep their current visibility.
    if (! grid.has_value())
        return;

    for (auto* panel : { audioPanel.get(), midiPanel.get() })
        if (panel != nullptr)
            panel->setVisible (settingsColumn);

    const auto place = [&grid] (juce::Component* child, P part)
    {
        // A part the grid gives no rectangle keeps its previous bounds.
        if (child != nullptr && (*grid)[part].has_value())
            child->setBounds (*(*grid)[part]);
    };
    for (auto part : { P::audioInterface, P::midiInterface, P::patch, P::tracking, P::articulation,
                       P::velocity, P::midiMachines, P::instrument, P::amp, P::mixer })
        place (getRackPanel (part), part);
    place (footer.get(), P::footer);
    place (logoArea.get(), P::logoArea);
    place (helpRack.get(), P::helpRack);
    place (topRight.get(), P::topRight);
    place (moduleDetails.get(), P::moduleDetails);
}

// A patch change needs the module strip's columns rebuilt, not just laid out again.
void AdvancedControlComponent::patchChanged() { refresh (true); }

void AdvancedControlComponent::programChangeReceived (const juce::String& pendingPatchName)
{
    messageOverlay->showMessage (pendingPatchName);
}
} // namespace corvane
