/*
 * Implements the Nimbrel pad synth. A background thread builds a bank of harmonic pad sounds, one
 * per note, and a one-second timer installs it as sample bank 0 once the thread finishes. For each
 * held note, process takes a free pooled renderer, looks up its sound and sets up a three-node
 * chain: sampler, gain and ladder filter with a sine-swept cutoff. Released notes keep rendering
 * until their output falls to silence. Every voice's block is summed into mix, which is then
 * copied to the output.
 */
#include "Instruments/Nimbrel2Synth.h"

#include "Engine/Voices/SamplerVorlanFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane
{
namespace
{
    constexpr float defaults[Nimbrel2Synth::numParameters] = { 0.0f, 0.7f, 0.3f, 0.15f, 0.3f, 0.5f };
    const char* const parameterNames[Nimbrel2Synth::numParameters] = { "Waveform", "Sweep Center", "Sweep Range", "Sweep Speed", "Resonance", "Drive" };

    enum Slot : int
    {
        // Slot 0 is left empty; each voice uses slots 1..3.
        samplerSlot = 1,
        gainSlot = 2,
        ladderSlot = 3
    };

    // Output level at or below this ends a voice, but only once it has been released.
    constexpr float silentPeak = 0.00001f;

    // The pad voice's sampler carries type 101; the sampler never reads it.
    constexpr int padSamplerType = 101;

    float frequencyOf (float pitch) noexcept
    {
        // Pitch 69 gives 6.875 × 2^6 = 440 Hz.
        return (float) (6.875 * std::pow (2.0, ((double) pitch + 3.0) / 12.0));
    }
} // namespace

//==============================================================================
class Nimbrel2Synth::GenerateSamplesThread final : public juce::Thread
{
public:
    GenerateSamplesThread() : juce::Thread ("Nimbrel warmup") {}

    void run() override
    {
        // Generation polls threadShouldExit between notes, and the finished bank is published
        // under the spin lock.
        auto bank = generatePadBank ([this] { return threadShouldExit(); });
        const juce::SpinLock::ScopedLockType hold (lock);
        result = bank;
    }

    PadSampleBank::Ptr takeResult()
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        // Hands the result over once; later calls return null.
        return std::exchange (result, nullptr);
    }

private:
    juce::SpinLock lock;
    PadSampleBank::Ptr result;
};

//==============================================================================
Nimbrel2Synth::SVoiceRenderer::SVoiceRenderer (VorlanFilterContext& context)
{
    setNode (samplerSlot, std::make_unique<SamplerVorlanFilter> (&context));
    setNode (gainSlot, std::make_unique<VorlanFilter> (&context));
    setNode (ladderSlot, std::make_unique<VorlanFilter> (&context));
}

void Nimbrel2Synth::SVoiceRenderer::reset (float notePitch) noexcept
{
    VorlanFrame::VoiceRenderer::reset (notePitch);
    samplePosition = 0;
    releasePosition = 0;
    sound = nullptr;
    finished = false;
    value = 0.0f;
}

bool Nimbrel2Synth::SVoiceRenderer::render (VorlanFrame::Note& note, VorlanAudio& audio)
{
    if (! finished)
    {
        // Only the highest occupied slot, the ladder, is processed. setupVoiceFilters gives each
        // node the one before it as its input.
        for (int slot = maxNodes - 1; slot >= 0; --slot)
        {
            if (auto* node = getNode (slot))
            {
                node->process (samplePosition, releasePosition, note.currentPitch(), note.currentAmplitude(), &audio);
                break;
            }
        }

        if (releasePosition > 0 && audio.getLevel() <= silentPeak)
            finished = true;
    }

    // Keeps counting even once finished, so that positions stay in step with the note.
    samplePosition += audio.getNumSamples();
    return true;
}

void Nimbrel2Synth::SVoiceRenderer::release()
{
    // Only the first release is recorded. A release in the very first block records 0, which still
    // reads as unreleased, so it is taken again in the next block.
    if (releasePosition == 0)
        releasePosition = samplePosition;
}

//==============================================================================
Nimbrel2Synth::Nimbrel2Synth()
    : Synth ("Nimbrel", "Nimbrel", genericParameterEditor),
      warmupThread (std::make_unique<GenerateSamplesThread>())
{
    for (int i = 0; i < numParameters; ++i)
        parameters[(size_t) i].store (defaults[i]);

    setEnvelope (0, Envelope::makeDefault());

    // The pool holds one reference to each renderer; takeFreeRenderer treats a count of 1 as free.
    for (auto& voice : pool)
        voice = new SVoiceRenderer (*this);

    // Sized through setSize, so that later reshapes within it never reallocate.
    work.setSize (2, VSTHostProcessor::maximumBlockSize);
    mix.setSize (2, VSTHostProcessor::maximumBlockSize);

    warmupThread->startThread (juce::Thread::Priority::normal);
    startTimer (1000);
}

Nimbrel2Synth::~Nimbrel2Synth()
{
    stopTimer();

    // The generation checks between notes, so this waits for one note at most.
    if (warmupThread != nullptr)
        warmupThread->stopThread (-1);

    heldFrame.clearNotes();
    releasedNotes.clearNotes();
    releaseRetired();
}

PadSampleBank::Ptr Nimbrel2Synth::generatePadBank (const std::function<bool()>& shouldStop)
{
    PadSampleBank::Ptr bank = new PadSampleBank();

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        // A stop request returns null and discards the partly built bank.
        if (shouldStop && shouldStop())
            return nullptr;

        std::fill (bank->spectrum.begin(), bank->spectrum.end(), 0.0f);
        const double f0 = 6.875 * std::pow (2.0, (note + 3) / 12.0);

        // 500 harmonics with amplitudes falling as 1/j, a sawtooth-like spectrum.
        for (int j = 1; j <= 500; ++j)
            bank->addHarmonic (j * f0, (double) ((1.0f / (float) j) / 1000.0f), 6.0);

        bank->normalizeSpectrum();
        bank->generateNoteSound (note);
    }

    return bank;
}

//==============================================================================
juce::String Nimbrel2Synth::getParameterName (int index)
{
    return index >= 0 && index < numParameters ? juce::String (parameterNames[index]) : juce::String();
}

float Nimbrel2Synth::getParameter (int index)
{
    // Index 0 always reads as 0 and setParameter ignores it, so the waveform stays at its default.
    return index >= 1 && index < numParameters ? parameters[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

void Nimbrel2Synth::setParameter (int index, float value)
{
    if (index >= 1 && index < numParameters && std::isfinite (value))
        parameters[(size_t) index].store (value, std::memory_order_relaxed);
}

void Nimbrel2Synth::getParameterLayout (int, std::vector<int>& out)
{
    // The layout lists parameters 1..5 and omits the waveform.
    out.insert (out.end(), { 1, 2, -2, 3, -1, 4, -2, 5 });
}

void Nimbrel2Synth::getStateInformation (juce::MemoryBlock& out)
{
    juce::MemoryOutputStream stream (out, true);

    // Writes every parameter as a float, with index 0 written as 0.
    for (int i = 0; i < numParameters; ++i)
        stream.writeFloat (getParameter (i));
}

void Nimbrel2Synth::setStateInformation (const void* data, int sizeInBytes)
{
    // Accepts only a block of exactly stateSize bytes.
    if (data == nullptr || sizeInBytes != stateSize)
        return;

    juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
    float values[numParameters];

    // A NaN would reach the cutoff and gain of every voice: refuse the block.
    for (auto& value : values)
        if (! std::isfinite (value = stream.readFloat()))
            return;

    // Applied only after every value has been read and checked, so a bad block changes nothing.
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, values[i]);
}

void Nimbrel2Synth::prepare (int sampleRate, int blockSize)
{
    VSTHostProcessor::prepare (sampleRate, blockSize);
    setSampleRate (sampleRate);
}

void Nimbrel2Synth::timerCallback()
{
    // Runs every second until the bank is installed; the timer then stops and no longer calls it.
    releaseRetired();

    // Waits for the thread to finish before taking the result.
    if (warmupThread == nullptr || warmupThread->isThreadRunning())
        return;

    if (auto bank = warmupThread->takeResult())
    {
        setSampleBank (0, bank);
        warmupThread.reset();
        stopTimer();
    }
}

//==============================================================================
float Nimbrel2Synth::sweepCutoff (float frequency, double phaseMs) const noexcept
{
    // With the defaults, center 14, range 4.8 and speed 1.5 Hz give a cutoff of f × (7 + 2.4 sin):
    // for 440 Hz, 3080 ± 1056 Hz.
    const float center = 20.0f * parameters[1].load (std::memory_order_relaxed);
    const float range = 16.0f * parameters[2].load (std::memory_order_relaxed);
    const float speed = 10.0f * parameters[3].load (std::memory_order_relaxed);
    const double phase = 2.0 * std::numbers::pi * (double) speed * phaseMs / 1000.0;
    return frequency * 0.5f * center + frequency * 0.5f * range * (float) std::sin (phase);
}

Nimbrel2Synth::SVoiceRenderer* Nimbrel2Synth::takeFreeRenderer (float pitch) noexcept
{
    for (auto& voice : pool)
    {
        // A renderer is free when only the pool's reference remains. It is reset before it is
        // handed out.
        if (voice->getReferenceCount() == 1)
        {
            auto* renderer = static_cast<SVoiceRenderer*> (voice.get());
            renderer->reset (pitch);
            return renderer;
        }
    }

    return nullptr;
}

void Nimbrel2Synth::setupVoiceFilters (VorlanFrame::Note& note, SVoiceRenderer& voice, float frameDurationMs) noexcept
{
    const float frequency = frequencyOf (note.currentPitch());
    const float q = 10.0f * getParameter (4);
    const float drive = getParameter (5);
    // The note's elapsed frame time plus the LFO time at its start, so each note continues the
    // shared sweep from the point where it began.
    const double phaseMs = (double) note.frames * frameDurationMs + (double) getLfoStart (note.pitch);

    auto* sampler = static_cast<SamplerVorlanFilter*> (voice.getNode (samplerSlot));
    auto* gain = voice.getNode (gainSlot);
    auto* ladder = voice.getNode (ladderSlot);

    sampler->setup (padSamplerType, 0, frequency, 0.0f, note.currentAmplitude() / 127.0f);
    // Drive 0..1 maps to 0..20 dB of gain in front of the ladder.
    gain->setup (VorlanFilter::gainDecibels, sampler, 0.0f, 0.0f, 20.0f * drive);
    ladder->setup (VorlanFilter::ladder, gain, sweepCutoff (frequency, phaseMs), q, 1.0f);
}

void Nimbrel2Synth::renderVoice (VorlanFrame::Note& note, int numChannels, int numSamples) noexcept
{
    // Each voice starts from silence: a sampler without a sound leaves the block as it is.
    work.setSize (numChannels, numSamples);
    work.clear();
    note.voice->render (note, work);

    // Accumulates, so mix ends up as the sum of every voice.
    for (int c = 0; c < numChannels; ++c)
        mix.addFrom (c, 0, work.getBuffer(), c, 0, numSamples);
}

void Nimbrel2Synth::dropFinishedNotes() noexcept
{
    auto& notes = releasedNotes.notes;

    for (size_t i = 0; i < notes.size();)
    {
        // Notes without a voice are dropped too, which keeps the release loop below from
        // dereferencing a null voice.
        if (notes[i].voice == nullptr || notes[i].voice->isFinished())
            notes.erase (notes.begin() + (std::ptrdiff_t) i);
        else
            ++i;
    }
}

void Nimbrel2Synth::process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame)
{
    // One sweep cycle in milliseconds: speed 0.15 gives 1.5 Hz and about 666.7 ms. It is used to
    // wrap lfoTime.
    const double period = 1000.0 / (10.0 * (double) parameters[3].load (std::memory_order_relaxed));

    // Syncs heldFrame with the host frame before rendering; releasedNotes is the list that the
    // release loop below renders.
    heldFrame.followFrame (frame, &releasedNotes);

    const int n = std::min (buffer.getNumSamples(), VSTHostProcessor::maximumBlockSize);
    const int channels = std::min (2, buffer.getNumChannels());
    const float frameDurationMs = heldFrame.frameDuration;
    // The final argument keeps the storage reserved in the constructor, so no allocation happens
    // here.
    mix.setSize (channels, n, false, false, true);
    mix.clear();

    for (auto& note : heldFrame.notes)
    {
        if (note.voice == nullptr)
        {
            // Pitches outside MIDI get no voice (the bank covers 26..87 anyway).
            if (note.pitch < 0 || note.pitch > 127)
                continue;

            // Records where in the sweep this note starts; the value is read through getLfoStart
            // in setupVoiceFilters.
            lfoStart[(size_t) note.pitch] = (float) lfoTime;
            auto* voice = takeFreeRenderer ((float) note.pitch);

            // With the pool exhausted the note stays silent and is tried again in the next block.
            if (voice == nullptr)
                continue;

            // Looks up the note's sound in bank 0. The sound stays null until the bank is
            // installed, and the voice then renders silence.
            findSound (0, note.pitch, note.velocity(), voice->sound);
            note.voice = voice;
        }

        setupVoiceFilters (note, static_cast<SVoiceRenderer&> (*note.voice), frameDurationMs);
        renderVoice (note, channels, n);
    }

    dropFinishedNotes();

    for (auto& note : releasedNotes.notes)
    {
        auto& voice = static_cast<SVoiceRenderer&> (*note.voice);
        voice.release();
        setupVoiceFilters (note, voice, frameDurationMs);
        renderVoice (note, channels, n);
        note.updateHistory (note.currentPitch(), note.currentAmplitude(), frameDurationMs);
    }

    // Drops the notes that finished during this block's release rendering.
    dropFinishedNotes();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        // A buffer longer than maximumBlockSize is cleared in full rather than rendered, as are
        // channels beyond the first two.
        if (c < channels && n == buffer.getNumSamples())
            buffer.copyFrom (c, 0, mix, c, 0, n);
        else
            buffer.clear (c, 0, buffer.getNumSamples());
    }

    lfoTime += frameDurationMs;

    // A single subtraction keeps lfoTime within one period as long as a frame is shorter than the
    // period.
    if (lfoTime > period)
        lfoTime -= period;
}
} // namespace corvane
