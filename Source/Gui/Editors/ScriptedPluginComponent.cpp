/*
 * Builds one panel of a scripted module's editor from records that the module writes into a
 * stream. `rebuild`, run at every resize, asks for the layout, turns each record into a widget
 * through `createWidget` and places it in half-row units. `paint` asks for drawing records and
 * draws them scaled to the panel. The one stream member is cleared before and after each request,
 * so no records carry over to the next. A nested panel is another instance carrying the ids above
 * it, which `createWidget` checks to keep a panel from holding itself.
 */
#include "Gui/Editors/ScriptedPluginComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/Editors/ScriptedKnobComponent.h"
#include "Gui/Editors/ScriptedMeterComponent.h"
#include "Gui/Editors/ScriptedSliderComponent.h"

#include <algorithm>

namespace corvane
{
namespace
{
std::vector<int> extended (std::vector<int> ids, int id)
{
    // Takes the ids by value and appends id, so each panel's path ends in its own id.
    ids.push_back (id);
    return ids;
}
} // namespace

ScriptedPluginComponent::ScriptedPluginComponent (TarnwickInterface& c, int s, int id, std::vector<int> outerPanels)
    : TWComponent (c.getResources()), controller (c), slot (s), panelId (id), path (extended (std::move (outerPanels), id))
{
}

ScriptedPluginComponent::~ScriptedPluginComponent()
{
    // Children are detached before the widgets that own them are destroyed.
    removeAllChildren();
    widgets.clear();
}

void ScriptedPluginComponent::resized() { rebuild(); }

void ScriptedPluginComponent::rebuild()
{
    removeAllChildren();
    // Old widgets are dropped first; an empty slot or a refused request leaves the panel empty.
    widgets.clear();
    stream.clear();

    const auto module = controller.getSlotProcessor (slot);
    if (module != nullptr && module->createScriptedEditor (panelId, stream))
    {
        // A record at x 2, w 4 with a 24-pixel row becomes x 24, width 48.
        const int unit = getRowHeight() / 2;
        for (const auto& record : stream.parseLayout())
        {
            auto widget = createWidget (record, module);
            // Records of unknown kind and cyclic panels give no widget and are skipped.
            if (widget == nullptr)
                continue;
            addOnTop (*widget); // labels are added already
            // Placing a nested panel builds it.
            widget->setBounds (record.x * unit, record.y * unit, record.w * unit, record.h * unit);
            widgets.push_back (std::move (widget));
        }
    }
    stream.clear();
    repaint();
}

std::unique_ptr<juce::Component> ScriptedPluginComponent::createWidget (const ScriptedEditorStream::Record& record,
                                                                         const VSTHostProcessor::Ptr& module)
{
    switch (record.opcode)
    {
        case ScriptedEditorStream::label:
            return addLabel (record.text, {}, defaultTypefaceName);
        case ScriptedEditorStream::knob:
            return std::make_unique<ScriptedKnobComponent> (resources, module, record.index);
        case ScriptedEditorStream::meter:
            return std::make_unique<ScriptedMeterComponent> (resources, module, record.index);
        case ScriptedEditorStream::slider:
            return std::make_unique<ScriptedSliderComponent> (resources, module, record.index, record.displayIndex);
        case ScriptedEditorStream::panel:
            // A panel 3 inside top panel 0 gets path {0, 3}; if its layout names panel 0 or 3
            // again, nothing is built.
            if (std::find (path.begin(), path.end(), record.index) != path.end())
                return nullptr;
            return std::make_unique<ScriptedPluginComponent> (controller, slot, record.index, path);
        default:
            return nullptr;
    }
}

void ScriptedPluginComponent::paint (juce::Graphics& g)
{
    stream.clear();
    const auto module = controller.getSlotProcessor (slot);
    if (module != nullptr && module->paintScriptedEditor (panelId, stream))
    {
        const auto W = (float) getWidth(), H = (float) getHeight();
        for (const auto& record : stream.parsePaint())
        {
            const auto x = [&] (int percent) { return W * (float) percent / 100.0f; };
            const auto y = [&] (int percent) { return H * (float) percent / 100.0f; };
            if (record.opcode == ScriptedEditorStream::filledRectangle)
            {
                g.setColour (juce::Colour (rectangleColour));
                // Rectangle records hold a position and a size, each in percent of the panel: x
                // 10, w 50 on a 200-pixel width give x 20, width 100.
                g.fillRect (juce::Rectangle<float> (x (record.x), y (record.y), x (record.w), y (record.h)));
            }
            else
            {
                // Heights of lines count upward from the bottom.
                g.setColour (juce::Colour (lineColour));
                // Line records hold two end points, each an x and a height from the bottom.
                g.drawLine (x (record.x), H - y (record.y), x (record.w), H - y (record.h), 1.0f);
            }
        }
    }
    stream.clear();
}

// Labels are not TWComponents, so the cast below skips them.
void ScriptedPluginComponent::update()
{
    // Knobs and labels have nothing to follow.
    for (auto& widget : widgets)
        if (auto* tw = dynamic_cast<TWComponent*> (widget.get()))
            tw->update();
}
} // namespace corvane
