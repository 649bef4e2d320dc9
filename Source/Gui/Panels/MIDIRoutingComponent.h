#pragma once

#include "Gui/Panels/RackPanel.h"
#include "Gui/TWList.h"

#include <memory>

namespace corvane
{
class TWButton;
class TWPluginList;

/** The rack panel "MIDI Interface": the MIDI output port, the external MIDI
    controller (an input device) that steers the rack and changes patches,
    the channel that input listens to, and the button that opens MIDI learn.

    The choices are stored by the controller ("midioutput", "midiinput",
    "midiinputchannel"); the panel keeps no copy and shows them as of its last
    `refresh`. The program's own output port is never offered as a
    controller, so the program cannot listen to itself.

    Message thread only.
*/
class MIDIRoutingComponent : public RackPanel,
                             public TWListListener,
                             public juce::Button::Listener
{
public:
    static constexpr const char* noControllerItem = "No MIDI Controller";
    /** The channel item that listens to every channel; it stands for the stored 0. */
    static constexpr int anyChannelId = 17;

    MIDIRoutingComponent (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~MIDIRoutingComponent() override;

    void refresh() override;
    int getNumRows() override { return 4; }
    void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) override;
    void resized() override;

    void listChanged (TWList* list) override;
    void buttonClicked (juce::Button* button) override;

    TWPluginList& getOutputList() const noexcept { return *outputList; }
    TWList& getControllerList() const noexcept { return *controllerList; }
    TWList& getChannelList() const noexcept { return *channelList; }
    TWButton& getLearnButton() const noexcept { return *learnButton; }

private:
    MainComponentBase& mainComponent;
    // Kept apart from the section's owned children, so that the background
    // bands run down the whole panel.
    std::unique_ptr<juce::Label> outputLabel, controlLabel, channelLabel, learnLabel;
    std::unique_ptr<TWPluginList> outputList;
    std::unique_ptr<TWList> controllerList, channelList;
    std::unique_ptr<TWButton> learnButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIRoutingComponent)
};
} // namespace corvane
