#pragma once

#include "Gui/ModeEntry.h"
#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane
{
class MainAppWindow;
class SectionFactory;
class TarnwickInterface;
class UpdateCheckerThread;

/** Writes "VERSION <name> <version> 64" and a line break to standard output. */
void printVersionLine (const juce::String& productName, const juce::String& version);

/** The edition-independent application: reads the command line, and for a
    normal start builds the controller, the update checker and the main
    window, then finishes start-up in three ticks a second apart. Closing
    the window or a quit signal closes the plug-in editor windows and stores
    a running recording before the program ends; the shut-down closes any
    editor window still open before the main window.

    The command lines "version" and "scan" (the whole text, exactly) answer
    without a display, a controller or a log. A normal start without an X
    display ends with exit code 1.

    Message thread only.
*/
class KRApplication : public juce::JUCEApplication,
                      public juce::KeyListener,
                      private juce::Timer
{
public:
    KRApplication (const juce::String& productName, const juce::String& version);
    ~KRApplication() override;

    const juce::String getApplicationName() override { return productName; }
    const juce::String getApplicationVersion() override { return versionText; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void shutdown() override;

    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    TarnwickInterface* getController() const noexcept { return controller.get(); }
    MainAppWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    int getStartupTicks() const noexcept { return startupTicks; }
    UIResources& getResources() noexcept { return resources; }

protected:
    juce::Array<ModeEntry> modeList;

    /** Tests replace the section factory before initialise. */
    std::unique_ptr<SectionFactory> sectionFactory;

    /** Builds the controller of a normal start; tests give theirs. */
    virtual std::unique_ptr<TarnwickInterface> createController();

private:
    void timerCallback() override;
    void wireProgram (TarnwickInterface& newController);

    class QuitSignalPoll;

    std::unique_ptr<TarnwickInterface> controller;
    std::unique_ptr<MainAppWindow> mainWindow;
    const int productKind;
    const juce::String productName;
    const juce::String versionText;
    const bool beta = false;
    UIResources resources;
    std::unique_ptr<UpdateCheckerThread> updateChecker;
    std::unique_ptr<QuitSignalPoll> quitSignalPoll;
    int startupTicks = 0;
};
} // namespace corvane
