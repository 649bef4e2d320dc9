#pragma once

#include "Gui/TWComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace corvane
{
class TarnwickInterface;

/** The MIDI monitor's list: the last 20 messages that the tool slot's monitor
    module passed on, newest on top, each with its running number. Every
    66 ms it empties the module's queue; a module of any other kind is left
    alone. It starts empty with every new list.

    Message thread only.
*/
class MidiMonitorComponent : public TWComponent,
                             public juce::Timer
{
public:
    static constexpr int numLines = 20;
    static constexpr int timerMilliseconds = 66;

    explicit MidiMonitorComponent (TarnwickInterface& controller);
    ~MidiMonitorComponent() override;

    void timerCallback() override;
    /** Takes every waiting message from a monitor module in the tool slot;
        returns how many it took. */
    int drain();
    void paint (juce::Graphics& g) override;

    int getMessageCount() const noexcept { return messageCount; }
    /** Line i from the top (0 the newest): its number, three blanks and the
        message's description; empty below the last message. */
    juce::String getLine (int i) const;
    /** Line i as drawn: shortened with an ellipsis to the list's width. */
    juce::String getShownLine (int i) const;

private:
    juce::Font lineFont() const;
    void layOutLine (juce::GlyphArrangement& glyphs, int i, int y) const;

    TarnwickInterface& controller;
    std::array<juce::MidiMessage, numLines> messages;
    int newestIndex = 0;
    int messageCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitorComponent)
};
} // namespace corvane
