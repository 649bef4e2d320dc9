#include "MainWindowScreens.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Devices/MidiPortSystem.h"
#include "Engine/Music/Tuning.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"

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

class MainWindowScreen : public juce::Component
{
public:
    MainWindowScreen (UIResources& resources, MainWindowState s) : state (s)
    {
        ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        controller = std::make_unique<TarnwickInterface> (
            ProductKinds::bass, "Corvane", "1.2.1", false, "Standalone",
            [] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* saved, juce::Logger* log) {
                return std::make_unique<JuceAudioSystem> (engine, name, saved, log, [] (auto&) {}, std::make_unique<NoPorts>());
            },
            &resources);
        main = std::make_unique<MainComponent> (*controller, ModeList(), nullptr, factory);
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    ~MainWindowScreen() override
    {
        main.reset();
        controller.reset();
        home.deleteRecursively();
    }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        main->timerCallback();
        if (state == MainWindowState::errorBox)
            main->showMessageBox ("Error", "The patch \"Fat Bass\" could not be loaded: the file is damaged.", 0, nullptr);
        else if (state == MainWindowState::confirmBox)
            main->showConfirmBox ("Delete Patch", "Do you really want to delete the patch \"Fat Bass\"?", 1, nullptr);
        main->timerCallback();
    }

private:
    const MainWindowState state;
    const juce::File home { juce::File::createTempFile ("screens") };
    SectionFactory factory;
    std::unique_ptr<TarnwickInterface> controller;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makeMainWindowScreen (UIResources& resources, MainWindowState state)
{
    return std::make_unique<MainWindowScreen> (resources, state);
}
} // namespace corvane::screenshots
