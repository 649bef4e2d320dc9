/*
 * Runs per-note resynthesis: it tracks the input frame's notes in its own voiceFrame, gives each a
 * renderer from a fixed pool, and renders every sample through those renderers in a chain. The
 * constructor makes all maximumVoices renderers, and process only takes them from the pool; a
 * renderer is free when the pool holds its only reference. Each block releases notes that have
 * stopped, adds or retriggers struck ones, updates pitch history, drops finished voices, then
 * mixes what the voices extract with the residual, optionally shaped by ProcessTransient. The
 * Prepare outputs are read by the renderers through the accessors here.
 */
#include "Effects/Scripted/ScriptedNHXEffect.h"

#include "Engine/Dsp/NumericRoutines.h"

#include <atomic>
#include <cmath>

namespace corvane
{
namespace
{
// Channel 0 on either side matches any channel: channelsMatch (0, 3) is true, channelsMatch (2, 3)
// is false.
bool channelsMatch (int a, int b) noexcept { return a == 0 || b == 0 || a == b; }
} // namespace

ScriptedNHXEffect::ScriptedNHXEffect (std::uint8_t kind, const juce::String& n, std::unique_ptr<ScriptedModule> m,
                                      const juce::String& path)
    : ScriptedEffect (kind, n, std::move (m), path)
{
    auto& out = getModule().outputs();
    // The outputs belong to the shared library, so only the first effect over it sets these
    // defaults; a later effect keeps whatever a running one has.
    if (! out.initialised)
    {
        out.first = 7;
        out.second = 100;
        out.third = 10.0;
        out.initialised = true;
    }
    voiceHook = getModule().has (ScriptedEffectHooks::processVoice);
    transientHook = getModule().has (ScriptedEffectHooks::processTransient);

    // Defaults for 44.1 kHz, so the transient follower works before prepare gives the real rate.
    const auto coefficients = computeDecayCoefficients (44100.0f, 10.0f, 1000.0f);
    residualAttack = coefficients.attack;
    residualRelease = coefficients.release;

    inputCopy.setSize (1, maximumBlock);
    pool.reserve (maximumVoices);
    for (int i = 0; i < maximumVoices; ++i)
        pool.emplace_back (new ScriptedVoiceRenderer (*this, 0.0f));
}

ScriptedNHXEffect::~ScriptedNHXEffect()
{
    // Drops the notes' references to renderers before the members are destroyed.
    voiceFrame.clearNotes();
}

int ScriptedNHXEffect::getAttackMs() noexcept
{
    // The module can write these fields from its own hooks at any time, so each read is atomic,
    // with no ordering against other data.
    return std::atomic_ref<int> (getModule().outputs().first).load (std::memory_order_relaxed);
}

int ScriptedNHXEffect::getReleaseMs() noexcept
{
    return std::atomic_ref<int> (getModule().outputs().second).load (std::memory_order_relaxed);
}

double ScriptedNHXEffect::getBandQ() noexcept
{
    return std::atomic_ref<double> (getModule().outputs().third).load (std::memory_order_relaxed);
}

void ScriptedNHXEffect::callProcessVoice (int pitch, int mode, double* bands, double* envelopes)
{
    if (voiceHook)
        getModule().processVoice (pitch, mode, bands, envelopes);
}

void ScriptedNHXEffect::prepare (int rate, int blockSize)
{
    const auto coefficients = computeDecayCoefficients ((float) rate, 10.0f, 1000.0f);
    residualAttack = coefficients.attack;
    residualRelease = coefficients.release;
    residualState = 0.0;
    ScriptedEffect::prepare (rate, blockSize);
    // Runs after the base prepare, so the module is prepared with the rate and harmonic count
    // already set.
    getModule().prepare (productKind, rate, harmonicCount);
}

ScriptedVoiceRenderer* ScriptedNHXEffect::takeFreeVoice (float pitch) noexcept
{
    // A renderer only the pool refers to belongs to no note.
    for (auto& voice : pool)
        if (voice->getReferenceCount() == 1)
        {
            // Resets the renderer for its new note before handing it out.
            voice->restart (pitch);
            return voice.get();
        }
    return nullptr;
}

void ScriptedNHXEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame)
{
    const int n = buffer.getNumSamples();
    // A block longer than inputCopy, or without channels, is left exactly as it came in.
    if (n > maximumBlock || buffer.getNumChannels() < 1)
        return;

    // The output is written into the same buffer, so channel 0 is copied first and all rendering
    // reads the copy.
    inputCopy.copyFrom (0, 0, buffer, 0, 0, n);
    voiceFrame.copyHeaderFrom (frame, true);
    auto& voices = voiceFrame.notes;

    for (auto& note : voices)
    {
        bool held = false;
        for (const auto& playing : frame.notes)
            held = held || (playing.pitch == note.pitch && channelsMatch (playing.channel, note.channel));
        // A note no longer in the input frame starts its release; its voice stays until
        // isFinished, so the tail still sounds.
        if (! held && note.voice != nullptr)
            note.voice->release();
    }

    for (const auto& playing : frame.notes)
    {
        // Only a note in its first frame counts as a new strike.
        if (playing.frames != 1)
            continue;
        VorlanFrame::Note* match = nullptr;
        for (auto& note : voices)
            if (match == nullptr && note.pitch == playing.pitch && channelsMatch (playing.channel, note.channel))
                match = &note;
        if (match != nullptr)
        {
            // Struck again while its voice still sounds: the voice carries on.
            auto voice = match->voice;
            // copyFrom would overwrite the voice pointer, so it is saved and restored around the
            // copy.
            match->copyFrom (playing);
            match->voice = voice;
            match->frames = 0;
            if (auto* scripted = dynamic_cast<ScriptedVoiceRenderer*> (voice.get()))
                scripted->retrigger();
            continue;
        }
        // Rounds the amplitude and clamps it: an amplitude of 0.3 gives floor (0.8) = 0, so
        // velocity 1.
        const int velocity = juce::jlimit (1, 127, (int) std::floor (playing.currentAmplitude() + 0.5f));
        // A note already present, or a full set of maximumVoices notes, is not added; the strike
        // is dropped.
        if (voiceFrame.containsNote (playing.channel, playing.pitch) || (int) voices.size() >= maximumVoices)
            continue;
        VorlanFrame::Note added;
        added.init (playing.channel, playing.pitch, (float) velocity, (float) playing.pitch);
        added.frames = 0;
        voices.push_back (added);
    }

    for (auto& note : voices)
    {
        const VorlanFrame::Note* source = nullptr;
        for (const auto& playing : frame.notes)
            if (source == nullptr && playing.pitch == note.pitch && (note.channel == 0 || playing.channel == note.channel))
                source = &playing;
        // A released note with no input counterpart keeps feeding its own last pitch and amplitude
        // into its history.
        const auto& from = source != nullptr ? *source : note;
        if (source != nullptr)
        {
            note.string = source->string;
            note.brightness = source->brightness;
            note.loudness = source->loudness;
        }
        note.updateHistory (from.currentPitch(), from.currentAmplitude(), frame.frameDuration);
    }

    for (size_t i = 0; i < voices.size();)
    {
        // Index loop, since erase shifts later notes down and i must then stay put.
        if (voices[i].voice != nullptr && voices[i].voice->isFinished())
            voices.erase (voices.begin() + (std::ptrdiff_t) i);
        else
            ++i;
    }

    for (auto& note : voices)
    {
        if (note.voice == nullptr)
            note.voice = takeFreeVoice ((float) note.pitch);
        if (note.voice != nullptr)
            note.voice->updateNote (note);
    }

    callProcessFrame (frame);

    const float* input = inputCopy.getReadPointer (0);
    float* out0 = buffer.getWritePointer (0);
    float* out1 = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    // Voices run in series per sample: each takes its bands out of x, and the next voice sees only
    // the residual.
    for (int t = 0; t < n; ++t)
    {
        float x = input[t];
        double sum = 0.0;
        for (auto& note : voices)
        {
            if (note.voice == nullptr)
                continue;
            // Mode 1 marks the block's first sample for a note whose frames count is 1; every
            // other sample uses mode 2.
            const int mode = (t == 0 && note.frames == 1) ? 1 : 2;
            double voiceOut = 0.0, residual = x;
            note.voice->renderSample (note, mode, x, voiceOut, residual);
            x = (float) residual;
            sum += voiceOut;
        }
        double y = x;
        if (transientHook)
        {
            const double a = std::abs ((double) x);
            // A one-pole follower of |x|: it moves toward the new level with the attack
            // coefficient when rising and the release coefficient when falling.
            residualState = a + (residualState - a) * (a > residualState ? residualAttack : residualRelease);
            y = getModule().processTransient (x, (float) residualState);
        }
        // A module's output beyond the float range would reach the outputs as inf.
        const double mixed = y + sum;
        // Any mix of magnitude 1e30 or more becomes silence on both channels.
        const float sample = std::abs (mixed) < 1.0e30 ? (float) mixed : 0.0f;
        out0[t] = sample;
        if (out1 != nullptr)
            out1[t] = sample;
    }
}
} // namespace corvane
