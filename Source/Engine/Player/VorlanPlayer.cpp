/*
 * Runs one processing lane per audio block. It gains the input and merges recognised notes with
 * incoming MIDI into a held frame. A copy of that frame then passes through the velocity stage, an
 * optional legato stage and the MIDI-machine slots, and the amp and instrument paths are rendered
 * through the module slots, mixed, and given master processing and gain. Objects the message
 * thread may replace are read once per block through handover accesses held until processLane
 * returns, and flushRecorder frees what was retired. recognitionFrame is shared under a spin lock
 * that the message side only tries, and interfaceFrame sits behind an atomic flag that the audio
 * thread skips when it is busy.
 */
#include "Engine/Player/VorlanPlayer.h"

#include "Engine/Processors/LegatoMidiProcessor.h"
#include "Engine/Processors/MidiProcessor.h"
#include "Engine/Dsp/NumericRoutines.h"
#include "Engine/Processors/Synth.h"
#include "Engine/Processors/VelocityMidiProcessor.h"
#include "Engine/Player/VorlanEngine.h"

#include <cmath>

namespace corvane
{
namespace
{
constexpr int recognitionBlockLimit = 2048; // blocks this long or longer skip recognition and audio
// The hold time that setLegato installs when it is asked for 1000 ms.
constexpr int legatoForeverMs = 30000;
// Per-block factor applied to a meter's previous peak. At a 10 ms block a held peak falls to about
// 0.98^100 ≈ 0.13 of its value in one second.
constexpr float meterDecay = 0.98f;

// The new block's peak wins if it is louder. Otherwise the old one decays: a peak of 0.5 after a
// previous 1.0 reads max (0.5, 0.98) = 0.98.
float decayedPeak (float peak, float previous) noexcept { return std::max (peak, previous * meterDecay); }
} // namespace

//==============================================================================
VorlanPlayer::VorlanPlayer (VorlanEngine& engineToJoin)
    : owner (&engineToJoin)
{
    // Work buffers sized for the largest block the audio path runs, so that
    // steady-state blocks never reallocate.
    inputCopy.setSize (2, recognitionBlockLimit);
    silentInput.setSize (1, recognitionBlockLimit);
    ampBuffer.setSize (2, recognitionBlockLimit);
    instrumentBuffer.setSize (2, recognitionBlockLimit);
    // A zero-sized buffer passed to the MIDI-only stages, which process frames and no audio.
    emptyAudio.setSize (0, 0);
    for (auto* buffer : { &inputCopy, &silentInput, &ampBuffer, &instrumentBuffer })
        buffer->clear(); // fresh storage is undefined, and a slot that writes nothing leaves a buffer as it was

    // Sets the follower up at the engine's current rate; prepareToPlay sets it up again at the
    // device's rate.
    setUpInputFollower (owner->getSampleRate());
    // The stage keeps a pointer to audioTuning, the member that processLane refreshes each block,
    // so it always reads the audio thread's copy.
    velocityStage = new VelocityMidiProcessor (&audioTuning);
    noteCount.store (0);

    engine = owner;
    // Paired with removeObserver in shutDown; the player must be fully built before the engine can
    // call it back.
    owner->addObserver (this);
}

VorlanPlayer::~VorlanPlayer()
{
    // Does nothing if detachFromEngine already ran, because shutDown clears owner.
    shutDown();
}

void VorlanPlayer::detachFromEngine()
{
    shutDown();
}

void VorlanPlayer::shutDown()
{
    // The owner check makes shutDown run at most once, whether the engine detaches first or the
    // destructor comes first.
    if (owner == nullptr)
        return;
    owner->log (0, "Destroying Plugin Managers");
    clearSlots();
    owner->removeObserver (this);
    engine = nullptr;
    owner = nullptr;
}

//==============================================================================
void VorlanPlayer::setUpInputFollower (int sampleRate)
{
    // Recomputed from the rate, so a rate change alters the follower's timing. reset drops any
    // envelope left from the old rate.
    const auto coefficients = computeDecayCoefficients ((float) sampleRate, 5.0f, 200.0f);
    inputLevelFollower.setCoefficients (coefficients.attack, coefficients.release);
    inputLevelFollower.reset();
}

void VorlanPlayer::prepareToPlay (int sampleRate, int blockSize)
{
    samplesPlayed = 0;
    setUpInputFollower (sampleRate);
    // lastSampleRate starts at 0, so the first prepare always re-applies the mode. Re-applying it
    // rebuilds the recogniser through setMode, which uses the engine's reported rate.
    if (sampleRate != lastSampleRate)
    {
        setRecognitionMode (getRecognitionMode());
        lastSampleRate = sampleRate;
    }
    // No block runs yet: the modules get ready here rather than in their first block.
    for (int i = 0; i < numProcessedSlots; ++i)
        slots[(size_t) i].prepareModules (sampleRate, blockSize);
}

void VorlanPlayer::releaseResources()
{
    // Only the processed slots release their modules, matching the range that prepareToPlay
    // prepared.
    for (int i = 0; i < numProcessedSlots; ++i)
        slots[(size_t) i].releaseModule();
}

//==============================================================================
float VorlanPlayer::peakOf (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Largest absolute sample over all channels. A buffer with no channels or samples reads 0.
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}

void VorlanPlayer::copyInto (juce::AudioBuffer<float>& target, const juce::AudioBuffer<float>& source) noexcept
{
    // Copies only the shorter length. Target channels the source lacks are cleared, so a mono
    // source into a stereo target leaves the right channel silent; extra source channels are
    // ignored.
    const int n = std::min (target.getNumSamples(), source.getNumSamples());
    for (int ch = 0; ch < target.getNumChannels(); ++ch)
    {
        if (ch < source.getNumChannels())
            target.copyFrom (ch, 0, source, ch, 0, n);
        else
            target.clear (ch, 0, n);
    }
}

bool VorlanPlayer::processSlot (int index, const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out,
                                int sampleRate, VorlanFrame* frame)
{
    // emptyFrame is cleared on every call, so nothing a previous slot left in it reaches the next
    // one.
    if (frame == nullptr)
    {
        // Slots that get no frame still receive a valid, empty one.
        emptyFrame.clearNotes();
        emptyFrame.clearMidi();
        frame = &emptyFrame;
    }
    // True when the slot wrote into out. Callers then copy out back into their working buffer, so
    // the next slot in the chain reads this slot's result.
    return slots[(size_t) index].process (in, out, sampleRate, *frame);
}

int VorlanPlayer::processLane (const juce::AudioBuffer<float>& input,
                               juce::AudioBuffer<float>& output,
                               const juce::MidiBuffer& midiIn,
                               juce::MidiBuffer* midiOut,
                               int,
                               int sampleRate)
{
    const int n = input.getNumSamples();

    // This block's hold on everything the message thread may replace.
    if (const auto tuningAccess = recognition.readTuning())
        audioTuning = *tuningAccess;
    // Each access stays alive until processLane returns. That keeps the object it points to from
    // being freed on the message thread mid-block, and keeps any last reference off the audio
    // thread.
    const auto recogniserAccess = recognition.readRecogniser();
    const auto legatoAccess = legatoHandover.read();
    const auto recorderAccess = recording.read();
    const auto captureAccess = captureHandover.read();
    auto* recogniser = recogniserAccess ? recogniserAccess->get() : nullptr;
    auto* legato = legatoAccess ? legatoAccess->get() : nullptr;
    auto* recorder = recorderAccess ? recorderAccess->get() : nullptr;
    auto* capture = captureAccess ? captureAccess->get() : nullptr;

    // Input after the input gain, and its meter.
    inputCopy.setSize (input.getNumChannels(), n, false, false, true);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        inputCopy.copyFrom (ch, 0, input, ch, 0, n);
    // inputCopy feeds recognition, the meters, the amp path and the recorder, so the input gain
    // applies to all of them.
    inputCopy.applyGain (inputGain.load (std::memory_order_relaxed));
    inputPeak.store (decayedPeak (peakOf (inputCopy), inputPeak.load (std::memory_order_relaxed)), std::memory_order_relaxed);

    // Held-frame header.
    heldFrame.clearMidi();
    // Block length in ms: 480 samples at 48000 Hz gives 10.0. A rate of 0 or less gives 0 rather
    // than dividing by zero.
    heldFrame.frameDuration = sampleRate > 0 ? (float) n / (float) sampleRate * 1000.0f : 0.0f;
    heldFrame.legato = legato != nullptr;
    // With pitch-bend mode 0 the frame carries range 0 whatever range is stored.
    heldFrame.bendRange = recognition.getPitchBendMode() != 0 ? recognition.getPitchBendRange() : 0;
    heldFrame.aftertouch = afterTouch.load (std::memory_order_relaxed);
    // The follower runs on channel 0 only. An empty block leaves its state untouched and reports
    // 0.
    heldFrame.inputLevel = (inputCopy.getNumChannels() > 0 && n > 0)
                               ? inputLevelFollower.process (inputCopy.getReadPointer (0), n)
                               : 0.0f;
    inputLevel.store (heldFrame.inputLevel, std::memory_order_relaxed);

    // Incoming MIDI, as raw bytes: a framework message copy of system exclusive would allocate.
    for (const auto event : midiIn)
        heldFrame.addMidiMessage (event.data, event.numBytes);

    // exchange both reads and clears the request, so each requestAllNotesOff takes effect in
    // exactly one block.
    const bool endAllNotes = allNotesOffRequested.exchange (false, std::memory_order_relaxed);
    if (endAllNotes)
        heldFrame.clearNotes();

    // The bass range is announced afresh by the MIDI machines of every block.
    {
        // Taken before recognition so that recognition and the message thread's tryCopyNoteList
        // see the reset range. runMidiChain may overwrite it later in the block.
        const juce::SpinLock::ScopedLockType guard (lock);
        recognitionFrame.bassLow = 20;
        recognitionFrame.bassHigh = 127;
    }

    // Recognition.
    if (recogniser != nullptr && inputCopy.getNumChannels() > 0 && n < recognitionBlockLimit)
        runRecognition (*recogniser, n);

    // Aging: notes added in this block become 1 (new).
    heldFrame.ageNotes();

    // MIDI chain.
    runMidiChain (legato, endAllNotes, sampleRate);

    // The interface's copy, skipped when the interface is reading it.
    if (tryLockInterfaceFrame())
    {
        interfaceFrame = chainFrame;
        unlockInterfaceFrame();
    }

    // Capture input: an impulse every 4096 samples in place of the input.
    if (capture != nullptr)
        capture->replaceInput (inputCopy);

    // Audio.
    if (output.getNumChannels() == 2 && n < recognitionBlockLimit && sampleRate >= 1 && sampleRate <= 192999)
        renderAudio (output, n, sampleRate, recorder);

    // Outgoing MIDI for the interface.
    InlineMidiMessage outgoing;
    // When the queue is full the oldest message is dropped, so the interface always gets the most
    // recent MIDI.
    for (const auto event : chainFrame.midi)
        if (outgoing.assign (event.data, event.numBytes, (double) event.samplePosition))
            outgoingMidi.pushDroppingOldest (outgoing);

    // MIDI for the device.
    if (midiOut != nullptr)
        chainFrame.writeMidi (previousOutputKeys, *midiOut);
    chainFrame.listNotes (previousOutputKeys);

    // Capture output: record the response, then mute.
    if (capture != nullptr)
        capture->captureOutput (output);

    return 1;
}

void VorlanPlayer::runRecognition (RecognitionProcessor& recogniser, int n)
{
    const int channels = inputCopy.getNumChannels();
    // Mono input is copied as is. With two or more channels the first two are averaged and any
    // further channels are ignored.
    if (channels == 1)
        std::copy_n (inputCopy.getReadPointer (0), n, monoInput.data());
    else
        for (int i = 0; i < n; ++i)
            monoInput[(size_t) i] = (inputCopy.getSample (0, i) + inputCopy.getSample (1, i)) * 0.5f;

    // Held from processing through merging, so tryCopyNoteList never copies a half-updated
    // recognitionFrame.
    const juce::SpinLock::ScopedLockType guard (lock);
    // A false return means no new recognised frame. Held notes, keys and noteCount then stay as
    // they were.
    if (! recogniser.process (monoInput.data(), n, 0, recognitionFrame))
        return;

    recognitionFrame.frameDuration = (float) recognitionFrame.summary.durationMs;
    noteCount.store ((int) recognitionFrame.notes.size(), std::memory_order_relaxed);

    // Keys present in the last recognised frame but gone from this one are collected, then the key
    // list is refreshed for the next comparison.
    releasedKeys.clear();
    recognitionFrame.collectReleasedNotes (previousRecognitionKeys, releasedKeys);
    recognitionFrame.listNotes (previousRecognitionKeys);

    for (const auto& key : releasedKeys)
        heldFrame.removeNote (key.channel, key.pitch, nullptr);

    // Only notes in their first recognised frame are added to the held frame, so a sustained note
    // is added once.
    for (const auto& note : recognitionFrame.notes)
        if (note.frames == 1 && heldFrame.addNote (note.channel, note.pitch, (float) note.velocity(), false))
            heldFrame.notes.back().frames -= 1; // the block's aging makes it 1

    for (auto& held : heldFrame.notes)
    {
        for (const auto& recognised : recognitionFrame.notes)
        {
            // A held note on channel 0 matches a recognised note of that pitch on any channel. The
            // recognised data replaces the held note's, but its age is restored so aging keeps
            // counting.
            if ((held.channel == 0 || held.channel == recognised.channel) && held.pitch == recognised.pitch)
            {
                const auto age = held.frames;
                held.copyFrom (recognised);
                held.frames = age;
                break;
            }
        }
    }

    heldFrame.summary = recognitionFrame.summary;
}

void VorlanPlayer::runMidiChain (LegatoMidiProcessor* legato, bool endAllNotes, int sampleRate)
{
    // The stages work on a copy, so heldFrame keeps its own notes across blocks whatever the
    // stages add or remove.
    chainFrame = heldFrame;

    velocityStage->process (emptyAudio, chainFrame);
    chainFrame = velocityStage->getOutput();

    if (legato != nullptr)
    {
        legato->process (emptyAudio, chainFrame);
        chainFrame = legato->getOutput();
        // The notes it still holds end here; requestAllNotesOff has already
        // handed over a fresh stage, so they do not come back.
        if (endAllNotes)
            chainFrame.clearNotes();
    }

    bool bassRangeChanged = false;
    // Defaults match the reset in processLane. Only when a machine ran is the range it left taken.
    std::uint8_t bassLow = 20, bassHigh = 127;
    // Machines run in slot order, each on the previous one's output. The bass range of the last
    // filled machine is the one kept.
    for (int i = midiMachine1Slot; i <= midiMachine4Slot; ++i)
    {
        const auto view = slots[(size_t) i].readView();
        if (! view || view->midiProcessor == nullptr)
            continue;
        view->processor->processBlock (emptyAudio, emptyAudio, sampleRate, chainFrame);
        chainFrame = view->midiProcessor->getOutput();
        bassLow = chainFrame.bassLow;
        bassHigh = chainFrame.bassHigh;
        bassRangeChanged = true;
    }

    if (bassRangeChanged)
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        recognitionFrame.bassLow = bassLow;
        recognitionFrame.bassHigh = bassHigh;
    }
}

void VorlanPlayer::renderAudio (juce::AudioBuffer<float>& output, int n, int sampleRate, Recorder* recorder)
{
    const auto instrumentView = slots[instrumentSlot].readView();
    const bool hasInstrument = instrumentView && instrumentView->processor != nullptr;

    // What the instrument hears.
    int inputMode = Synth::noAudioInput;
    // Any other mode from the synth falls back to no audio input.
    if (hasInstrument && instrumentView->synth != nullptr)
    {
        const int mode = instrumentView->synth->getAudioInputMode();
        if (mode == Synth::rawInput || mode == Synth::ampPath)
            inputMode = mode;
    }

    // Both paths take the output's shape.
    instrumentBuffer.setSize (output.getNumChannels(), n, false, false, true);
    ampBuffer.setSize (output.getNumChannels(), n, false, false, true);

    // Amp path.
    bool ampSlotsFilled = false;
    for (int i : { stompEffectSlot, ampSlot, ampEffectSlot })
    {
        const auto view = slots[(size_t) i].readView();
        ampSlotsFilled = ampSlotsFilled || (view && view->processor != nullptr);
    }

    if (inputCopy.getNumChannels() > 0 && ampBuffer.getNumChannels() == 2 && ampSlotsFilled)
    {
        // The dry signal is only delayed while an instrument is loaded. Without one, delay stays 0
        // and the amp path hears the input at once.
        int delay = 0;
        if (hasInstrument)
        {
            // ms to samples, rounded: 20 ms at 48000 Hz gives floor (960 + 0.5) = 960. The result
            // is clamped to 0..4095 so the read stays inside the ring.
            const double samples = std::floor (masterSyncMs.load (std::memory_order_relaxed) * sampleRate / 1000.0 + 0.5);
            delay = (int) juce::jlimit (0.0, (double) (dryDelayLength - 1), samples);
        }

        const float* dry = inputCopy.getReadPointer (0);
        float* left = ampBuffer.getWritePointer (0);
        float* right = ampBuffer.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            // The index moves forward before writing, so delay 0 reads the sample just written.
            // With index 0 and delay 960 the read is at (0 - 960 + 4096) % 4096 = 3136.
            dryDelayIndex = (dryDelayIndex + 1) % dryDelayLength;
            dryDelayRing[(size_t) dryDelayIndex] = dry[i];
            const float delayed = dryDelayRing[(size_t) ((dryDelayIndex - delay + dryDelayLength) % dryDelayLength)];
            // The delayed channel 0 of the input feeds both amp channels.
            left[i] = delayed;
            right[i] = delayed;
        }

        for (int i : { stompEffectSlot, ampSlot, ampEffectSlot })
            if (processSlot (i, ampBuffer, output, sampleRate, &recognitionFrame))
                copyInto (ampBuffer, output);
        if (processSlot (ampCabinetSlot, ampBuffer, output, sampleRate, nullptr))
            copyInto (ampBuffer, output);

        ampGain.apply (ampBuffer);
    }
    else
    {
        // Cleared so the meter, the mix and an instrument in amp-path mode see silence, not a
        // stale block.
        ampBuffer.clear();
    }
    ampPeak.store (decayedPeak (peakOf (ampBuffer), ampPeak.load (std::memory_order_relaxed)), std::memory_order_relaxed);

    // Instrument path.
    if (hasInstrument)
    {
        // Resized and cleared every block; it is also what the recorder receives as its second
        // buffer.
        silentInput.setSize (1, n, false, false, true);
        silentInput.clear();
        const auto& instrumentInput = inputMode == Synth::rawInput ? inputCopy
                                    : inputMode == Synth::ampPath  ? ampBuffer
                                                                   : silentInput;
        if (processSlot (instrumentSlot, instrumentInput, output, sampleRate, &chainFrame))
            copyInto (instrumentBuffer, output);
        if (processSlot (instrumentEffectSlot, instrumentBuffer, output, sampleRate, &chainFrame))
            copyInto (instrumentBuffer, output);
        instrumentGain.apply (instrumentBuffer);
    }
    else
    {
        instrumentBuffer.clear();
    }
    instrumentPeak.store (decayedPeak (peakOf (instrumentBuffer), instrumentPeak.load (std::memory_order_relaxed)),
                          std::memory_order_relaxed);

    // Mix; in input mode 2 the instrument already carries the amp path.
    if (inputMode != Synth::ampPath)
    {
        masterMix.mix (output, instrumentBuffer, ampBuffer);
        copyInto (instrumentBuffer, output);
    }

    // Master effect, reverb cabinet, reverb.
    if (processSlot (masterEffectSlot, instrumentBuffer, output, sampleRate, &recognitionFrame))
        copyInto (instrumentBuffer, output);
    if (processSlot (reverbCabinetSlot, instrumentBuffer, output, sampleRate, nullptr))
        copyInto (instrumentBuffer, output);
    // If the reverb slot wrote nothing, output is filled from instrumentBuffer, so the final
    // signal is in output either way.
    if (! processSlot (reverbSlot, instrumentBuffer, output, sampleRate, nullptr))
        copyInto (output, instrumentBuffer);

    // The tool sees the final signal; what it writes is not used.
    processSlot (toolSlot, output, instrumentBuffer, sampleRate, &chainFrame);

    // Master gain and meter.
    masterGain.apply (output);
    masterPeak.store (decayedPeak (peakOf (output), masterPeak.load (std::memory_order_relaxed)), std::memory_order_relaxed);

    // Recorder.
    if (recorder != nullptr)
        PlayerRecording::feed (*recorder, inputCopy, silentInput, output, n, samplesPlayed, chainFrame);
    // A running count that wraps (after about 12 hours at 48 kHz) instead of overflowing.
    samplesPlayed = (int) ((std::uint32_t) samplesPlayed + (std::uint32_t) n);
}

//==============================================================================
bool VorlanPlayer::tryLockInterfaceFrame() noexcept
{
    int expected = 0;
    // Succeeds only when the flag is 0 and sets it to 1. Acquire pairs with the release in
    // unlockInterfaceFrame.
    return interfaceFrameBusy.compare_exchange_strong (expected, 1, std::memory_order_acquire);
}

int VorlanPlayer::tryCopyNoteList (VorlanFrame& out)
{
    // Returns 0 at once if the audio thread holds the lock, so the message thread never spins
    // against it.
    if (! lock.tryEnter())
        return 0;
    out = recognitionFrame;
    lock.exit();
    return 1;
}

//==============================================================================
int VorlanPlayer::currentSampleRate() const { return owner != nullptr ? owner->getSampleRate() : 0; }

void VorlanPlayer::setNoiseGate (float gate) { recognition.setNoiseGate (gate); }
void VorlanPlayer::setPolyphony (int voices) { recognition.setPolyphony (voices, currentSampleRate()); }
bool VorlanPlayer::setTuning (const Tuning& newTuning) { return recognition.setTuning (newTuning, currentSampleRate()); }
Tuning VorlanPlayer::getTuning() const { return recognition.getTuning(); }
void VorlanPlayer::setRecognitionMode (int mode) { recognition.setMode (mode, currentSampleRate()); }
void VorlanPlayer::setRecogniserFactory (RecogniserFactory factory) { recognition.setFactory (std::move (factory)); }
void VorlanPlayer::setRecorderFactory (RecorderFactory factory) { recording.setFactory (std::move (factory)); }

bool VorlanPlayer::setMasterSync (float ms) noexcept
{
    // A NaN is refused and the stored value kept. Other values are clamped: 35 stores 20 and -3
    // stores 0.
    if (std::isnan (ms))
        return false;
    masterSyncMs.store (juce::jlimit (0.0f, maxMasterSyncMs, ms), std::memory_order_relaxed);
    return true;
}

void VorlanPlayer::setLegato (int holdMs)
{
    // Publishing replaces the stage for the next block. The retired stage is freed later on the
    // message thread.
    if (holdMs == 0)
        legatoHandover.publish (nullptr);
    else
        legatoHandover.publish (new LegatoMidiProcessor (holdMs == 1000 ? legatoForeverMs : holdMs));
}

int VorlanPlayer::getLegatoHoldMs() const
{
    const auto legato = legatoHandover.latest();
    return legato != nullptr ? legato->getHoldTime() : 0;
}

void VorlanPlayer::setPitchBends (int mode, int rangeSemitones)
{
    recognition.setPitchBends (mode, rangeSemitones);
    // The loaded instrument, if any, gets the new range at once; the recogniser gets both values
    // through recognition.
    if (auto instrument = slots[instrumentSlot].getProcessor())
        instrument->setPitchBendRange (rangeSemitones);
}

void VorlanPlayer::setVelocityGain (float gain) { velocityStage->setGain (gain); }
void VorlanPlayer::setVelocityTone (float tone) { velocityStage->setTone (tone); }
void VorlanPlayer::setVelocityCurve (float curve) { velocityStage->setCurve (curve); }

void VorlanPlayer::requestAllNotesOff()
{
    // A legato stage would keep the released notes for its hold time; a fresh
    // one (counters at zero, nothing held) takes its place.
    if (const auto legato = legatoHandover.latest())
        legatoHandover.publish (new LegatoMidiProcessor (legato->getHoldTime()));
    allNotesOffRequested.store (true, std::memory_order_relaxed);
}

float VorlanPlayer::getVelocityToneFactor (int note) const
{
    const int lowest = getTuning().lowestNote();
    // Maps tone so that 0.5 gives t = 0, which makes the factor 1 for every note.
    const float t = (velocityStage->getTone() - 0.5f) * 2.0f;
    // Distance above the tuning's lowest note over three octaves, capped at 1. A note below the
    // lowest note gives a negative e, so the factor can leave 0..1.
    const float e = std::min (1.0f, (float) (note - lowest) / 36.0f);
    // With t = 1 the lowest note gets 0 and notes 36 or more above it get 1. With t = -1 the
    // lowest note gets 1 and high notes 0.
    return t >= 0.0f ? 1.0f - t * (1.0f - e) : 1.0f + t * e;
}

float VorlanPlayer::mapVelocity (int note, float velocity) const
{
    const float factor = juce::jlimit (0.0f, 1.0f, getVelocityToneFactor (note));
    // Velocity is scaled to 0..1 before the curve: 50 with gain 1 and factor 1 gives x = 0.5.
    const float x = velocity * velocityStage->getGain() * factor / 100.0f;
    const float c = velocityStage->getCurve() * 0.5f;
    if (c < 0.0f)
        return std::pow (x, 1.0f - c) * 100.0f;
    if (c > 0.0f)
        return std::pow (x, 1.0f / (1.0f + c)) * 100.0f;
    return x * 100.0f;
}

PluginManager& VorlanPlayer::getSlot (int index)
{
    // Only asserted, so a release build indexes out of range on a bad index.
    jassert (index >= 0 && index < numModuleSlots);
    return slots[(size_t) index];
}

void VorlanPlayer::clearSlots()
{
    for (int i = 0; i < numProcessedSlots; ++i)
        slots[(size_t) i].clear();
}

void VorlanPlayer::closeEditorWindows()
{
    for (int i = 0; i < numProcessedSlots; ++i)
        slots[(size_t) i].closeEditor();
}

bool VorlanPlayer::toggleCapture()
{
    // Each call switches state. A new capture starts fresh; an old one is released through the
    // handover.
    if (captureHandover.latest() != nullptr)
        captureHandover.publish (nullptr);
    else
        captureHandover.publish (std::make_shared<FrequencyCapture>());
    return true;
}

bool VorlanPlayer::isCapturing() const { return captureHandover.latest() != nullptr; }

bool VorlanPlayer::copyCaptureSpectrum (float* out, int bins)
{
    const auto capture = captureHandover.latest();
    // Without a capture, out is left untouched and false is returned.
    return capture != nullptr && capture->copySpectrum (out, bins);
}

float VorlanPlayer::getRecognitionLevel() const
{
    const auto recogniser = recognition.getRecogniser();
    return recogniser != nullptr ? recogniser->getConfidence() : 0.0f;
}

//==============================================================================
void VorlanPlayer::flushRecorder()
{
    // Runs before the release calls, so whatever the recorder tick retires is also collected in
    // this pass.
    recording.tick();

    // What the audio thread gave up since the last dispatch is deleted here.
    recognition.releaseRetired();
    legatoHandover.releaseRetired();
    captureHandover.releaseRetired();
    // Every slot is released here, including those outside the processed range.
    for (auto& slot : slots)
        slot.releaseRetired();
}

bool VorlanPlayer::startRecording (bool suppress) { return recording.start (suppress); }

Track::Ptr VorlanPlayer::stopRecording()
{
    auto track = recording.stop();
    // The track is only posted while the player is still attached to an engine. It is returned
    // either way.
    if (track != nullptr && owner != nullptr)
        owner->postMessage (VorlanEngineObserver::PostedMessage (track.get()));
    return track;
}

bool VorlanPlayer::isRecording() const { return recording.isRecording(); }

juce::int64 VorlanPlayer::getRecordingPosition() const { return recording.getSamplesWritten(); }

void VorlanPlayer::receiveImage (const juce::Image& image, int position) { recording.forwardImage (image, position); }
} // namespace corvane
