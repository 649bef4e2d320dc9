#pragma once

#include "Engine/Realtime/RealtimeHandover.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Engine/Music/Tuning.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace corvane
{
/** Which recogniser a player lane runs, and the settings it is built from:
    recognition mode, polyphony, tuning, noise gate and pitch-bend options.

    The recogniser is replaced, never modified, whenever mode, polyphony,
    tuning or sample rate change, so its histories start empty after each
    change. Mode 20 (bass) also imposes the bass tuning and polyphony 1; mode
    10 (guitar) builds for the stored polyphony and tuning; any other mode
    builds nothing. A new recogniser gets the noise gate (as its sensitivity)
    and the pitch-bend options at once. The concrete recognisers come from an
    injected factory.

    Threads: the setters run on the message thread and (setMode, for a new
    device rate) on the thread that starts the device; they are serialised by
    a lock that the audio thread never takes. The audio thread reads the
    recogniser and the tuning through readRecogniser and readTuning; what it
    gives up is deleted in releaseRetired on the message thread.
*/
class RecogniserSelection
{
public:
    /** Builds a recogniser for a mode, a polyphony, a tuning and a sample rate
        in Hz; null for none. */
    using Factory = std::function<RecognitionProcessor::Ptr (int mode, int polyphony, const Tuning& tuning, int sampleRate)>;

    RecogniserSelection();

    void setFactory (Factory newFactory);

    /** Drops the current recogniser, stores the mode and builds the mode's
        recogniser for the given sample rate (Hz). */
    void setMode (int mode, int sampleRate);
    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }

    /** 0 is taken as 1; rebuilds. */
    void setPolyphony (int voices, int sampleRate);
    int getPolyphony() const noexcept { return polyphony.load (std::memory_order_relaxed); }

    /** Refuses (false, nothing changed) a tuning that a patch cannot store;
        otherwise stores it and rebuilds. */
    bool setTuning (const Tuning& newTuning, int sampleRate);
    Tuning getTuning() const;

    /** Also hands the value to the current recogniser as its sensitivity. */
    void setNoiseGate (float gate);
    float getNoiseGate() const noexcept { return noiseGate.load (std::memory_order_relaxed); }

    /** Also hands both to the current recogniser. */
    void setPitchBends (int bendMode, int rangeSemitones);
    int getPitchBendMode() const noexcept { return pitchBendMode.load (std::memory_order_relaxed); }
    int getPitchBendRange() const noexcept { return pitchBendRange.load (std::memory_order_relaxed); }

    /** The current recogniser as the writers see it, or null. */
    RecognitionProcessor::Ptr getRecogniser() const { return recogniser.latest(); }

    /** Audio thread. */
    RealtimeHandover<RecognitionProcessor::Ptr>::ReadAccess readRecogniser() noexcept { return recogniser.read(); }
    RealtimeHandover<Tuning>::ReadAccess readTuning() noexcept { return tuningForAudio.read(); }

    void releaseRetired();

private:
    void rebuildLocked (int sampleRate);

    mutable std::recursive_mutex writerLock;
    Factory factory;
    Tuning tuning { ProductKinds::guitar };
    std::atomic<int> mode { 0 };
    std::atomic<int> polyphony { 1 };
    std::atomic<float> noiseGate { 0.1f };
    std::atomic<int> pitchBendMode { 0 };
    std::atomic<int> pitchBendRange { 0 };
    RealtimeHandover<RecognitionProcessor::Ptr> recogniser;
    RealtimeHandover<Tuning> tuningForAudio;
};
} // namespace corvane
