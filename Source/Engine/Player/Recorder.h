#pragma once

#include "Engine/Player/ImageSink.h"
#include "Engine/Music/Track.h"

#include <juce_core/juce_core.h>

namespace corvane
{
class VorlanFrame;

/** What the player feeds with its audio while a recording runs.

    The player calls writeAudio once per audio block on the audio thread;
    update (once per engine dispatch) and finish run on the message thread.
    A recorder serialises writeAudio and finish itself. Images handed to the
    player reach the recorder through its ImageSink part; the base ignores
    them.
*/
class Recorder : public juce::ReferenceCountedObject,
                 public ImageSink
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Recorder>;

    ~Recorder() override = default;

    /** True: the player hands the one-channel input; false: the two output
        channels. */
    virtual bool recordsInput() const { return false; }

    virtual juce::String getIdentifier() const { return "none"; }

    virtual juce::int64 getSamplesWritten() const = 0;

    /** Audio thread. `startSample` and `endSample` are the block's place in
        the recorded samples; `frame` is the block's frame after the MIDI
        chain. Must not allocate or block for long. */
    virtual void writeAudio (const float* const* channels, int numChannels, int numSamples,
                             bool flagA, bool flagB, int startSample, int endSample,
                             const VorlanFrame& frame, int reserved) = 0;

    /** Message thread, once per engine dispatch. */
    virtual void update() {}

    /** Message thread: ends the recording and hands out the recorded track
        (null when there is none). */
    virtual Track::Ptr finish() = 0;

    /** Message thread: replays the next `count` samples of a finished
        recording into `destination`. False when there is nothing to replay
        (the base records nothing it could replay). */
    virtual bool readRecording (float* destination, int count)
    {
        juce::ignoreUnused (destination, count);
        return false;
    }

    void receiveImage (const juce::Image&, int) override {}
};
} // namespace corvane
