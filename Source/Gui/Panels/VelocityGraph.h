#pragma once

#include "Engine/Player/VorlanFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace corvane
{
class TarnwickInterface;

/** The graph of the velocity panel: for the 48 pitches from the instrument's
    first open string upward, a grey bar of how strongly velocity gain and
    tone weight that pitch, and over it a bright bar of the velocity of each
    note sounding at the last copy of the player's notes.

    Weights and velocities are the player's own (`getVelocityToneFactor`,
    `mapVelocity`), so the graph shows exactly what the velocity stage does.
    The notes come through a note source that never waits for the audio
    thread; a refused copy leaves the graph as it was.

    Message thread only.
*/
class VelocityGraph : public juce::Component
{
public:
    /** Fills the frame with the sounding notes: 1 on success, 0 when the copy
        was refused (the audio thread holds the player's lock). */
    using NoteSource = std::function<int (VorlanFrame&)>;

    static constexpr int numPitches = 48;
    static constexpr int numVelocities = 127;

    /** The note source is player 0's `tryCopyNoteList`. */
    explicit VelocityGraph (TarnwickInterface& controller);

    void setNoteSource (NoteSource source) { noteSource = std::move (source); }

    /** Copies the sounding notes and repaints; nothing at all when the copy
        is refused. */
    void updateNotes();

    /** The velocity (0..127) of the note at that MIDI pitch as of the last
        copy; 0 for none or outside 0..126. */
    float getVelocity (int pitch) const noexcept;

    /** The MIDI pitch of the leftmost column: the first string's sounding
        open note. */
    int getFirstPitch() const;

    void paint (juce::Graphics& g) override;

private:
    TarnwickInterface& controller;
    NoteSource noteSource;
    VorlanFrame noteFrame;
    std::array<float, numVelocities> velocities {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityGraph)
};
} // namespace corvane
