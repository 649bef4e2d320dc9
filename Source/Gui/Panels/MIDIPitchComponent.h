#pragma once

#include "Application/ControlValues.h"
#include "Gui/Panels/RackPanel.h"
#include "Gui/TWList.h"

#include <memory>

namespace corvane
{
/** The rack panel "Articulation": pitch bends and their range (controls 5
    and 6; not in the bass edition, whose controller keeps bends off),
    legato with its added sustain (control 8) and after touch (control 7),
    each a chooser of fixed items.

    A stored value that no item names exactly (any legato time, any bend
    range) shows as text of its own with no item selected. A MIDI
    controller's change of the bend range alone leaves the bends text as it
    is until the next `refresh`. Control observer from the end of its
    constructor to the start of its destructor.

    Message thread only.
*/
class MIDIPitchComponent : public RackPanel,
                           public TWListListener,
                           public ControlValues::ControlObserver
{
public:
    MIDIPitchComponent (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~MIDIPitchComponent() override;

    void refresh() override;
    /** Only the id matters: the panel re-reads the control. */
    void controlChanged (int controlId, float normalisedValue) override;
    void listChanged (TWList* list) override;

    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    /** Three in every edition: the bass edition leaves the bends row empty. */
    int getNumRows() override { return 3; }
    void resized() override;
    juce::Component* getLearnTarget (int controlId) override;

    /** Null in the bass edition. */
    TWList* getBendsList() const noexcept { return bendsList.get(); }
    TWList& getLegatoList() const noexcept { return *legatoList; }
    TWList& getAfterTouchList() const noexcept { return *afterTouchList; }

private:
    // Kept apart from the section's owned children, so that the background
    // bands run down the whole panel.
    std::unique_ptr<juce::Label> bendsLabel, legatoLabel, afterTouchLabel;
    std::unique_ptr<TWList> bendsList, legatoList, afterTouchList;
    const bool bassEdition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIPitchComponent)
};
} // namespace corvane
