#pragma once

#include "Gui/ModeEntry.h"
#include "Gui/TWLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
class MainComponent;
class SectionFactory;
class TarnwickInterface;
class UIResources;
class UpdateCheckerThread;

/** The program's one window: native title bar, resizable at an aspect of
    1.5 (content at least 450 x 300), 1000 x 667 at its stored place. Its
    content is the main component; its position is kept in the settings
    "windowx" and "windowy". The close button asks the application to quit.

    Message thread only.
*/
class MainAppWindow : public juce::DocumentWindow
{
public:
    static constexpr int defaultWidth = 1000, defaultHeight = 667;

    MainAppWindow (TarnwickInterface& controller, UIResources& resources, const ModeList& modes,
                   UpdateCheckerThread* updateChecker, SectionFactory& factory);
    ~MainAppWindow() override;

    void closeButtonPressed() override;
    void resized() override;

    MainComponent* getMainComponent() const;

private:
    TarnwickInterface& controller;
    TWLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (MainAppWindow)
};
} // namespace corvane
