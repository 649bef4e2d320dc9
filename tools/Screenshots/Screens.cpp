#include "Screens.h"

#include "MainWindowScreens.h"
#include "RackFrameScreens.h"
#include "WidgetGallery.h"

namespace corvane::screenshots
{
namespace
{
std::unique_ptr<juce::Component> widgets (UIResources& resources, bool modern)
{
    resources.modernStyle = modern;
    resources.setRowHeight (26);
    return std::make_unique<WidgetGallery> (&resources);
}
} // namespace

const std::vector<Screen>& getScreens()
{
    static const std::vector<Screen> screens {
        { "widgets-modern.png", 1000, 667, [] (UIResources& r) { return widgets (r, true); } },
        { "widgets-classic.png", 1000, 667, [] (UIResources& r) { return widgets (r, false); } },
        { "main-window.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::firstTick); } },
        { "message-box-error.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::errorBox); } },
        { "confirm-box.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::confirmBox); } },
        { "cpu-display.png", 280, 120, [] (UIResources& r) { return makeCpuScreen (r, false); } },
        { "cpu-display-overloaded.png", 280, 120, [] (UIResources& r) { return makeCpuScreen (r, true); } },
        { "logo.png", 674, 200, [] (UIResources& r) { return makeLogoScreen (r); } },
    };
    return screens;
}

juce::Image renderScreen (const Screen& screen, UIResources& resources)
{
    auto component = screen.build (resources);
    component->setSize (screen.width, screen.height);
    return component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f);
}
} // namespace corvane::screenshots
