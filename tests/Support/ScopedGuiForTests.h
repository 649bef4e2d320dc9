#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace corvane::test
{
/** Whether an X display is there for tests that open windows; a test that
    needs one calls GTEST_SKIP when it is not (run the suite under Xvfb). */
inline bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

/** Makes the calling thread the message thread with the GUI up, set up as the
    application sets it up. JUCE installs its X error handler only for a
    standalone application; without it a bare X server (no window manager, so
    no WM_PROTOCOLS atom yet) ends the process at the first window. */
class ScopedGuiForTests
{
public:
    ScopedGuiForTests()
        : savedCreateInstance (juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    ~ScopedGuiForTests()
    {
        gui.reset();
        juce::JUCEApplicationBase::createInstance = savedCreateInstance;
    }

    ScopedGuiForTests (const ScopedGuiForTests&) = delete;
    ScopedGuiForTests& operator= (const ScopedGuiForTests&) = delete;

private:
    juce::JUCEApplicationBase::CreateInstanceFunction savedCreateInstance;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};
} // namespace corvane::test
