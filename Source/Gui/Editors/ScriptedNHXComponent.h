#pragma once

#include "Gui/Editors/ProcessorEditor.h"
#include "Gui/Editors/ScriptedPluginComponent.h"

namespace corvane
{
/** The editor of a scripted effect: the program selector and, below the top
    band, the module's own top panel (id 0), whose meters it refreshes every
    100 ms. Its width is the module's answer in half rows.

    Message thread only.
*/
class ScriptedNHXComponent : public ProcessorEditor,
                             public juce::Timer
{
public:
    static constexpr int timerMilliseconds = 100;

    ScriptedNHXComponent (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~ScriptedNHXComponent() override;

    /** The module's width in half rows for that height; six rows for an empty slot. */
    int getPreferredWidth (int height) override;
    /** Below 2.5 rows of width nothing is placed. */
    void resized() override;
    void timerCallback() override;
    void update() override;

    ScriptedPluginComponent& getTopPanel() noexcept { return topPanel; }

private:
    ScriptedPluginComponent topPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedNHXComponent)
};
} // namespace corvane
