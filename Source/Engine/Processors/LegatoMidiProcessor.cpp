/*
 * Holds released notes for a number of frames derived from the hold time, releases them early when
 * another key is struck, and retriggers a held key only when struck louder. Each process first
 * counts down the per-key release counters and removes the notes that expire. It then runs the
 * shared stage steps, whose noteOnOff calls set or cut the counters, and finally ages every output
 * note.
 */
#include "Engine/Processors/LegatoMidiProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
LegatoMidiProcessor::LegatoMidiProcessor (int hold) : MidiProcessor (sustainEditor), holdTimeMs (hold) {}

int LegatoMidiProcessor::getReleaseCounter (int key) const noexcept
{
    return (key >= 0 && key < numKeys) ? releaseCounters[(size_t) key] : 0;
}

// Example: a hold of 100 ms at 5.8 ms frames gives floor(17.24 + 0.5) = 17 frames; 5 ms at 10 ms
// frames rounds to 1 and is raised to 2.
int LegatoMidiProcessor::holdFrames (float frameDurationMs) const noexcept
{
    constexpr double minimum = 2.0;
    constexpr double maximum = 1 << 30;
    if (! (std::isfinite (frameDurationMs) && frameDurationMs > 0.0f))
        return (int) minimum;
    const double frames = std::floor ((double) holdTimeMs / (double) frameDurationMs + 0.5);
    return (int) std::clamp (frames, minimum, maximum);
}

void LegatoMidiProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    for (int key = 0; key < numKeys; ++key)
    {
        auto& counter = releaseCounters[(size_t) key];
        // A counter of 0 means "not counting"; only the step from 1 to 0 removes the note, on the
        // channel recorded at release.
        if (counter > 0 && --counter == 0)
            output.removeNote (heldChannels[(size_t) key], key, nullptr);
    }

    runMidiStageSteps (*this, frame, heldNotes, released, output);

    for (auto& note : output.notes)
    {
        // A note still in the input frame follows that note's pitch and amplitude; a note kept
        // only by the hold repeats its own last values.
        if (const auto* twin = frame.findNote (note.channel, note.pitch))
            note.updateHistory (twin->currentPitch(), twin->currentAmplitude(), frame.frameDuration);
        else
            note.updateHistory (note.currentPitch(), note.currentAmplitude(), frame.frameDuration);
    }
}

void LegatoMidiProcessor::noteOnOff (int channel, int pitch, int velocity)
{
    const bool counted = pitch >= 0 && pitch < numKeys;

    if (velocity == 0)
    {
        // Keys outside 0..127 have no counter, so their release is immediate.
        if (! counted)
        {
            output.removeNote (channel, pitch, nullptr);
            return;
        }
        releaseCounters[(size_t) pitch] = holdFrames (output.frameDuration);
        // Counters are kept per key, so the channel of the latest release is the one removed when
        // the count runs out.
        heldChannels[(size_t) pitch] = channel;
        return;
    }

    // Setting the other counting keys to 1 makes them expire in the next process, cutting their
    // hold short.
    for (int key = 0; key < numKeys; ++key)
        if (key != pitch && releaseCounters[(size_t) key] > 0)
            releaseCounters[(size_t) key] = 1;

    if (const auto* held = output.findNote (channel, pitch))
    {
        if ((float) velocity > held->currentAmplitude())
        {
            output.removeNote (channel, pitch, nullptr);
            if (output.addNote (channel, pitch, (float) velocity, false))
                output.notes.back().frames = 0;
        }
        // A key struck again while counting stops counting and stays held.
        if (counted)
            releaseCounters[(size_t) pitch] = 0;
        return;
    }

    if (output.addNote (channel, pitch, (float) velocity, false))
        output.notes.back().frames = 0;
}
} // namespace corvane
