#pragma once

#include "Recognition/RenderedClips.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace corvane::test
{
/** Which of a played bass clip's notes came out of the program as sound, and
    how long after their onsets: read from a recording of the program's output
    whose sample i is the frame in which the clip's sample i went in (the test
    JACK client's play command records so). With a patch whose output is only
    the instrument, sound starting after an onset means the program
    recognised the note and played it.

    A note counts as heard when, within the window after its onset (and
    before the next onset), the output's level rises by riseFactor above the
    lowest level of the referenceSeconds up to the onset (the previous note's
    tail), to at least floorLevel. Judged in 10 ms frames (long enough that a
    low tone's own ripple does not read as a rise) on the louder of the two
    channels: sound, not sample-exact timing. The latency, to the start of
    the frame that rose, includes the server's buffering between the clip's
    client and the program. */
struct NotesHeard
{
    static constexpr double frameSeconds = 0.01;
    static constexpr double referenceSeconds = 0.02;
    static constexpr double windowSeconds = 0.3;
    static constexpr float floorLevel = 0.003f; // about -50 dBFS RMS
    static constexpr float riseFactor = 2.0f;

    int total = 0;
    std::vector<double> latenciesMs; // of the heard notes, in onset order
    float outputPeak = 0.0f;

    int found() const { return (int) latenciesMs.size(); }

    double medianLatencyMs() const
    {
        if (latenciesMs.empty())
            return -1.0;
        auto sorted = latenciesMs;
        std::sort (sorted.begin(), sorted.end());
        const auto middle = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[middle] : 0.5 * (sorted[middle - 1] + sorted[middle]);
    }

    juce::String describe() const
    {
        juce::StringArray each;
        for (const auto ms : latenciesMs)
            each.add (juce::String (ms, 0));
        return juce::String (found()) + " of " + juce::String (total) + " notes heard, median onset-to-sound "
               + juce::String (medianLatencyMs(), 1) + " ms (" + each.joinIntoString (" ") + "), output peak "
               + juce::String (outputPeak, 3);
    }

    /** Judges the recording (a WAV file) against the clip's truth notes; a
        recording that cannot be read hears nothing. */
    static NotesHeard judge (const juce::File& recording, const std::vector<TruthNote>& truth)
    {
        NotesHeard heard;
        heard.total = (int) truth.size();

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (recording.createInputStream().release(), true));
        if (reader == nullptr || reader->sampleRate <= 0.0)
            return heard;
        juce::AudioBuffer<float> output ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&output, 0, output.getNumSamples(), 0, true, true);

        const auto frameLength = (int) std::lround (frameSeconds * reader->sampleRate);
        std::vector<float> levels;
        for (int start = 0; start + frameLength <= output.getNumSamples(); start += frameLength)
        {
            float level = 0.0f;
            for (int c = 0; c < output.getNumChannels(); ++c)
                level = std::max (level, output.getRMSLevel (c, start, frameLength));
            levels.push_back (level);
        }
        for (int c = 0; c < output.getNumChannels(); ++c)
            heard.outputPeak = std::max (heard.outputPeak, output.getMagnitude (c, 0, output.getNumSamples()));

        const auto frameOf = [&] (double seconds) { return (size_t) std::max (0.0, std::floor (seconds / frameSeconds)); };
        for (size_t n = 0; n < truth.size(); ++n)
        {
            const double end = std::min (truth[n].onset + windowSeconds,
                                         n + 1 < truth.size() ? truth[n + 1].onset : truth[n].onset + windowSeconds);
            const auto first = frameOf (truth[n].onset);
            if (first >= levels.size())
                continue;
            const auto referenceFrames = frameOf (referenceSeconds);
            const float before = *std::min_element (levels.begin() + (std::ptrdiff_t) (first - std::min (first, referenceFrames)),
                                                    levels.begin() + (std::ptrdiff_t) first + 1);
            for (auto f = first + 1; f < std::min (frameOf (end), levels.size()); ++f)
            {
                if (levels[f] >= floorLevel && levels[f] >= riseFactor * before)
                {
                    heard.latenciesMs.push_back (1000.0 * ((double) f * frameSeconds - truth[n].onset));
                    break;
                }
            }
        }
        return heard;
    }
};
/** Plays takes (playTake plays the clip once and judges it) until one hears
    a note, at most `takes` times, before the takes a test judges. The first
    take after a test connects the program may meet a JACK device that only
    learns of its new connections through a posted message and starts again
    then, losing the notes of that moment; how soon depends on the machine's
    load, not on what the test is about. A program that plays nothing hears
    nothing here either and fails the judged take. */
inline void playUntilHeard (const std::function<NotesHeard()>& playTake, int takes = 3)
{
    for (int i = 0; i < takes; ++i)
        if (playTake().found() > 0)
            return;
}

} // namespace corvane::test
