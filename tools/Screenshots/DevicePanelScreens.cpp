#include "DevicePanelScreens.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Devices/MidiPortSystem.h"
#include "Gui/Panels/AudioDeviceSettingsComponent.h"
#include "Gui/Panels/MIDIRoutingComponent.h"
#include "Gui/Panels/RecognitionComponent2.h"
#include "Gui/Panels/TuningComponent.h"
#include "ScreenController.h"

#include <cstdlib>

namespace corvane::screenshots
{
namespace
{
class NoPorts final : public MidiPortSystem
{
public:
    juce::Array<Port> listOutputs() override { return {}; }
    MidiOutputDevice::Ptr openOutput (const Port&) override { return nullptr; }
    bool canCreateOwnPort() override { return false; }
    MidiOutputDevice::Ptr createOwnPort (const juce::String&) override { return nullptr; }
};

/** A device layer that reports one running interface and never opens anything. */
class ShownAudioSystem final : public AudioSystemManager
{
public:
    ShownAudioSystem (Processor2& engine, const juce::String& name)
        : AudioSystemManager (engine, name, std::make_unique<NoPorts>())
    {
    }

    std::unique_ptr<juce::XmlElement> createStateXml() override { return nullptr; }
    juce::String startAudio() override { return {}; }
    juce::String stopAudio() override { return {}; }
    void restartAudio() override {}
    juce::String getDeviceTypeName() override { return "ALSA"; }
    juce::StringArray getDeviceNames (bool) override { return { "USB Audio Interface", "HDA Intel PCH" }; }
    juce::String getCurrentDeviceName (bool) override { return "USB Audio Interface"; }
    int getInputChannel() override { return 0; }
    int getOutputChannelPair() override { return 0; }
    juce::StringArray getInputChannelNames() override { return { "in 1", "in 2" }; }
    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2", "out 3", "out 4" }; }
    int getSampleRate() override { return 48000; }
    int getBufferSize() override { return 128; }
    juce::String setDevices (const juce::String&, const juce::String&) override { return {}; }
    juce::String setInputChannel (int) override { return {}; }
    juce::String setOutputChannelPair (int) override { return {}; }
    juce::String setSampleRate (int, int) override { return {}; }
    juce::String setBufferSize (int) override { return {}; }
    juce::StringArray getMidiInputNames() override { return { "Midi Through Port-0", "Keys" }; }
    juce::String getMidiInputName() override { return "Keys"; }
    bool setMidiInput (const juce::String&) override { return true; }
};

/** A screen over a controller of the edition in a temporary user folder. */
class PanelScreen : public juce::Component
{
public:
    PanelScreen (UIResources& resources, int kind, juce::Colour background) : main (&resources), colour (background)
    {
        ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        resources.setRowHeight (26);
        controller = std::make_unique<TarnwickInterface> (
            kind, "", "1.2.1", false, "Standalone",
            [] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement*, juce::Logger*) {
                return std::make_unique<ShownAudioSystem> (engine, name);
            },
            &resources);
    }

    ~PanelScreen() override
    {
        panels.clear();
        controller.reset();
        home.deleteRecursively();
    }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

protected:
    template <typename Panel>
    Panel& add (std::unique_ptr<Panel> panel)
    {
        addAndMakeVisible (*panel);
        auto& added = *panel;
        panels.push_back (std::move (panel));
        return added;
    }

    const juce::File home { juce::File::createTempFile ("screens") };
    std::unique_ptr<TarnwickInterface> controller;
    SilentMainComponent main;
    std::vector<std::unique_ptr<juce::Component>> panels;
    const juce::Colour colour;
};

class TuningPageScreen final : public PanelScreen
{
public:
    explicit TuningPageScreen (UIResources& resources) : PanelScreen (resources, ProductKinds::guitar, juce::Colour (0xff3c3c3c))
    {
        page = &add (std::make_unique<TuningComponent> (main, *controller));
    }

    void resized() override { page->setBounds (getLocalBounds()); }

private:
    TuningComponent* page = nullptr;
};

class DevicePanelsScreen final : public PanelScreen
{
public:
    DevicePanelsScreen (UIResources& resources, int kind) : PanelScreen (resources, kind, juce::Colour (0xff242424))
    {
        audio = &add (std::make_unique<AudioDeviceSettingsComponent> (main, *controller));
        midi = &add (std::make_unique<MIDIRoutingComponent> (main, *controller));
        tracking = &add (std::make_unique<RecognitionComponent2> (main, *controller));
    }

    void resized() override
    {
        // The settings column beside the patch column, as on the Advanced screen.
        const int row = audio->getRowHeight(), gap = row / 6;
        const int width = (getWidth() - 3 * gap) / 2;
        const int top = (int) ((float) row * 1.4f);
        const int audioHeight = audio->setBoundsInRows (gap, top, width, 3);
        midi->setBoundsInRows (gap, top + audioHeight + gap, width, 1);
        tracking->setBoundsInRows (2 * gap + width, top, width, 4);
        tracking->update();
    }

private:
    AudioDeviceSettingsComponent* audio = nullptr;
    MIDIRoutingComponent* midi = nullptr;
    RecognitionComponent2* tracking = nullptr;
};
} // namespace

std::unique_ptr<juce::Component> makeTuningPageScreen (UIResources& resources)
{
    return std::make_unique<TuningPageScreen> (resources);
}

std::unique_ptr<juce::Component> makeDevicePanelsScreen (UIResources& resources, int kind)
{
    return std::make_unique<DevicePanelsScreen> (resources, kind);
}
} // namespace corvane::screenshots
