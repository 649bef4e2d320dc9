#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
struct TrackEvent;

/** Chord kind codes that nameChord writes into TrackEvent::chordKind. The
    diminished reading shares its code with the minor chord with ninth. */
namespace ChordKinds
{
    constexpr int major = 0;
    constexpr int dominantSeventh = 1;
    constexpr int majorSeventh = 2;
    constexpr int ninth = 3;
    constexpr int sixth = 4;
    constexpr int sixNine = 5;
    constexpr int addNine = 6;
    constexpr int suspendedSecond = 7;
    constexpr int suspendedFourth = 8;
    constexpr int minor = 10;
    constexpr int minorSeventh = 11;
    constexpr int minorSixth = 12;
    constexpr int minorNinth = 13;
    constexpr int diminished = 13;
    constexpr int augmented = 14;
    constexpr int seventhFlatFive = 15;
} // namespace ChordKinds

/** Names the chord the event's notes form, trying every pitch class the
    event holds as root and keeping the richest reading (the lower root on a
    tie). Writes the event's chordRoot and chordKind. An event that no reading
    fits is named after its lowest note. Any thread. */
juce::String nameChord (TrackEvent& event);

/** "C", "C#", ... "B" (sharps only) for 0..11, "?" for anything else. */
juce::String pitchClassName (int pitchClass);
} // namespace corvane
