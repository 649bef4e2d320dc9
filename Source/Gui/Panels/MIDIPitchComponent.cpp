/*
 * Keeps three fixed choosers (bends, legato and after touch) in step with the controller's
 * controls in both directions. Control changes and refresh re-read the control and select the
 * matching item by name, while user picks become controller setter calls. In the bass edition the
 * bends label and list are never made, so each bends path checks for null, and layout, help pages
 * and learn targets skip that row.
 */
#include "Gui/Panels/MIDIPitchComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Platform/ProductIdentity.h"

namespace corvane
{
namespace
{
constexpr int bendsHelpPage = 42, legatoHelpPage = 45, afterTouchHelpPage = 46;
/** The bends item that switches bends off; its id is no range. */
constexpr int bendsDisabledId = 20;
// Legato item ids are the added sustain in milliseconds, except these two, which stand for one
// second and for no limit.
constexpr int legatoOneSecond = 999, legatoInfinite = 1000;

// Adds the items in the given order; their ids, not their positions, carry the values.
void addItems (TWList& list, std::initializer_list<std::pair<const char*, int>> items)
{
    for (const auto& [name, id] : items)
        list.addItem (name, id);
}
} // namespace

MIDIPitchComponent::MIDIPitchComponent (MainComponentBase& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "Articulation", juce::Colour (0xff000000), 0.75f),
      bassEdition (getProductKind() == ProductKinds::bass)
{
    if (! bassEdition)
    {
        bendsLabel = addLabel ("Bends");
        bendsList = addList (main, this, "Pitch bends and Vibrato", false, false, "Pitch bends and Vibrato");
        addItems (*bendsList, { { "Disabled", bendsDisabledId }, { "Bend, Range 2 (Default)", 2 },
                                { "Bend, Range 12", 12 }, { "Bend, Range 1", 1 }, { "Bend, Range 4", 4 },
                                { "Bend, Range 6", 6 } });
    }

    legatoLabel = addLabel ("Legato");
    legatoList = addList (main, this, "Legato / Maximum added sustain", false, false,
                          "Add artificial sustain to each note until the next note appears. When notes connect this "
                          "way, many synths will make smooth legato transitions.");
    addItems (*legatoList, { { "Disabled", 1 }, { "Enabled / No added sustain", 2 }, { "Enabled / 5 ms", 5 },
                             { "Enabled / 10 ms", 10 }, { "Enabled / 20 ms", 20 }, { "Enabled / 50 ms", 50 },
                             { "Enabled / 100 ms", 100 }, { "Enabled / 250 ms", 250 }, { "Enabled / 500 ms", 500 },
                             { "Enabled / 1 second", legatoOneSecond },
                             { "Enabled / Infinite sustain", legatoInfinite } });

    afterTouchLabel = addLabel ("Aftertouch");
    afterTouchList = addList (main, this, "Aftertouch", false, false,
                              "Add MIDI Aftertouch (polyphonic pressure) messages for every note. Some synths will "
                              "react to this with interesting dynamics, for example when palm muting.");
    addItems (*afterTouchList, { { "Disabled", 1 }, { "Enabled", 2 } });

    // refresh runs before the panel registers as an observer, so the first fill comes from reading
    // the controls rather than from a notification.
    refresh();
    c.addControlObserver (this);
}

MIDIPitchComponent::~MIDIPitchComponent() { controller->removeControlObserver (this); }

void MIDIPitchComponent::refresh()
{
    // controlChanged ignores the passed value and re-reads the control, so 0 only fills the
    // argument.
    controlChanged (ControlIds::PitchBends, 0.0f);
    controlChanged (ControlIds::Legato, 0.0f);
    controlChanged (ControlIds::AfterTouch, 0.0f);
}

void MIDIPitchComponent::controlChanged (int controlId, float)
{
    switch (controlId)
    {
        case ControlIds::PitchBends:
        {
            // Null in the bass edition.
            if (bendsList == nullptr)
                return;
            const int mode = bassEdition ? 0 : controller->getControlInt (ControlIds::PitchBends);
            // The range byte of the original patch format is signed.
            const int range = (int) (juce::int8) controller->getControlInt (ControlIds::PitchBendRange);
            // A name that no item carries leaves the list showing that text with no item selected.
            bendsList->selectItemByName (mode <= 0 ? juce::String ("Disabled")
                                                   : "Enabled  (Range " + juce::String (range) + ")");
            break;
        }
        case ControlIds::Legato:
        {
            const int hold = controller->getControlInt (ControlIds::Legato);
            // A stored 0 means legato off. 1000 and above shows as unlimited, and exactly 999
            // picks the one-second item.
            if (hold == 0)
                legatoList->selectItemByName ("Disabled");
            else if (hold >= legatoInfinite)
                legatoList->selectItemByName ("Infinite sustain");
            else if (hold == legatoOneSecond)
                legatoList->selectItemByName ("Enabled / 1 second");
            else
                legatoList->selectItemByName ("Enabled / " + juce::String (hold) + "ms");
            break;
        }
        case ControlIds::AfterTouch:
            // Index 0 is "Disabled" and index 1 is "Enabled"; any positive stored value shows as
            // enabled.
            afterTouchList->setSelectedIndex (controller->getControlInt (ControlIds::AfterTouch) > 0 ? 1 : 0, false);
            break;
        default: break;
    }
}

void MIDIPitchComponent::listChanged (TWList* list)
{
    if (list == nullptr)
        return;
    if (list == bendsList.get())
    {
        // Index 0 is the disabled item (id 20), whose id is no range, so it only turns bends off.
        // Any other item first sets the range from its id. For example, "Bend, Range 12" sets
        // range 12 and then bends mode 2.
        const int index = list->getSelectedIndex();
        if (index > 0 && index < list->getNumItems())
            controller->setPitchBendRange (list->getSelectedId());
        controller->setPitchBends (index == 0 ? 0 : 2);
    }
    else if (list == legatoList.get())
    {
        // Id 1 is "Disabled" and maps to 0, and other ids pass through as the hold. For example,
        // "Enabled / No added sustain" gives 2 and "Enabled / 250 ms" gives 250.
        const int hold = list->getSelectedId();
        controller->setLegato (hold > 1 ? hold : 0);
    }
    else if (list == afterTouchList.get())
    {
        controller->setAfterTouch (list->getSelectedIndex() > 0);
    }
}

void MIDIPitchComponent::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    // The bends help page is registered only where the bends row exists.
    if (bendsList != nullptr)
        helpOwner.addHelpPage (bendsHelpPage, pages, this);
    helpOwner.addHelpPage (legatoHelpPage, pages, this);
    helpOwner.addHelpPage (afterTouchHelpPage, pages, this);
}

juce::Component* MIDIPitchComponent::getLearnTarget (int controlId)
{
    switch (controlId)
    {
        // Null in the bass edition.
        case ControlIds::PitchBends: return bendsList.get();
        case ControlIds::Legato: return legatoList.get();
        case ControlIds::AfterTouch: return afterTouchList.get();
        default: return nullptr;
    }
}

void MIDIPitchComponent::resized()
{
    RackPanel::resized();
    const auto grid = computePanelGrid (getWidth(), getRowHeight());
    const int step = getRowHeight() + getGap();
    int y = getFirstRowY();
    // Without bends, legato moves up to the first row and the last of the three rows stays empty.
    if (bendsList != nullptr)
    {
        placeRow (grid, y, bendsLabel.get(), bendsList.get());
        y += step;
    }
    placeRow (grid, y, legatoLabel.get(), legatoList.get());
    placeRow (grid, y + step, afterTouchLabel.get(), afterTouchList.get());
}
} // namespace corvane
