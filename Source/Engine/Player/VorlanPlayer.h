#pragma once

#include "Engine/Player/FrequencyCapture.h"
#include "Engine/Player/ImageSink.h"
#include "Engine/Player/MidiMatcher.h"
#include "Engine/Realtime/LockFreeQueue.h"
#include "Engine/Processors/MidiTransformer.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Dsp/PeakFollower.h"
#include "Engine/Player/PlayerRecording.h"
#include "Engine/Player/PlayerSlot.h"
#include "Engine/Realtime/QueueCapacities.h"
#include "Engine/Realtime/RealtimeHandover.h"
#include "Engine/Player/RecogniserSelection.h"
#include "Engine/Dsp/SmoothedGain.h"
#include "Engine/Player/TrackTraverser.h"
#include "Engine/Player/VorlanActor.h"
#include "Engine/Player/VorlanEngineObserver.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Player/Recorder.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace corvane
{
class VorlanEngine;
class VelocityMidiProcessor;
class LegatoMidiProcessor;

/** The one processing lane: everything between the engine's block call and
    the audio and MIDI outputs.

    Once per block (processLane) it recognises the played notes, keeps them in
    a held frame together with notes that arrived as MIDI, runs that frame
    through the velocity and legato stages and the four MIDI-machine slots,
    renders the amp path (stomp, amp, amp-effect, amp-cabinet slots, behind a
    delay that lines the dry signal up with the instrument) and the instrument
    path (instrument and instrument-effect slots), mixes them, runs the master,
    reverb-cabinet, reverb and tool slots and the master gain, meters every
    stage, feeds the recorder and the frequency-response capture, and hands
    its frame and MIDI to the interface.

    Threads: processLane on the audio thread; prepareToPlay and
    releaseResources on the thread that starts and stops the device, while no
    block runs (prepareToPlay prepares every slot's modules at the device's
    rate, so that none prepares in a block); everything else on the message
    thread. What the message thread replaces while blocks run (the
    recogniser, the legato stage, the recorder, the capture, the tuning the
    velocity stage reads, the slots' modules) is handed over through
    RealtimeHandover, so the audio thread never waits, never drops a last
    reference and never runs a destructor; released objects are deleted on the
    message thread (flushRecorder, setters). Plain settings are relaxed atomics.
*/
class VorlanPlayer : public VorlanActor,
                     public MidiTransformer,
                     public TrackTraverser,
                     public VorlanEngineObserver,
                     public ImageSink
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VorlanPlayer>;

    /** Builds a recogniser for a recognition mode, the player's polyphony and
        tuning, and a sample rate in Hz; null for none. Message thread or the
        device-start thread. */
    using RecogniserFactory = RecogniserSelection::Factory;

    /** Makes the recorder that startRecording installs; null for none. */
    using RecorderFactory = PlayerRecording::Factory;

    /** The largest block that recognition and the audio path run on. */
    static constexpr int maxBlockSize = 2047;
    static constexpr int dryDelayLength = 4096;
    static constexpr float maxMasterSyncMs = 20.0f;

    /** Registers itself as an observer of engine. */
    explicit VorlanPlayer (VorlanEngine& engine);
    ~VorlanPlayer() override;

    //==========================================================================
    // Device threads

    void prepareToPlay (int sampleRate, int blockSize) override;
    void releaseResources() override;

    /** One block (see the class comment). positionMs is the engine's media
        position; sampleRate in Hz. Always returns 1. */
    int processLane (const juce::AudioBuffer<float>& input,
                     juce::AudioBuffer<float>& output,
                     const juce::MidiBuffer& midiIn,
                     juce::MidiBuffer* midiOut,
                     int positionMs,
                     int sampleRate) override;

    //==========================================================================
    // Message thread: settings

    void setInputGain (float gain) noexcept { inputGain.store (gain, std::memory_order_relaxed); }
    float getInputGain() const noexcept { return inputGain.load (std::memory_order_relaxed); }
    float getInputPeak() const noexcept { return inputPeak.load (std::memory_order_relaxed); }
    /** The input envelope of the last block (the frame's input level). */
    float getInputLevel() const noexcept { return inputLevel.load (std::memory_order_relaxed); }

    /** Also hands the value to the recogniser as its sensitivity. */
    void setNoiseGate (float gate);
    float getNoiseGate() const noexcept { return recognition.getNoiseGate(); }

    /** 0 is taken as 1; rebuilds the recogniser. */
    void setPolyphony (int voices);
    int getPolyphony() const noexcept { return recognition.getPolyphony(); }

    /** Rebuilds the recogniser. A tuning that cannot be stored in a patch
        (open notes outside 28..91 or repeated) is refused: false, the old one
        stays. */
    bool setTuning (const Tuning& newTuning);
    Tuning getTuning() const;

    /** 0 none, 10 guitar, 20 bass (which also sets the bass tuning and
        polyphony 1). Drops the old recogniser and builds the new one through
        the recogniser factory; a new one gets the noise gate and pitch-bend
        options at once. Message thread, or the device-start thread through
        prepareToPlay. */
    void setRecognitionMode (int mode);
    int getRecognitionMode() const noexcept { return recognition.getMode(); }

    /** Who builds the recognisers and the recorder is up to whoever builds the
        player (the program, the accuracy tool, tests): the engine knows only
        their interfaces. Until set, no mode recognises and nothing records. */
    void setRecogniserFactory (RecogniserFactory factory);
    void setRecorderFactory (RecorderFactory factory);

    /** The four gain stages take a value only when it differs from their target,
        so re-applying a patch starts no glide. */
    void setInstrumentGain (float gain) noexcept { retarget (instrumentGain, gain); }
    void setAmpGain (float gain) noexcept { retarget (ampGain, gain); }
    void setMasterMix (float mix) noexcept { retarget (masterMix, mix); }
    void setMasterGain (float gain) noexcept { retarget (masterGain, gain); }

    /** Delay of the dry amp path while an instrument is loaded, in ms; limited
        to 0..20, a value that is not a number is refused (false). */
    bool setMasterSync (float ms) noexcept;
    float getMasterSync() const noexcept { return masterSyncMs.load (std::memory_order_relaxed); }

    void setAfterTouch (bool on) noexcept { afterTouch.store (on, std::memory_order_relaxed); }
    bool getAfterTouch() const noexcept { return afterTouch.load (std::memory_order_relaxed); }

    /** 0 removes the legato stage; any other hold time in ms installs a new
        one, 1000 meaning 30000 (hold for ever, in practice). */
    void setLegato (int holdMs);
    /** The legato stage's hold time in ms, 0 without one. */
    int getLegatoHoldMs() const;

    /** Stores both, hands them to the recogniser and the range to the
        instrument in slot 5. */
    void setPitchBends (int mode, int rangeSemitones);
    int getPitchBendMode() const noexcept { return recognition.getPitchBendMode(); }
    int getPitchBendRange() const noexcept { return recognition.getPitchBendRange(); }

    void setVelocityGain (float gain);
    void setVelocityTone (float tone);
    void setVelocityCurve (float curve);

    float getMasterPeak() const noexcept { return masterPeak.load (std::memory_order_relaxed); }
    float getAmpPeak() const noexcept { return ampPeak.load (std::memory_order_relaxed); }
    float getInstrumentPeak() const noexcept { return instrumentPeak.load (std::memory_order_relaxed); }

    /** Notes of the recognition frame after the last recognised frame. */
    int getNoteCount() const noexcept { return noteCount.load (std::memory_order_relaxed); }

    /** No range check beyond 0..14 (an assertion in debug builds). */
    PluginManager& getSlot (int index);
    void clearSlots();
    /** Deletes every open editor window of slots 0..13 (see PluginManager::closeEditor). */
    void closeEditorWindows();

    /** Switches the frequency-response capture on or off; returns true. */
    bool toggleCapture();
    bool isCapturing() const;
    /** Copies up to `bins` bins of the latest measured response; false before
        the first measurement or without a capture. */
    bool copyCaptureSpectrum (float* out, int bins);

    /** The recogniser's confidence, 0 without one. */
    float getRecognitionLevel() const;

    /** 1 with out = the recognition frame, or 0 (nothing copied) when the
        audio thread holds the lock. Never waits. */
    int tryCopyNoteList (VorlanFrame& out);

    /** The velocity curve the velocity stage applies, for the interface graph. */
    float mapVelocity (int note, float velocity) const;
    /** The velocity-tone weight of a note, not limited to 0..1. */
    float getVelocityToneFactor (int note) const;

    /** Once per engine dispatch: drops the finished recorder, runs the current
        recorder's periodic work and deletes what the audio thread gave up. */
    void flushRecorder();

    /** False when a recorder runs, suppress is set or no recorder can be made. */
    bool startRecording (bool suppress);
    /** Ends the recording: posts the recorded track to the engine and returns
        it; null without a recording. */
    Track::Ptr stopRecording();
    bool isRecording() const;
    juce::int64 getRecordingPosition() const;

    /** Asks the audio thread to end every held note in its next block (all
        channels, all keys), legato stage included. */
    void requestAllNotesOff();

    /** The interface's hand-over of the frame and MIDI (the engine's dispatch). */
    bool tryLockInterfaceFrame() noexcept;
    void unlockInterfaceFrame() noexcept { interfaceFrameBusy.exchange (0, std::memory_order_release); }
    const VorlanFrame& getInterfaceFrame() const noexcept { return interfaceFrame; }
    bool popOutgoingMidi (juce::MidiMessage& message) { return outgoingMidi.pop (message) != 0; }
    bool popValue (int queue, juce::int64& value) { return valueQueues[(size_t) queue].pop (value) != 0; }

    /** Called by the engine as it goes: ends the player's ties to it. */
    void detachFromEngine();

    void receiveImage (const juce::Image& image, int position) override;

    /** The matcher the player was made with; never null. */
    MidiMatcher* getMatcher() const noexcept { return matcher.get(); }

private:
    static void retarget (SmoothedGain& stage, float value) noexcept
    {
        if (! (value == stage.getTarget())) // a NaN always differs (and is then refused)
            stage.setTarget (value);
    }

    void shutDown();
    int currentSampleRate() const;
    void runRecognition (RecognitionProcessor& recogniser, int n);
    void runMidiChain (LegatoMidiProcessor* legato, bool endAllNotes, int sampleRate);
    void renderAudio (juce::AudioBuffer<float>& output, int n, int sampleRate, Recorder* recorder);
    void setUpInputFollower (int sampleRate);
    bool processSlot (int index, const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int sampleRate, VorlanFrame* frame);

    static float peakOf (const juce::AudioBuffer<float>& buffer) noexcept;
    static void copyInto (juce::AudioBuffer<float>& target, const juce::AudioBuffer<float>& source) noexcept;

    VorlanEngine* owner;

    // Settings.
    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> masterSyncMs { 20.0f };
    std::atomic<bool> afterTouch { false };
    SmoothedGain instrumentGain { 0.5f, 0.0f };
    SmoothedGain ampGain { 0.5f, 0.0f };
    SmoothedGain masterGain { 1.0f, 0.0f };
    SmoothedGain masterMix { 0.5f, 0.0f };
    std::atomic<float> masterPeak { 0.0f };
    std::atomic<float> instrumentPeak { 0.0f };
    std::atomic<float> ampPeak { 0.0f };
    PeakFollower inputLevelFollower;

    // Recognition mode, polyphony, tuning, noise gate, bends and the recogniser.
    RecogniserSelection recognition;

    // Processing.
    juce::AudioBuffer<float> inputCopy;
    std::array<float, maxBlockSize + 1> monoInput {};
    juce::SpinLock lock;
    VorlanFrame recognitionFrame, heldFrame, chainFrame, interfaceFrame;
    VorlanFrame::NoteKeyList releasedKeys, previousRecognitionKeys, previousOutputKeys;
    std::atomic<int> interfaceFrameBusy { 0 };
    LockFreeQueue<juce::MidiMessage, QueueCapacities::playerOutgoingMidi> outgoingMidi;
    std::array<LockFreeQueue<juce::int64, QueueCapacities::playerValues>, 3> valueQueues;

    juce::ReferenceCountedObjectPtr<VelocityMidiProcessor> velocityStage;
    std::unique_ptr<MidiMatcher> matcher = std::make_unique<DeferredMidiMatcher>();
    Tuning audioTuning { ProductKinds::guitar };  // the audio thread's copy, read by the velocity stage
    RealtimeHandover<juce::ReferenceCountedObjectPtr<LegatoMidiProcessor>> legatoHandover;
    std::atomic<bool> allNotesOffRequested { false };

    std::array<float, dryDelayLength> dryDelayRing {};
    int dryDelayIndex = 0;
    juce::AudioBuffer<float> silentInput, ampBuffer, instrumentBuffer, emptyAudio;
    VorlanFrame emptyFrame;

    std::atomic<int> noteCount { 0 };
    RealtimeHandover<std::shared_ptr<FrequencyCapture>> captureHandover;
    int samplesPlayed = 0;
    int lastSampleRate = 0;
    PlayerRecording recording;

    std::array<PlayerSlot, numModuleSlots> slots;

    JUCE_DECLARE_NON_COPYABLE (VorlanPlayer)
};
} // namespace corvane
