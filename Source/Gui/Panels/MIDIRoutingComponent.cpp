/*
 * Fills and reads the MIDI interface panel. The output list fills itself through its MIDI
 * populator. The controller and channel lists are rebuilt in refresh from the audio system's input
 * names and the stored channel. User picks go straight to the controller's setters, and the learn
 * button opens MIDI learn through the main component's advanced section.
 */
#include "Gui/Panels/MIDIRoutingComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/AdvancedSection.h"
#include "Gui/MainComponent.h"
#include "Gui/PanelGrid.h"
#include "Gui/TWButton.h"
#include "Gui/TWPluginList.h"
#include "Gui/TWPluginListPopulatorMidi.h"

#include <array>
#include <cmath>

namespace corvane
{
namespace
{
constexpr int outputHelpPage = 52;
constexpr int controllerHelpPage = 25;
} // namespace

MIDIRoutingComponent::MIDIRoutingComponent (MainComponentBase& main, TarnwickInterface& c)
    : RackPanel (c, c.getResources()->baseColour, "MIDI Interface", juce::Colour (0xff000000), 0.75f),
      mainComponent (main)
{
    outputLabel = addLabel ("Output");
    outputList = addPluginList (main, "Select MIDI Output", "Select a device to send MIDI to.");
    outputList->addPopulator (std::make_unique<TWPluginListPopulatorMidi> (c));
    outputList->setRepaintsOnMouseActivity (false);
    outputList->setWithSearch (false);

    controlLabel = addLabel ("Control");
    controllerList = addList (main, this, "Select MIDI controller", false, false,
                              "Select MIDI controller. You can use any connected external MIDI device to control "
                              "settings and change patches.");

    channelLabel = addLabel ("Channel");
    channelList = addList (main, this, "Select MIDI control channel", false, false, "MIDI controller channel.");
    // The omni item comes first (index 0) but carries id 17, so ids 1 to 16 are the channel
    // numbers themselves.
    channelList->addItem ("Any / Omni", anyChannelId);
    for (int channel = 1; channel <= 16; ++channel)
        channelList->addItem ("Channel " + juce::String (channel), channel);

    // An empty label keeps the learn button in the controls column like the other rows.
    learnLabel = addLabel ({});
    learnButton = addButton (this, "MIDI Learn",
                             "Control parameters with a MIDI controller. Assign MIDI CC messages to various parameters.");
    refresh();
}

MIDIRoutingComponent::~MIDIRoutingComponent() = default;

void MIDIRoutingComponent::refresh()
{
    auto* audioSystem = controller->getAudioSystemManager();

    // Rebuilt on every refresh from the current input names, with the no-controller item always
    // first as id 1.
    controllerList->clear();
    controllerList->addItem (noControllerItem, 1);
    if (audioSystem != nullptr)
    {
        // The sequencer lists the program's own output port among the inputs.
        const auto ownPort = getProductName() + " out";
        const auto inputs = audioSystem->getMidiInputNames();
        // Ids are the input's position plus 2, so a skipped own port leaves a gap rather than
        // shifting later ids. For example, inputs A, own port and B get ids 2 and 4.
        for (int i = 0; i < inputs.size(); ++i)
            if (inputs[i] != ownPort)
                controllerList->addItem (inputs[i], i + 2);
    }

    // Selection is by name. With no audio system or no open input, the "No MIDI Controller" item
    // (id 1) is selected.
    const auto openInput = audioSystem != nullptr ? audioSystem->getMidiInputName() : juce::String();
    if (openInput.isNotEmpty())
        controllerList->selectItemByName (openInput);
    else
        controllerList->setSelectedId (1, false);

    const int channel = controller->getSettingsFile().getIntValue ("midiinputchannel", 0);
    // A stored 0 or any other non-positive value selects the omni item at index 0.
    if (channel <= 0)
        channelList->setSelectedIndex (0, false);
    else
        channelList->selectItemByName ("Channel " + juce::String (channel));

    outputList->refreshItems();
}

void MIDIRoutingComponent::listChanged (TWList* list)
{
    // The controller is given the item's name, not its id.
    if (list == controllerList.get())
        controller->setMidiInput (list->getSelectedItemName());
    else if (list == channelList.get())
        controller->setMidiInputChannel (list->getSelectedId() == anyChannelId ? 0 : list->getSelectedId());
}

void MIDIRoutingComponent::buttonClicked (juce::Button* button)
{
    if (button != learnButton.get())
        return;
    // mainComponent is held as the base type. When it is not a MainComponent, or it has no
    // advanced section, the click does nothing.
    if (auto* main = dynamic_cast<MainComponent*> (&mainComponent))
        if (auto* advanced = main->getAdvancedSection())
            advanced->showMidiLearn();
}

void MIDIRoutingComponent::addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages)
{
    helpOwner.addHelpPage (outputHelpPage, pages, this);
    helpOwner.addHelpPage (controllerHelpPage, pages, this);
}

void MIDIRoutingComponent::resized()
{
    SectionComponent::resized();
    const int row = getRowHeight(), gap = getGap();
    const auto grid = computePanelGrid (getWidth(), row);
    // For example, gap 10 gives lift 6, so the first row starts at y 16.
    const int lift = (int) std::round (0.6 * gap);

    int y = gap + lift;
    const std::array<std::pair<juce::Component*, juce::Component*>, 4> rows { {
        { outputLabel.get(), outputList.get() },
        { controlLabel.get(), controllerList.get() },
        { channelLabel.get(), channelList.get() },
        { learnLabel.get(), learnButton.get() },
    } };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Only the fourth row, the learn button, gets the extra lift below the even step.
        if (i == 3)
            y += lift;
        rows[i].first->setBounds (grid.label.getX(), y, grid.label.getWidth(), row);
        rows[i].second->setBounds (grid.controls.getX(), y, grid.controls.getWidth(), row);
        y += row + gap;
    }
}
} // namespace corvane
