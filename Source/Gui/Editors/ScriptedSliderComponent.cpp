/*
 * Builds a fader for a scripted module from two stacked children: a meter that draws one of the
 * module's display values and turns mouse presses and drags into a parameter value, and a cap
 * drawn over it that marks that value. Both children reach the module through a reference to the
 * enclosing component. The meter writes the parameter and moves the cap itself, while resized
 * places the cap from the parameter's current value. The cap's travel is the component's height
 * less the cap's own height of 0.7 times the width.
 */
#include "Gui/Editors/ScriptedSliderComponent.h"

#include "Gui/Editors/ScriptedMeterComponent.h"

#include <cmath>

namespace corvane
{
ScriptedSliderComponent::ScriptedSliderMeter::ScriptedSliderMeter (ScriptedSliderComponent& s)
    : TWMeterComponent (s.getResources(), "Output"), slider (s)
{
}

float ScriptedSliderComponent::ScriptedSliderMeter::getLevel (int bar)
{
    // Only bar 0 carries a level: the module's value at displayIndex, which can differ from the
    // parameter that the mouse sets.
    return bar == 0 ? slider.module->getParameter (slider.displayIndex) : 0.0f;
}

juce::Colour ScriptedSliderComponent::ScriptedSliderMeter::getLevelColour (int, float value)
{
    return scriptedMeterColour (*resources, value);
}

void ScriptedSliderComponent::ScriptedSliderMeter::mouseDown (const juce::MouseEvent& event) { setFromMouse (event); }

void ScriptedSliderComponent::ScriptedSliderMeter::mouseDrag (const juce::MouseEvent& event) { setFromMouse (event); }

void ScriptedSliderComponent::ScriptedSliderMeter::setFromMouse (const juce::MouseEvent& event)
{
    if (getHeight() <= 0)
        return;
    // The top of the meter gives 1 and its bottom 0; e.g. at height 100, y = 25 gives 0.75, and
    // drags past either edge clamp to 1 or 0.
    const auto value = juce::jlimit (0.0f, 1.0f, 1.0f - event.position.y / (float) getHeight());
    slider.module->setParameter (slider.parameter, value);
    // The cap is moved here directly, since update only refreshes the meter and never moves the
    // cap.
    auto& thumb = slider.thumb;
    thumb.setTopLeftPosition (thumb.getX(), slider.thumbTop (value));
}

//==============================================================================
ScriptedSliderComponent::ScriptedSliderThumb::ScriptedSliderThumb (UIResources* r) : TWComponent (r)
{
    setInterceptsMouseClicks (false, false);
}

void ScriptedSliderComponent::ScriptedSliderThumb::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = (int) (0.7 * width);
    // In whole pixels s would be 0 for every cap under 80 pixels and nothing would show.
    const auto W = (float) width, H = (float) height, s = H / 80.0f;
    // Because the cap's height is 0.7 of its width, c comes out as H, so the face gradient runs
    // down from H / 9 to 0.9 H.
    const auto c = 2.0f * juce::jmin (H / 2.0f, W / 2.0f);
    const auto corner = 4.0f * s;

    g.setColour (juce::Colour (0xff555555));
    g.drawRoundedRectangle (4.0f * s, s, W - 8.0f * s, H - 10.0f * s, corner, 2.0f * s);
    g.setColour (juce::Colour (0xff252525));
    g.drawRoundedRectangle (6.0f * s, 17.0f * s, W - 12.0f * s, H - 21.0f * s, corner, 6.0f * s);

    juce::ColourGradient face (juce::Colour (0xff555555), c / 2.0f, c / 9.0f, juce::Colour (0xff303030), c / 2.0f,
                               0.9f * c, false);
    face.addColour (0.4, juce::Colour (0xff404040));
    g.setGradientFill (face);
    g.fillRoundedRectangle (6.0f * s, s, W - 12.0f * s, H - 11.0f * s, corner);
}

//==============================================================================
ScriptedSliderComponent::ScriptedSliderComponent (UIResources* r, VSTHostProcessor::Ptr m, int p, int d)
    : TWComponent (r), module (std::move (m)), parameter (p), displayIndex (d), meter (*this), thumb (r)
{
    // Added after the meter, the cap sits above it; as it takes no clicks, presses on it reach the
    // meter.
    addOnTop (meter);
    addOnTop (thumb);
}

ScriptedSliderComponent::~ScriptedSliderComponent() = default;

int ScriptedSliderComponent::thumbTop (float value) const
{
    // The meter sets values in 0..1; a module's value outside it (or not a
    // number) would put the cap off the fader.
    const double v = std::isfinite (value) ? juce::jlimit (0.0, 1.0, (double) value) : 0.0;
    // e.g. height 200 and width 40 give a 28-pixel cap and 172 pixels of travel, so 0.5 puts its
    // top at 86 and 1 puts it at 0.
    return (int) ((getHeight() - 0.7 * getWidth()) * (1.0 - v));
}

void ScriptedSliderComponent::resized()
{
    const int g = getGap(), w = getWidth(), h = getHeight();
    meter.setBounds (g, g, w - 2 * g, h - 2 * g);
    // Placed from the parameter that the mouse sets, not from the value the meter displays.
    thumb.setBounds (0, thumbTop (module->getParameter (parameter)), w, (int) (0.7 * w));
}

void ScriptedSliderComponent::update() { meter.update(); }
} // namespace corvane
