// The program entry until the application object and its controller exist:
// opens the audio device layer with the engine, starts the audio, opens the
// program's own MIDI output and runs until it is closed or interrupted.

#include "Engine/Dsp/FastMathTables.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/Platform/LinuxQuitSignals.h"
#include "Engine/Platform/LinuxUserFolder.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Recognition/StandardRecognisers.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
/** Prints the engine's leveled messages, as the controller's log will. */
class ConsoleLog final : public corvane::VorlanEngineObserver
{
public:
    void logMessage (int level, const juce::String& text) override
    {
        static const char* levels[] = { "Info", "Warning", "Error", "Notification", "Comment" };
        std::cout << levels[juce::jlimit (0, 4, level)] << ": " << text << std::endl;
    }
};

class StdoutLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override { std::cout << message << std::endl; }
};
} // namespace

class CorvaneApplication final : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Corvane"; }
    const juce::String getApplicationVersion() override { return "0.1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        corvane::initFastMathTables();
        // After the message manager exists: its own SIGINT handler would skip the quit path.
        corvane::LinuxQuitSignals::install();

        juce::PropertiesFile::Options options;
        options.applicationName = "Corvane";
        options.filenameSuffix = "settings";
        options.folderName = corvane::LinuxUserFolder::get().getFullPathName();
        options.osxLibrarySubFolder = "Application Support";
        settings = std::make_unique<juce::PropertiesFile> (options);

        engine = new corvane::VorlanEngine (settings->getFile().getParentDirectory(),
                                            [] (const juce::String& line) { std::cout << line << std::endl; });
        engine->addObserver (&console);

        const auto savedDevices = settings->getXmlValue ("audiosystem");
        audio = std::make_unique<corvane::JuceAudioSystem> (*engine, getApplicationName(), savedDevices.get(), &logger);

        const auto error = audio->startAudio();
        if (error.isNotEmpty())
            std::cout << "Audio System Error: " << error << std::endl;
        else
            std::cout << "Audio: " << audio->getDeviceTypeName() << " \"" << audio->getCurrentDeviceName (false) << "\" "
                      << audio->getSampleRate() << " Hz, " << audio->getBufferSize() << " samples" << std::endl;

        if (audio->openMidiOutput (corvane::MidiOutputRouteManager::alias))
            audio->midiOutputDisabled = false;
        else
            std::cout << "No MIDI output: the program's own port could not be opened" << std::endl;

        // The bass edition: bass recognition with its default noise gate.
        if (auto* player = engine->getPlayer (0))
        {
            corvane::StandardRecognisers::install (*player);
            player->setNoiseGate (0.4f);
            player->setRecognitionMode (20);
        }

        engine->play();
        startTimer (33);
    }

    void shutdown() override
    {
        stopTimer();
        if (audio != nullptr)
        {
            if (auto state = audio->createStateXml())
                settings->setValue ("audiosystem", state.get());
            if (! settings->save())
                std::cout << "Error: could not save " << settings->getFile().getFullPathName() << std::endl;
        }
        audio.reset();
        if (engine != nullptr)
            engine->removeObserver (&console);
        engine = nullptr;
        settings.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    void timerCallback() override
    {
        if (corvane::LinuxQuitSignals::quitRequested())
        {
            systemRequestedQuit();
            return;
        }
        engine->dispatchToObservers();
    }

    ConsoleLog console;
    StdoutLogger logger;
    std::unique_ptr<juce::PropertiesFile> settings;
    corvane::VorlanEngine::Ptr engine;
    std::unique_ptr<corvane::JuceAudioSystem> audio;
};

START_JUCE_APPLICATION (CorvaneApplication)
