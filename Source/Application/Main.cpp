// The program entry: the product identity, the central controller, its start-up
// ticks and its 33 ms tick. There is no window yet; SIGINT and SIGTERM take the
// normal quit path (recording stored, settings saved).

#include "Application/TarnwickInterface.h"
#include "Engine/Dsp/FastMathTables.h"
#include "Engine/Platform/LinuxQuitSignals.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Recognition/StandardRecognisers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr int startupTimer = 1, tickTimer = 2;
} // namespace

class CorvaneApplication final : public juce::JUCEApplication, private juce::MultiTimer
{
public:
    const juce::String getApplicationName() override { return "Corvane"; }
    const juce::String getApplicationVersion() override { return CORVANE_VERSION_TEXT; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        corvane::initFastMathTables();
        corvane::setProductIdentity (corvane::ProductKinds::bass, getApplicationName(), getApplicationVersion(), false, "Standalone");
        // After the message manager exists: its own SIGINT handler would skip the quit path.
        corvane::LinuxQuitSignals::install();

        controller = std::make_unique<corvane::TarnwickInterface> (corvane::ProductKinds::bass, getApplicationName(), getApplicationVersion(),
                                                                   false, "Standalone");
        corvane::StandardRecognisers::install (*controller->getPlayer());
        controller->applicationActivated();
        controller->getEngine()->play();
        startTimer (startupTimer, 1000);
        startTimer (tickTimer, 33);
    }

    void systemRequestedQuit() override
    {
        stopTimer (startupTimer);
        stopTimer (tickTimer);
        if (controller != nullptr)
            controller->saveRecording();
        quit();
    }

    void shutdown() override { controller.reset(); }

private:
    void timerCallback (int timerId) override
    {
        if (corvane::LinuxQuitSignals::quitRequested())
        {
            systemRequestedQuit();
            return;
        }
        if (timerId == tickTimer)
        {
            controller->tick();
            return;
        }
        switch (++startupTicks)
        {
            case 1: controller->finishStartup(); break;
            case 2: controller->restoreLastPatch(); break;
            case 3: controller->resumeRecognition(); break;
            default: stopTimer (startupTimer); break;
        }
    }

    std::unique_ptr<corvane::TarnwickInterface> controller;
    int startupTicks = 0;
};

START_JUCE_APPLICATION (CorvaneApplication)
