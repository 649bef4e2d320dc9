#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Gui/TWComponent.h"

#include <array>
#include <vector>

namespace corvane
{
class VorlanPlayer;

/** The poly tuner's display: one round dial per sounding string, whose scale
    turns with the pitch so that the tuned semitone's name stands at the top
    when the string is in tune, under a fixed pointer that turns a duller
    green beyond 10 cents.

    Pitches are MIDI note numbers with a fraction. The needle moves 12 % of
    the way to the played pitch per tick; a jump of more than 1.33 semitones
    snaps to the pitch last shown near the new semitone (each semitone
    remembers it), so a string plucked again starts where it was.

    The note list is a try-locked copy of the player's recognised notes: a
    refused copy leaves the previous list, and the tick runs on it.

    Message thread only; the timer runs while the owning visualization shows.
*/
class PolyTunerComponent : public TWComponent,
                           private juce::Timer
{
public:
    static constexpr int numStrings = 6;
    static constexpr int tickMs = 33;

    /** One dial as painted: centre and radius in pixels, the pitch it shows. */
    struct Dial
    {
        int cx, cy, radius;
        float pitch;
        bool operator== (const Dial& other) const = default;
    };

    explicit PolyTunerComponent (UIResources* resources);
    ~PolyTunerComponent() override;

    /** Forgets every string and sets each semitone's memory to the semitone itself. */
    void reset();
    void start() { startTimer (tickMs); }
    void stop() { stopTimer(); }
    bool isRunning() const { return isTimerRunning(); }

    /** Copies the player's note list when its lock is free; the next tick runs either way. */
    void receiveNoteList (VorlanPlayer& player);

    /** One tick: when shown and a copy was asked for since the last tick,
        moves every dial; true when it repainted. */
    bool advance();

    /** The dials paint would draw at the current size. */
    std::vector<Dial> getDials() const;

    float getShownPitch (int string) const { return shownPitches[(size_t) string]; }
    float getSemitoneMemory (int note) const { return semitoneMemory[(size_t) note]; }
    const VorlanFrame& getNoteList() const noexcept { return noteList; }

    /** The pointer's colour at a deviation in semitones (in tune within 0.1). */
    static juce::Colour pointerColour (float deviation);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void drawDial (juce::Graphics& g, const Dial& dial) const;
    bool drawsAnything() const { return getWidth() <= 5 * getHeight(); }
    static int stringOf (const VorlanFrame::Note& note);
    float memoryAt (int note) const;

    VorlanFrame noteList;
    bool frameFresh = false;
    std::array<float, numStrings> stringPitches {};
    std::array<float, numStrings> shownPitches {};
    std::array<float, 128> semitoneMemory {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolyTunerComponent)
};
} // namespace corvane
