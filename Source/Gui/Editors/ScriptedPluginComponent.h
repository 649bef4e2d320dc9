#pragma once

#include "Engine/Processors/ScriptedEditorStream.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Gui/TWComponent.h"

#include <memory>
#include <vector>

namespace corvane
{
class TarnwickInterface;

/** One panel of a scripted effect's editor. At every size change it asks the
    slot's module for the panel's layout (labels, knobs, meters, faders and
    nested panels, in half rows) and builds the widgets afresh; when painted
    it asks for the panel's painting (filled rectangles and lines, in
    percentages of the panel) and draws it over no background of its own.

    A nested panel builds itself when it is placed. It is not built when its
    id is already on the way from the top panel down to it, since the module
    would describe the same panels inside each other without end.

    Message thread only.
*/
class ScriptedPluginComponent : public TWComponent
{
public:
    static constexpr juce::uint32 rectangleColour = 0xff202020, lineColour = 0xffffa500;

    /** `outerPanels`: the ids of the panels that hold this one, top first. */
    ScriptedPluginComponent (TarnwickInterface& controller, int slot, int panelId, std::vector<int> outerPanels = {});
    ~ScriptedPluginComponent() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    /** The meters and faders re-read their values; nested panels update theirs. */
    void update() override;

    /** Builds the widgets from the module's layout of this panel. */
    void rebuild();

    int getPanelId() const noexcept { return panelId; }
    const std::vector<std::unique_ptr<juce::Component>>& getWidgets() const noexcept { return widgets; }

private:
    std::unique_ptr<juce::Component> createWidget (const ScriptedEditorStream::Record& record,
                                                   const VSTHostProcessor::Ptr& module);

    TarnwickInterface& controller;
    const int slot, panelId;
    const std::vector<int> path; // the outer panels' ids and this one's
    std::vector<std::unique_ptr<juce::Component>> widgets;
    ScriptedEditorStream stream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedPluginComponent)
};
} // namespace corvane
