#pragma once

#include "Engine/Realtime/RealtimeHandover.h"
#include "Engine/Player/Recorder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace corvane
{
class VorlanFrame;

/** The player lane's side of a recording: which recorder runs, the one that
    just finished, and how a block reaches the recorder.

    start installs a recorder made by the factory; stop ends it, keeps it as
    the finished recorder until the next tick (a block may still be writing
    into it) and hands out the recorded track. The audio thread takes the
    current recorder once per block through read(); replaced recorders are
    released on the message thread (tick).

    Threads: read and feed on the audio thread, everything else on the
    message thread.
*/
class PlayerRecording
{
public:
    /** Makes the recorder that start installs; null for none. */
    using Factory = std::function<Recorder::Ptr()>;

    void setFactory (Factory newFactory) { factory = std::move (newFactory); }

    /** False when a recorder runs, suppress is set or no recorder can be made. */
    bool start (bool suppress);

    /** Ends the recording and returns its track (null without a recording or
        when the recorder yields none). A track with video frames also prints
        its size line to the standard output. */
    Track::Ptr stop();

    /** Once per engine dispatch: drops the finished recorder, runs the current
        recorder's periodic work, deletes what the audio thread gave up. */
    void tick();

    bool isRecording() const { return handover.latest() != nullptr; }
    juce::int64 getSamplesWritten() const;

    /** Passes an image on to the current recorder's image sink. */
    void forwardImage (const juce::Image& image, int position);

    /** Audio thread: this block's hold on the current recorder. */
    RealtimeHandover<Recorder::Ptr>::ReadAccess read() noexcept { return handover.read(); }

    /** Audio thread: one block to the recorder, its input (channel 0 of
        input; silence when input has no channel) or the two output channels,
        placed at startSample..startSample + n of the recording. */
    static void feed (Recorder& recorder, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& silence,
                      const juce::AudioBuffer<float>& output, int n, int startSample, const VorlanFrame& frame);

private:
    RealtimeHandover<Recorder::Ptr> handover;
    Recorder::Ptr finished;
    Factory factory;
};
} // namespace corvane
