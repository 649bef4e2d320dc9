/*
 * Builds the program's single document window around the main component and owns the look and feel
 * that it installs as the process default while the window exists. The constructor restores the
 * stored position and the destructor saves it back before removing the content and clearing the
 * default. The close button does not close the window itself; it hands the quit request to the
 * application, which decides the shut-down order.
 */
#include "Application/Program/MainAppWindow.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/MainComponent.h"

namespace corvane
{
MainAppWindow::MainAppWindow (TarnwickInterface& c, UIResources& resources, const ModeList& modes,
                              UpdateCheckerThread* updateChecker, SectionFactory& factory)
    : juce::DocumentWindow (getProductName(), juce::Colours::black, juce::DocumentWindow::allButtons, true),
      controller (c),
      lookAndFeel (resources)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache(); // typefaces resolve through the default look and feel
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (450, 300, 16384, 16384);
    getConstrainer()->setFixedAspectRatio (1.5);
    centreWithSize (defaultWidth, defaultHeight);

    setContentOwned (new MainComponent (controller, modes, updateChecker, factory), false);

    auto& settings = controller.getSettingsFile();
    // The centred position set just above is the fallback, so a first start without "windowx" or
    // "windowy" opens in the middle of the screen.
    setTopLeftPosition (settings.getIntValue ("windowx", getX()), settings.getIntValue ("windowy", getY()));
}

MainAppWindow::~MainAppWindow()
{
    auto& settings = controller.getSettingsFile();
    settings.setValue ("windowx", getX());
    settings.setValue ("windowy", getY());
    // The content goes before the default is cleared, so no content component is left using
    // lookAndFeel when that member is destroyed with the window.
    clearContentComponent();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

MainComponent* MainAppWindow::getMainComponent() const { return dynamic_cast<MainComponent*> (getContentComponent()); }

void MainAppWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}

void MainAppWindow::resized()
{
    juce::DocumentWindow::resized();
    if (auto* main = getMainComponent())
    {
        main->closeHelp();
        main->setBounds (0, 0, getWidth(), getHeight());
    }
}
} // namespace corvane
