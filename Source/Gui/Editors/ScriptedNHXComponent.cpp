/*
 * Editor of a scripted module. It places the module's top panel, id 0, one row down and calls its
 * `update` both from a 100 ms timer and from this editor's own `update`.
 */
#include "Gui/Editors/ScriptedNHXComponent.h"

#include "Application/TarnwickInterface.h"

#include <limits>

namespace corvane
{
ScriptedNHXComponent::ScriptedNHXComponent (MainComponentBase& main, TarnwickInterface& c, int s)
    : ProcessorEditor (main, c, s), topPanel (c, s, 0)
{
    addOnTop (topPanel);
    startTimer (timerMilliseconds);
}

ScriptedNHXComponent::~ScriptedNHXComponent() { stopTimer(); }

int ScriptedNHXComponent::getPreferredWidth (int height)
{
    const int r = getRowHeight();
    const auto module = controller.getSlotProcessor (slot);
    if (module == nullptr)
        return 6 * r;
    // The answer is the module's own: keep a wild one from overflowing.
    const auto width = (juce::int64) r * module->getEditorHeightUnits (height) / 2;
    return (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), width);
}

void ScriptedNHXComponent::resized()
{
    const int r = getRowHeight();
    // When too narrow, the children keep their last bounds.
    if (getWidth() < 2.5 * r)
        return;
    ProcessorEditor::resized();
    topPanel.setBounds (0, r, getWidth(), getHeight());
}

void ScriptedNHXComponent::timerCallback() { topPanel.update(); }

void ScriptedNHXComponent::update() { topPanel.update(); }
} // namespace corvane
