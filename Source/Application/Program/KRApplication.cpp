/*
 * Runs the standalone program's lifetime. initialise handles the "version" and "scan" command
 * lines without a display, then wires the controller, opens the main window and starts a
 * one-second timer. timerCallback uses that timer for three startup steps. Quit requests come from
 * the framework or from QuitSignalPoll, and shutdown tears everything down, the main window before
 * the controller it uses.
 */
#include "Application/Program/KRApplication.h"

#include "Application/Program/MainAppWindow.h"
#include "Application/ScriptSampleBanks.h"
#include "Application/TarnwickInterface.h"
#include "Engine/Dsp/FastMathTables.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Platform/LinuxQuitSignals.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/OpenUrl.h"
#include "Application/Program/ProgramSectionFactory.h"
#include "Plugins/ScreeningWorker.h"
#include "Recognition/StandardRecognisers.h"
#include "Updates/UpdateCheckerThread.h"

#include <cstdlib>
#include <iostream>

namespace corvane
{
namespace
{
constexpr int startupPeriodMs = 1000, quitSignalPeriodMs = 100;

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    // The desktop is queried only when DISPLAY is set and not empty, because the && stops at the
    // first false test.
    return display != nullptr && *display != 0 && ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}
} // namespace

void printVersionLine (const juce::String& productName, const juce::String& version)
{
    // Prints one line to standard output, for example "VERSION Corvane 1.2.1 64".
    std::cout << "VERSION " << productName << " " << version << " 64" << std::endl;
}

/** Reads the quit-signal flag on the message thread. */
class KRApplication::QuitSignalPoll : public juce::Timer
{
public:
    // Polling starts as soon as the object is made, every 100 ms.
    explicit QuitSignalPoll (KRApplication& a) : application (a) { startTimer (quitSignalPeriodMs); }

    void timerCallback() override
    {
        if (LinuxQuitSignals::quitRequested())
        {
            // The timer stops before the quit request, so a signal asks for a quit only once.
            stopTimer();
            application.systemRequestedQuit();
        }
    }

private:
    KRApplication& application;
};

KRApplication::KRApplication (const juce::String& name, const juce::String& version)
    : productKind (ProductKinds::bass), productName (name), versionText (version)
{
    // No orientation call here: the desktop would open the display, which the
    // "version" and "scan" command lines must not need.
    writeThemeColours (resources);
}

KRApplication::~KRApplication() = default;

std::unique_ptr<TarnwickInterface> KRApplication::createController()
{
    return std::make_unique<TarnwickInterface> (productKind, productName, versionText, beta, "Standalone",
                                                TarnwickInterface::AudioSystemFactory(), &resources);
}

void KRApplication::initialise (const juce::String& commandLine)
{
    // Set before the command-line branches, so "version" and "scan" also run with the identity in
    // place.
    setProductIdentity (productKind, productName, versionText, beta, "Standalone");

    // Only a command line that is exactly "version" or "scan" matches; anything else starts the
    // full program.
    if (commandLine == "version")
    {
        printVersionLine (productName, versionText);
        quit();
        return;
    }
    if (commandLine == "scan")
    {
        std::cout << runScreeningWorker() << std::endl;
        quit();
        return;
    }

    if (! hasDisplay())
    {
        std::cerr << "No display: " << productName << " needs an X display" << std::endl;
        // A missing display ends the program with return value 1.
        setApplicationReturnValue (1);
        quit();
        return;
    }

    initFastMathTables();
    // After the message manager exists: its own SIGINT handler would skip the quit path.
    LinuxQuitSignals::install();
    quitSignalPoll = std::make_unique<QuitSignalPoll> (*this);

    controller = createController();
    wireProgram (*controller);
    controller->applicationActivated();
    updateChecker = std::make_unique<UpdateCheckerThread> (productName);

    // A factory that is already set is kept; one is made only when none exists.
    if (sectionFactory == nullptr)
        sectionFactory = std::make_unique<ProgramSectionFactory>();
    controller->log ("Opening main window");
    mainWindow = std::make_unique<MainAppWindow> (*controller, resources, modeList, updateChecker.get(), *sectionFactory);
    controller->log ("Showing main window");
    mainWindow->setVisible (true);
    // Ticks follow one second apart after the window is shown and drive timerCallback.
    startTimer (startupPeriodMs);
}

void KRApplication::wireProgram (TarnwickInterface& newController)
{
    StandardRecognisers::install (*newController.getPlayer());
    installScriptSampleBankReader();
    newController.getEngine()->play();
    // The lambda holds a reference to the controller; shutdown clears it before destroying the
    // controller.
    setOpenUrlLog ([&newController] (const juce::String& line) { newController.log (line); });
}

void KRApplication::timerCallback()
{
    // Tick 1 finishes startup, tick 2 restores the last patch, tick 3 resumes recognition, and
    // tick 4 stops the timer.
    switch (++startupTicks)
    {
        case 1: controller->finishStartup(); break;
        case 2: controller->restoreLastPatch(); break;
        case 3: controller->resumeRecognition(); break;
        default: stopTimer(); break;
    }
}

void KRApplication::systemRequestedQuit()
{
    // Stops any pending startup step. The controller is absent when initialise returned early, so
    // the recording is saved only when it exists.
    stopTimer();
    if (controller != nullptr)
        controller->saveRecording();
    quit();
}

void KRApplication::shutdown()
{
    // The order matters: timers stop first, the main window goes before the URL log that refers to
    // the controller, and the controller goes last.
    stopTimer();
    quitSignalPoll.reset();
    if (controller != nullptr)
    {
        // Also when the framework ended the loop itself (a lost X connection),
        // without systemRequestedQuit: no plug-in window outlives the main one.
        controller->getPlayer()->closeEditorWindows();
        controller->log ("Closing main window");
    }
    mainWindow.reset();
    setOpenUrlLog ({});
    controller.reset();
}
} // namespace corvane
