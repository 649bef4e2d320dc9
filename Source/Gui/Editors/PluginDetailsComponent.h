#pragma once

#include "Gui/Editors/ProcessorEditor.h"
#include "Gui/SectionComponent.h"

#include <array>
#include <memory>

namespace corvane
{
class MainComponent;

/** The strip of module columns below the rack: one column for every slot of
    the player that holds a module, plus the description column, shown
    description first, then the slots in order.

    A column is collapsed (its title standing on its left edge) or expanded
    (title bar on top, the module's editor over the column). Which columns
    are expanded and which one is current lives in the main component, so
    the arrow keys and the rack's pickers change the same state. When the
    expanded columns do not fit, those farthest from the current one
    collapse, and stay collapsed, until they fit. The current column is
    outlined by a frame that flashes white after every change and fades to
    black in half a second.

    Columns are built only by `rebuildModules`; the Advanced screen calls it
    on a full refresh and `relayout` after every other change.

    Message thread only.
*/
class PluginDetailsComponent : public TWComponent,
                               private juce::Timer
{
public:
    static constexpr int numSlots = 15;
    static constexpr int timerMilliseconds = 100;

    /** One column: the title strip in the slot group's colour and, expanded,
        the editor of the module the slot held when the column was built. */
    class Module : public SectionComponent
    {
    public:
        Module (MainComponent& mainComponent, TarnwickInterface& controller, int slot);
        ~Module() override;

        /** The title strip's width when collapsed; when expanded the editor's
            wish at `height` pixels, or 5 rows for a column without editor. */
        int getPreferredWidth (int height);

        void resized() override;
        void paint (juce::Graphics& g) override;

        /** Right button: the slot's module chooser. Any other: this column
            becomes current and is expanded (alone, in single mode) or
            toggled (in multi mode). */
        void headerClicked() override;

        int getSlot() const noexcept { return slot; }
        ProcessorEditor* getEditor() const noexcept { return editor.get(); }

    private:
        void takeEditorName();

        MainComponent& mainComponent;
        const int slot;
        std::unique_ptr<ProcessorEditor> editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module)
    };

    PluginDetailsComponent (MainComponent& mainComponent, TarnwickInterface& controller);
    ~PluginDetailsComponent() override;

    /** Builds every column anew from what the slots hold, then `relayout`. */
    void rebuildModules();
    /** The parent's layout, then this strip's, then the outline flashes. */
    void relayout();
    /** The width all columns ask for at the strip's height, a gap after each. */
    int getTotalWidth();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    Module* getModule (int slot) const noexcept;
    float getHighlight() const noexcept { return highlight; }

private:
    void collapseToFit();
    /** Switches the player's response capture off unless the tool slot holds
        the response tool, whose column alone can switch it off. */
    void endCaptureWithoutItsColumn();
    Module* currentModule() const noexcept;

    MainComponent& mainComponent;
    TarnwickInterface& controller;
    std::array<std::unique_ptr<Module>, numSlots> modules;
    float highlight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDetailsComponent)
};
} // namespace corvane
