/*
 * Names a chord from an event's pitch classes by scoring one reading for each held pitch class
 * taken as root. A root whose fifth is held gets a triad reading with extensions; otherwise only
 * diminished, seventh-flat-five or augmented readings can apply. nameChord keeps the highest score
 * and falls back to the lowest note's name.
 */
#include "Song/ChordNames.h"

#include "Engine/Music/Track.h"

namespace corvane
{
namespace
{
    // A candidate name with its score; score 0 means no reading applied.
    struct Reading
    {
        juce::String name;
        int score = 0;
        int kind = ChordKinds::major;

        void set (juce::String newName, int newScore, int newKind)
        {
            name = std::move (newName);
            score = newScore;
            kind = newKind;
        }
    };

    Reading readingWithFifth (const TrackEvent& e, int root)
    {
        const auto has = [&] (int interval) { return e.hasPitchClass ((root + interval) % 12); };

        Reading r;
        // Every root with its fifth scores at least 2 as plain major, so it always beats the
        // fallback. The checks run in order: with both B and Bb held, maj7 wins, and in minor a
        // held sixth wins over ninth and seventh.
        r.set (pitchClassName (root), 2, ChordKinds::major);

        if (has (4))
        {
            if (has (11))
                r.set (r.name + "maj7", 4, ChordKinds::majorSeventh);
            else if (has (10))
                r.set (r.name + (has (2) ? "9" : "7"), has (2) ? 5 : 4, has (2) ? ChordKinds::ninth : ChordKinds::dominantSeventh);
            else if (has (9))
                r.set (r.name + (has (2) ? "6-9" : "6"), has (2) ? 4 : 3, has (2) ? ChordKinds::sixNine : ChordKinds::sixth);
            else if (has (2))
                r.set (r.name + "add9", 4, ChordKinds::addNine);
        }
        else if (has (3))
        {
            r.set (r.name + "m", 3, ChordKinds::minor);
            if (has (9))
                r.set (r.name + "6", 4, ChordKinds::minorSixth);
            else if (has (2))
                r.set (r.name + "9", 4, ChordKinds::minorNinth);
            else if (has (10))
                r.set (r.name + "7", 4, ChordKinds::minorSeventh);
        }
        else if (has (2))
        {
            r.set (r.name + "sus2", 3, ChordKinds::suspendedSecond);
        }
        else if (has (5))
        {
            r.set (r.name + "sus4", 3, ChordKinds::suspendedFourth);
        }
        return r;
    }

    Reading readingWithoutFifth (const TrackEvent& e, int root)
    {
        const auto has = [&] (int interval) { return e.hasPitchClass ((root + interval) % 12); };

        // Each later reading replaces an earlier one that applies.
        Reading r;
        // Any two of the minor third, diminished fifth and major sixth suffice; e.g. root C with
        // Eb and Gb scores 3 as Cdim, and adding Bb makes it C7b5 at 4.
        if ((has (3) ? 1 : 0) + (has (6) ? 1 : 0) + (has (9) ? 1 : 0) >= 2)
            r.set (pitchClassName (root) + "dim", 3, ChordKinds::diminished);
        if (has (3) && has (6) && has (10))
            r.set (pitchClassName (root) + "7b5", 4, ChordKinds::seventhFlatFive);
        if (has (4) && has (8))
            r.set (pitchClassName (root) + "aug", 4, ChordKinds::augmented);
        return r;
    }
} // namespace

juce::String pitchClassName (int pitchClass)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return pitchClass >= 0 && pitchClass < 12 ? names[pitchClass] : "?";
}

juce::String nameChord (TrackEvent& event)
{
    event.chordKind = ChordKinds::major;
    juce::String result;
    int bestScore = 0;

    for (int root = 0; root < 12; ++root)
    {
        if (! event.hasPitchClass (root))
            continue;

        const auto reading = event.hasPitchClass ((root + 7) % 12) ? readingWithFifth (event, root)
                                                                    : readingWithoutFifth (event, root);
        // Strict comparison keeps the lower root on equal scores. E.g. A C E G: root C gives C6
        // (3), root A gives Am7 (4), so Am7 wins.
        if (reading.score > bestScore)
        {
            result = reading.name;
            bestScore = reading.score;
            event.chordRoot = (std::uint16_t) root;
            event.chordKind = (std::uint8_t) reading.kind;
        }
    }

    // Reached only when no held pitch class has its fifth held and no diminished,
    // seventh-flat-five or augmented reading fits.
    if (bestScore == 0)
    {
        const int root = event.lowestPitch() % 12;
        event.chordRoot = (std::uint16_t) root;
        event.chordKind = (std::uint8_t) (event.hasMajorThird (root)   ? ChordKinds::major
                                          : event.hasMinorThird (root) ? ChordKinds::minor
                                                                       : ChordKinds::major);
        result = pitchClassName (root);
    }

    return result;
}
} // namespace corvane
