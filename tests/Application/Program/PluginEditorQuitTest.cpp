#include "Application/Program/CorvaneApplication.h"
#include "Application/Program/MainAppWindow.h"
#include "Application/TarnwickInterface.h"
#include "Engine/DeviceLayerStubs.h"
#include "Engine/Devices/JuceAudioSystem.h"
#include "Engine/Processors/PluginManager.h"
#include "Support/ChildProcess.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/ScopedDataHome.h"
#include "Support/ScopedGuiForTests.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace corvane
{
namespace
{
constexpr int slot = 9; // the Bass panel's second AMP/FX list
const juce::String patchName ("Plug-in Editor");
// A healthy program starts, opens the editor and quits in seconds; these only
// decide that it hangs.
constexpr int startLimitMs = 120000, quitLimitMs = 120000;

int reportChannel = -1; // the child's end of the pipe to the test

/** The program's application object, over a hand-driven audio device and
    fake MIDI ports so that no test touches the machine's devices. Once the
    start-up ticks have restored the patch it opens the slot's editor as the
    module column's "Show" button does, then writes the main window's X id to
    the test (0 when no editor window opened). */
class EditorOpeningApplication : public CorvaneApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        CorvaneApplication::initialise (commandLine);
        opener.startTimer (20);
    }

protected:
    std::unique_ptr<TarnwickInterface> createController() override
    {
        auto audio = [this] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* state, juce::Logger* log)
        {
            return std::make_unique<JuceAudioSystem> (
                engine, name, state, log,
                [] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new test::ManualDeviceType (1, 2)); },
                std::make_unique<test::FakePorts> (portLog, juce::StringArray(), true));
        };
        return std::make_unique<TarnwickInterface> (20, "Corvane", "1.2.1", false, "Standalone", audio, &getResources());
    }

private:
    struct EditorOpener : juce::Timer
    {
        explicit EditorOpener (EditorOpeningApplication& a) : application (a) {}

        void timerCallback() override
        {
            if (application.getStartupTicks() < 3)
                return;
            stopTimer();
            auto& module = application.getController()->getSlot (slot);
            module.showEditorIfLoaded();
            const auto window = module.getEditorWindow() != nullptr
                                    ? (std::uint64_t) (std::uintptr_t) application.getMainWindow()->getWindowHandle()
                                    : 0;
            [[maybe_unused]] auto written = ::write (reportChannel, &window, sizeof (window));
        }

        EditorOpeningApplication& application;
    };

    test::FakePortLog portLog;
    EditorOpener opener { *this };
};

/** The test's own connection to the X server. A bare server (Xvfb, no window
    manager) has no WM_PROTOCOLS atom until some client makes it, and the
    framework looks the atom up only once, when it opens the display: made here
    before the program starts, the program's window takes close requests. */
class WindowCloser
{
public:
    WindowCloser() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        protocols = XInternAtom (display, "WM_PROTOCOLS", False);
        deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
        XSync (display, False);
    }

    ~WindowCloser()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    WindowCloser (const WindowCloser&) = delete;
    WindowCloser& operator= (const WindowCloser&) = delete;

    bool isOpen() const { return display != nullptr; }

    /** What a window manager sends when the user closes the window. */
    void askToClose (std::uint64_t window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, (Window) window, False, NoEventMask, &event);
        XFlush (display);
    }

private:
    Display* display;
    Atom protocols = None, deleteWindow = None;
};

/** Reads the child's report; nullopt when it ended or said nothing in time. */
std::optional<std::uint64_t> readReport (int fd)
{
    pollfd request { fd, POLLIN, 0 };
    std::uint64_t window = 0;
    if (::poll (&request, 1, startLimitMs) == 1 && ::read (fd, &window, sizeof (window)) == (ssize_t) sizeof (window))
        return window;
    return std::nullopt;
}

/** A plug-in as a safe scan lists it: the bundle, the screening id, the name in the slot lists. */
struct ScreenedPlugin
{
    const char* bundle;
    const char* id;
    const char* listed;
};

enum class QuitRequest
{
    sigterm,
    windowClose
};

struct QuitCase
{
    ScreenedPlugin plugin;
    QuitRequest quit;
};

void PrintTo (const QuitCase& c, std::ostream* out)
{
    *out << c.plugin.listed << (c.quit == QuitRequest::sigterm ? ", SIGTERM" : ", the main window's close");
}

const ScreenedPlugin gainFixture { CORVANE_GAIN_FIXTURE_BUNDLE, "VST3_GainFixture", "GainFixture (VST3)" };
const ScreenedPlugin zamTube { "/usr/lib/vst3/ZamTube.vst3", "VST3_ZamTube", "ZamTube (VST3)" };

/** The program with the plug-in in the slot, as a user leaves it after a safe
    scan and a pick in the list: the screening's description file, a patch with
    the plug-in, the settings naming that patch. The program runs as a forked
    child in a process group of its own, which ends with the test. */
class PluginEditorQuitTest : public ::testing::TestWithParam<QuitCase>
{
protected:
    void SetUp() override
    {
        if (! test::hasDisplay())
            GTEST_SKIP() << "needs an X display (run the suite under Xvfb)";
        const auto& plugin = GetParam().plugin;
        if (! juce::File (plugin.bundle).isDirectory())
            GTEST_SKIP() << plugin.bundle << " is not installed (zam-plugins)";
        ASSERT_TRUE (closer.isOpen());
        ASSERT_TRUE (scratch.createDirectory());
        environment.emplace (scratch);

        const auto plugins = userFolder().getChildFile ("Plugins64");
        ASSERT_TRUE (plugins.createDirectory());
        ASSERT_TRUE (plugins.getChildFile ("screening.txt")
                         .replaceWithText (juce::String (plugin.id) + "\r\n" + plugin.bundle + "\r\n"));
        // The safe scan's child: the program's own "scan" command line.
        const auto scan = test::ChildProcess::run (
            []
            {
                ::execl (CORVANE_PROGRAM_PATH, CORVANE_PROGRAM_PATH, "scan", (char*) nullptr);
                ::_exit (127);
            },
            startLimitMs);
        ASSERT_TRUE (scan.exited && scan.exitCode == 0) << scan.describe();
        ASSERT_TRUE (plugins.getChildFile (juce::String (plugin.id) + ".txt").loadFileAsString().contains ("<PLUGIN"));

        const auto patches = userFolder().getChildFile ("BassPatches");
        ASSERT_TRUE (patches.createDirectory());
        ASSERT_TRUE (patches.getChildFile (patchName + ".vpatch")
                         .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<patch>\n"
                                           "  <amp-effect-64 value=\"" + juce::String (plugin.listed) + "\"/>\n</patch>\n"));
        ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n"
                                                     "  <VALUE name=\"patch\" val=\"" + patchName + "\"/>\n"
                                                     "  <VALUE name=\"eula-standalone\" val=\"1.2.1\"/>\n"
                                                     "  <VALUE name=\"updateInfoUrl\" val=\"http://127.0.0.1:"
                                                     + juce::String (test::LoopbackHttpServer::closedPort())
                                                     + "/\"/>\n</PROPERTIES>\n"));
    }

    void TearDown() override
    {
        environment.reset();
        scratch.deleteRecursively();
    }

    juce::File userFolder() const { return scratch.getChildFile ("Vennor"); }
    juce::File settingsFile() const { return userFolder().getChildFile ("Corvane.settings"); }

    juce::StringArray logLines() const
    {
        auto lines = juce::StringArray::fromLines (
            userFolder().getChildFile ("Corvane Log Standalone.txt").loadFileAsString().removeCharacters ("\r"));
        lines.removeEmptyStrings();
        return lines;
    }

    WindowCloser closer; // before the program, for its close requests
    const juce::File scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("editor-quit-" + juce::Uuid().toString());
    std::optional<test::ScopedDataHome> environment;
};

std::string caseName (const ::testing::TestParamInfo<QuitCase>& info)
{
    const std::string plugin = juce::String (info.param.plugin.id).fromFirstOccurrenceOf ("_", false, false).toStdString();
    return plugin + (info.param.quit == QuitRequest::sigterm ? "_Sigterm" : "_WindowClose");
}
} // namespace

// Starts the program, waits for the plug-in's editor, asks the program to quit,
// and checks that it ended the normal way: exit code 0, the shut-down in the
// log, the settings saved (the main window's place is written at its close).
TEST_P (PluginEditorQuitTest, TheProgramEndsNormallyWithThePluginsEditorOpen)
{
    int channel[2];
    ASSERT_EQ (::pipe (channel), 0);
    test::ChildProcess program (
        [&channel]
        {
            ::close (channel[0]);
            ::setpgid (0, 0);
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            reportChannel = channel[1];
            juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase*
            { return new EditorOpeningApplication(); };
            ::_exit (juce::JUCEApplicationBase::main());
        });
    ::close (channel[1]);
    // Whatever the outcome, nothing of the program outlives the test.
    struct GroupEnd
    {
        test::ChildProcess& child;
        ~GroupEnd()
        {
            if (child.isRunning())
                ::kill (-child.pid(), SIGKILL);
        }
    } groupEnd { program };

    const auto window = readReport (channel[0]);
    ::close (channel[0]);
    ASSERT_TRUE (window.has_value()) << "the program ended or hung before its start-up ticks";
    ASSERT_NE (*window, 0u) << "the plug-in's editor did not open";

    if (GetParam().quit == QuitRequest::sigterm)
        program.sendSignal (SIGTERM);
    else
        closer.askToClose (*window);
    const auto outcome = program.wait (quitLimitMs);
    EXPECT_TRUE (outcome.exited && outcome.exitCode == 0) << outcome.describe();
    const auto lines = logLines();
    EXPECT_GE (lines.indexOf ("Closing main window"), 0) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[lines.size() - 1].toStdString(), "Exit Ended");
    const auto settings = juce::parseXML (settingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_NE (settings->getChildByAttribute ("name", "windowx"), nullptr) << settings->toString();
}

INSTANTIATE_TEST_SUITE_P (QuitRequests, PluginEditorQuitTest,
                          ::testing::Values (QuitCase { gainFixture, QuitRequest::sigterm },
                                             QuitCase { gainFixture, QuitRequest::windowClose },
                                             QuitCase { zamTube, QuitRequest::sigterm },
                                             QuitCase { zamTube, QuitRequest::windowClose }),
                          caseName);
} // namespace corvane
