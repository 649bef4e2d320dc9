#pragma once

#include "Engine/Processors/PluginManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The desktop window in which a slot shows its module's own editor.

    Titled with the editor's name, only a close button, native title bar. It
    starts at 400 x 300, then takes the editor's size, opens at the slot's stored
    position and shows itself. Pressing close deletes it; deleting it stores its
    position back into the slot. Only the slot deletes it. Message thread.
*/
class PluginManager::VSTPluginWindow : public juce::DocumentWindow
{
public:
    VSTPluginWindow (PluginManager& owner, std::unique_ptr<juce::Component> editor, int x, int y);
    ~VSTPluginWindow() override;

    void closeButtonPressed() override;

private:
    PluginManager& owner;

    JUCE_DECLARE_NON_COPYABLE (VSTPluginWindow)
};
} // namespace corvane
