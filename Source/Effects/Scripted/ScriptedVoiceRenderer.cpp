/*
 * Renders one note's voice for the NHX effect: a bank of state-variable band-pass filters tuned to
 * the note's harmonics pulls each harmonic out of the input, the effect's ProcessVoice hook sees
 * the bands and their envelopes, and the voice returns their sum and the residual. updateNote
 * retunes the bands once per block from recent pitch history; renderSample runs per sample;
 * release starts an exponential fade, after which the voice reports finished and returns to the
 * pool.
 */
#include "Effects/Scripted/ScriptedVoiceRenderer.h"

#include "Effects/Scripted/ScriptedNHXEffect.h"
#include "Engine/Dsp/NumericRoutines.h"

#include <cmath>

namespace corvane
{
namespace
{
// 10^(6/20): the bands' Q is raised by 6 dB.
constexpr double qBoost = 1.99526231497;
constexpr double ln2 = 0.69314718055995;
} // namespace

ScriptedVoiceRenderer::ScriptedVoiceRenderer (ScriptedNHXEffect& e, float notePitch)
    : VoiceRenderer (notePitch), effect (e)
{
    restart (notePitch);
}

void ScriptedVoiceRenderer::restart (float notePitch) noexcept
{
    pitch = notePitch;
    // 1000 Hz at 44.1 kHz until the first tuning.
    for (auto& band : bands)
    {
        band = {};
        band.g = std::tan (0.07123792865282977);
        band.k = 0.04176560280224924;
        band.a1 = 1.0 / ((band.g + band.k) * band.g + 1.0);
        band.a2 = band.a1 * band.g;
        band.a3 = band.a2 * band.g;
    }
    const auto initial = computeDecayCoefficients (44100.0f, 10.0f, 1000.0f);
    for (auto& e : envelopes)
        e = { initial.attack, initial.release, 0.0 };

    level = 0.0;
    const double fs = effect.getSampleRate();
    // Solves for a per-sample factor that lowers the level by a ratio of 10001 over the release
    // time: with 100 ms at 44.1 kHz, 4410 samples.
    releaseCoefficient = std::exp (-std::log (10001.0) / (effect.getReleaseMs() * fs / 1000.0));
    sampleCount = releasePosition = 0;
    released = finished = false;
}

void ScriptedVoiceRenderer::retrigger() noexcept
{
    // Keeps level, filter and envelope state, so a restruck note continues without fading in
    // again.
    sampleCount = releasePosition = 0;
    released = finished = false;
}

void ScriptedVoiceRenderer::updateNote (VorlanFrame::Note& note)
{
    const double fs = effect.getSampleRate();
    // Averages the last seven pitch history entries, then maps pitch to hertz: p = 69 gives 6.875
    // × 2^6 = 440 Hz.
    const double p = VorlanFrame::Note::sumRecent (note.pitchHistory, 7) / 7.0;
    const double f = 6.875 * std::exp ((p + 3.0) / 12.0 * ln2);
    // Damping is the inverse of the raised Q: a band Q of 10 gives k ≈ 0.0501.
    const double k = 1.0 / (effect.getBandQ() * qBoost);
    const auto coefficients = computeDecayCoefficients ((float) fs, 0.0f, 300.0f);

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        const double harmonic = (i + 1) * f;
        // A harmonic at or above half the sample rate, or a non-finite one, is switched off and
        // its state cleared so it cannot ring later.
        band.active = std::isfinite (harmonic) && harmonic < fs / 2.0;
        if (! band.active)
        {
            band.ic1 = band.ic2 = 0.0;
            continue;
        }
        band.k = k;
        band.g = std::tan (harmonic * juce::MathConstants<double>::pi / fs);
        band.a1 = 1.0 / ((band.g + k) * band.g + 1.0);
        band.a2 = band.a1 * band.g;
        band.a3 = band.a2 * band.g;
        envelopes[(size_t) i].attackCoefficient = coefficients.attack;
        envelopes[(size_t) i].releaseCoefficient = coefficients.release;
    }
}

bool ScriptedVoiceRenderer::renderSample (VorlanFrame::Note& note, int mode, float input, double& out, double& next)
{
    const double fs = effect.getSampleRate();
    if (! released)
    {
        if (level < 1.0)
            level += 1.0 / std::max (1.0, std::min (fs, effect.getAttackMs() * fs / 1000.0));
    }
    else
    {
        level *= releaseCoefficient;
        if (level < 1e-9)
            level = 0.0;
        // Once released, the hook always sees mode 3, whatever the caller passed.
        mode = 3;
    }

    double h[numBands];
    double env[numBands];
    double s = input;
    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        auto& e = envelopes[(size_t) i];
        double out_i = 0.0;
        if (band.active)
        {
            const double d = s - band.ic2;
            const double b = band.a1 * band.ic1 + band.a2 * d;
            const double l = band.ic2 + band.a2 * band.ic1 + band.a3 * d;
            band.ic1 = 2.0 * b - band.ic1;
            band.ic2 = 2.0 * l - band.ic2;
            // The band-pass output scaled by k, so its gain at the centre frequency is 1.
            out_i = band.k * b;
        }
        const float magnitude = (float) std::abs (out_i);
        e.state = magnitude + (e.state - magnitude) * (magnitude > e.state ? e.attackCoefficient : e.releaseCoefficient);
        h[i] = out_i;
        env[i] = (float) e.state;
        // Each band removes its share before the next band filters, scaled by level so a silent
        // voice leaves the input untouched.
        s -= level * out_i;
    }

    // The hook may rewrite h in place, and the output below sums h after the call.
    effect.callProcessVoice (note.pitch, mode, h, env);

    double sum = 0.0;
    for (double v : h)
        sum += v;
    out = level * sum;
    next = s;

    // The level reaches exactly 0 only through the 1e-9 snap above, and only after release.
    if (released && level == 0.0)
        finished = true;
    ++sampleCount;
    return true;
}

void ScriptedVoiceRenderer::release()
{
    if (! released)
    {
        released = true;
        // A second release keeps the first release's position.
        releasePosition = sampleCount;
    }
}
} // namespace corvane
