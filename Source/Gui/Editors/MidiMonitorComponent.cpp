/*
 * Keeps a ring of the last numLines MIDI messages taken from the monitor module in the tool slot,
 * and draws them as half-row lines, newest first. The timer calls drain, which pops the module's
 * queue into the ring and asks for a repaint. paint and getShownLine share layOutLine, so what a
 * test reads is what the list draws. newestIndex and messageCount are the only state. The ring
 * slot of a line, and the running number it shows, are both worked out from those two values.
 */
#include "Gui/Editors/MidiMonitorComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/Editors/Visualization.h"
#include "MidiProcessors/MidiMonitorProcessor.h"

namespace corvane
{
MidiMonitorComponent::MidiMonitorComponent (TarnwickInterface& c) : TWComponent (c.getResources()), controller (c)
{
    // The list takes no clicks itself, so they reach whatever lies beneath it.
    setInterceptsMouseClicks (false, true);
    startTimer (timerMilliseconds);
}

MidiMonitorComponent::~MidiMonitorComponent() { stopTimer(); }

void MidiMonitorComponent::timerCallback() { drain(); }

int MidiMonitorComponent::drain()
{
    const auto module = controller.getSlotProcessor (Visualization::toolSlot);
    auto* monitor = dynamic_cast<MidiMonitorProcessor*> (module.get());
    if (monitor == nullptr)
        return 0;
    int taken = 0;
    juce::MidiMessage message;
    // When more than numLines messages wait, the older ones of this batch are overwritten in the
    // ring but still counted in messageCount.
    while (monitor->popMessage (message))
    {
        // The index moves before the write, so newestIndex always names the slot of the latest
        // message.
        newestIndex = (newestIndex + 1) % numLines;
        messages[(size_t) newestIndex] = message;
        ++messageCount;
        ++taken;
    }
    repaint();
    return taken;
}

juce::String MidiMonitorComponent::getLine (int i) const
{
    if (i < 0 || i >= numLines || messageCount - i <= 0)
        return {};
    // Walks back from the newest slot, wrapping around: with newestIndex 2 and i 5, the slot is (2
    // - 5 + 20) % 20 = 17.
    const auto& message = messages[(size_t) ((newestIndex - i + numLines) % numLines)];
    return juce::String (messageCount - i) + "   " + message.getDescription();
}

juce::Font MidiMonitorComponent::lineFont() const { return getFont (0.55f * (float) getRowHeight(), false); }

void MidiMonitorComponent::layOutLine (juce::GlyphArrangement& glyphs, int i, int y) const
{
    // The text has a margin of a sixth of a row on each side and a box half a row high.
    const int r = getRowHeight(), x = r / 6, w = getWidth() - 2 * (r / 6), h = (int) (0.5 * r);
    glyphs.addCurtailedLineOfText (lineFont(), getLine (i), 0.0f, 0.0f, (float) w, true);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), (float) x, (float) y, (float) w, (float) h,
                          juce::Justification::topLeft);
}

juce::String MidiMonitorComponent::getShownLine (int i) const
{
    juce::GlyphArrangement glyphs;
    layOutLine (glyphs, i, 0);
    juce::String text;
    for (int k = 0; k < glyphs.getNumGlyphs(); ++k)
        text += juce::String::charToString (glyphs.getGlyph (k).getCharacter());
    return text;
}

void MidiMonitorComponent::paint (juce::Graphics& g)
{
    const int r = getRowHeight();
    g.setColour (juce::Colour (0xff808080));
    int y = r / 6;
    for (int i = 0; i < numLines && messageCount - i > 0; ++i)
    {
        juce::GlyphArrangement glyphs;
        layOutLine (glyphs, i, y);
        glyphs.draw (g);
        // Lines sit half a row apart, starting a sixth of a row from the top.
        y = (int) (0.5 * r + y);
    }
}
} // namespace corvane
