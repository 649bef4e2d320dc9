/*
 * Shows a module's editor in a desktop window and, when the window is destroyed, writes its
 * position back into the owning PluginManager's windowX and windowY.
 */
#include "Engine/Processors/VSTPluginWindow.h"

namespace corvane
{
// editor must be non-null, because its name is read before ownership passes to the window.
PluginManager::VSTPluginWindow::VSTPluginWindow (PluginManager& o, std::unique_ptr<juce::Component> editor, int x, int y)
    : juce::DocumentWindow (editor->getName(),
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton,
                            true),
      owner (o)
{
    setUsingNativeTitleBar (true);
    setSize (400, 300);
    // Passing true resizes the window to the editor, replacing the initial 400 x 300.
    setContentOwned (editor.release(), true);
    setTopLeftPosition (x, y);
    setVisible (true);
}

PluginManager::VSTPluginWindow::~VSTPluginWindow()
{
    owner.windowX = getX();
    owner.windowY = getY();
}

void PluginManager::VSTPluginWindow::closeButtonPressed()
{
    owner.closeEditor(); // deletes this
}
} // namespace corvane
