/*
 * Supplies the sustainer's hooks to the scripted effect host. Each voice call gets one pitch's
 * eight harmonic levels and amounts and turns them into one output sample. That sample is shaped
 * by followers, by sustain and dynamics exponents, by an optional clipped low-pass edge and by a
 * release ramp. Each transient call splits the input into a sub band and a residual, gates and
 * shapes both, and feeds the meters. Parameters are atomics set on the message thread. A change
 * raises a stale flag, and the next voice or transient call consumes it and recomputes the derived
 * coefficients, which only the audio thread writes after prepare.
 */
#include "Effects/Scripted/DeepSustainerEffect.h"

#include "Engine/Music/Tuning.h"
#include "Engine/Processors/ScriptedEditorStream.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvane
{
namespace
{
using H = ScriptedEffectHooks;

constexpr int numParameters = 15;
constexpr int numHarmonics = 8;
constexpr double twoPi = 6.28318530718;
constexpr double subSplitDamping = 0.3901806513004682; // 2 cos(7 pi / 16)
// Samples per meter reading: 0.1 s at 44100 Hz.
constexpr int meterWindow = 4410;

enum Parameter : int
{
    // harmonic1 .. harmonic1 + 7 are indexes 5..12, the eight harmonic amounts.
    sustain = 0, attack, dynamics, edge, plucktone, harmonic1, subs = 13, noisegate = 14
};

// One-pole coefficient for a corner frequency: 100 Hz at 44100 Hz gives 628.3 / 44728.3 ≈ 0.0140.
// It approaches 1 as the frequency grows.
double alpha (double frequency, double rate) noexcept { return twoPi * frequency / (rate + twoPi * frequency); }

/** Where a limit is applied to a curve, a NaN from it counts as the limit. */
double atMost (double limit, double value) noexcept { return value < limit ? value : limit; }

struct Follower
{
    double peak = 0.0, smoothed = 0.0, release = 0.0, smoothing = 0.0;

    // The peak rises at once and falls toward v by the release coefficient; smoothed then follows
    // the peak by the smoothing coefficient. With both coefficients at 0, the follower only rises.
    double update (double v) noexcept
    {
        peak = v > peak ? v : peak - (peak - v) * release;
        smoothed += (peak - smoothed) * smoothing;
        return smoothed;
    }
};

/** Transposed direct form II; a low-pass designed at or above half the rate
    has no stable form and passes its input instead. */
struct Biquad
{
    static constexpr double runawayLimit = 1.0e4;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, s1 = 0.0, s2 = 0.0;
    bool active = false;

    void designLowPass (double cutoff, double rate) noexcept
    {
        // The positive checks also reject NaN. A cutoff of 0, or one at or above half the rate,
        // leaves the filter passing its input with its state cleared.
        active = std::isfinite (cutoff) && cutoff > 0.0 && cutoff < rate / 2.0;
        if (! active)
        {
            s1 = s2 = 0.0;
            return;
        }
        // Second-order Butterworth low-pass by the bilinear transform, written with t = cot(pi fc
        // / fs) instead of its tangent.
        const double t = 1.0 / std::tan (cutoff * 3.1415926535 / rate);
        const double w = 1.0 / (std::sqrt (2.0) * t + 1.0 + t * t);
        b0 = w;
        b1 = 2.0 * w;
        b2 = w;
        a1 = 2.0 * w * (1.0 - t * t);
        a2 = (1.0 - std::sqrt (2.0) * t + t * t) * w;
    }

    double process (double x) noexcept
    {
        if (! active)
            return x;
        double y = b0 * x + s1;
        // Tiny outputs are set to exactly zero, so a decaying tail ends.
        if (std::abs (y) < 9.99999993922529e-9)
            y = 0.0;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        // Redesigned at every parameter change, the filter's state can run away
        // under fast automation; it starts again silent instead of growing past
        // what a sample can hold.
        if (! (std::abs (s1) < runawayLimit && std::abs (s2) < runawayLimit))
        {
            s1 = s2 = 0.0;
            return 0.0;
        }
        return y;
    }
};

struct Averager
{
    double sum = 0.0;
    int count = 0;
    int window = 0;
    double scale = 0.0;
    std::atomic<double> output { 0.0 };

    void reset (int n) noexcept
    {
        sum = 0.0;
        count = 0;
        window = n;
        scale = n > 0 ? 1.0 / n : 0.0;
        output.store (0.0, std::memory_order_relaxed);
    }

    // When count passes window, the sum of window + 1 samples is scaled by 1 / window and
    // published: 4411 samples of 1.0 read 4411 / 4410. With window 0, every reading is 0.
    void add (double v) noexcept
    {
        sum += v;
        if (++count > window)
        {
            output.store (scale * sum, std::memory_order_relaxed);
            sum = 0.0;
            count = 0;
        }
    }
};

struct PitchState
{
    // One voice pitch's state: the edge low-pass, the follower of the summed level, one follower
    // per harmonic, the release ramp, and the largest sum since note start with its normaliser.
    Biquad edge;
    Follower sum;
    std::array<Follower, numHarmonics> bands;
    double ramp = 0.0;
    double peakSum = 0.0;
    double norm = 0.0;
};

// Row 0 is all zeros and is never loaded. Rows 1..15 give all fifteen parameters in the enum's
// order.
const double presets[16][numParameters] = {
    {},
    { 0.5, 0.5, 0.5, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5, 0.5 },
    { 0.2, 0.5, 0.3, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0.5, 0.5 },
    { 0.8, 0.5, 0.8, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0.5, 0.5 },
    { 0.9, 0.8, 0.8, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0.5, 0.5 },
    { 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 0, 0, 0, 0, 0, 0.5, 0.5 },
    { 0.5, 0.5, 0.5, 0.5, 0.5, 1, 0, 1, 0, 1, 0, 0.5, 0, 0.5, 0.5 },
    { 0.8, 1, 0.7, 0, 0.5, 0.5, 1, 1, 0, 0.5, 0.5, 0, 0, 0, 0 },
    { 0.8, 1, 0.7, 0, 0.5, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 },
    { 0.8, 1, 0.7, 0, 0.5, 1, 0, 0, 0, 0, 0, 0, 0, 0.5, 0 },
    { 0.8, 1, 0.7, 0, 0.5, 0, 1, 0, 0, 0, 0, 0, 0, 0.5, 0 },
    { 0.8, 1, 0.7, 0, 0.5, 0, 0, 0, 1, 0, 0, 0, 0, 0.5, 0 },
    { 0.95, 1, 0.8, 0, 0.5, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0 },
    { 0.95, 1, 0.8, 0, 0.5, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0 },
    { 0.95, 1, 0.8, 0, 0.5, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0 },
    { 0.75, 0.9, 0.8, 0.15, 0.5, 1, 0.5, 1, 0.5, 1, 1, 0.5, 0.5, 0, 0 },
};

/** The hooks of "Zuvu Vaderiduz", bound to one effect's own state.

    Parameters are relaxed atomics written on the message thread; a change
    marks the derived values stale and the audio thread recomputes them before
    its next sample, so coefficients are only ever touched by one thread. */
class DeepSustainerModule final : public ScriptedModule
{
public:
    // Parameters hold preset 1 even before construct runs.
    DeepSustainerModule() { loadPreset (1); }

    bool has (int hook) const noexcept override
    {
        static constexpr ScriptedHookSet hooks { H::construct, H::prepare, H::processVoice, H::processTransient, H::getParameterName,
                                                 H::getParameterValue, H::getParameterText, H::setParameterValue,
                                                 H::getNumPrograms, H::getProgramName, H::setCurrentProgram,
                                                 H::getEditorWidth, H::createEditor };
        return hooks.contains (hook);
    }

    ScriptedPrepareOutputs& outputs() noexcept override { return prepareOutputs; }

    void construct() override
    {
        loadPreset (1);
        // markStale does nothing before prepare; prepare recomputes from the stored parameters
        // anyway.
        markStale();
    }

    void prepare (std::uint8_t kind, int rate, int count) override
    {
        productKind = kind;
        // A rate of 0 or less falls back to 44100, so alpha and the biquads never divide by zero.
        sampleRate = rate > 0 ? rate : 44100;
        harmonicCount = count;
        const double fs = sampleRate;
        // The sub band is split at 40 Hz for the bass product kind and at 80 Hz for any other.
        const double subCutoff = kind == ProductKinds::bass ? 40.0 : 80.0;
        prepared = true;
        // The first output becomes 10 when recompute runs below. The second is read there as the
        // release time in milliseconds.
        std::atomic_ref<int> (prepareOutputs.first).store (30, std::memory_order_relaxed);
        std::atomic_ref<int> (prepareOutputs.second).store (50, std::memory_order_relaxed);

        // Pitch p sits at 6.875 * 2^((p + 3) / 12) Hz: pitch 69 gives 6.875 * 2^6 = 440 Hz. Pitch
        // 0 is never designed, so its edge filter passes its input and its followers' coefficients
        // stay 0.
        for (int p = 1; p < 128; ++p)
        {
            const double f = 6.875 * std::pow (2.0, (p + 3.0) / 12.0);
            auto& state = pitches[(size_t) p];
            // The edge low-pass sits at twelve times the pitch. At 44100 Hz it turns itself off
            // from about 1838 Hz up, which is pitch 94 and above.
            state.edge.designLowPass (12.0 * f, fs);
            // The sum follower releases at half the pitch and smooths at four times it. Harmonic
            // j's follower scales both by j.
            state.sum.release = alpha (f / 2.0, fs);
            state.sum.smoothing = alpha (4.0 * f, fs);
            for (int j = 1; j <= numHarmonics; ++j)
            {
                state.bands[(size_t) j - 1].release = alpha (j * f / 2.0, fs);
                state.bands[(size_t) j - 1].smoothing = alpha (4.0 * j * f, fs);
            }
        }

        a100 = alpha (100.0, fs);
        a10 = alpha (10.0, fs);
        a80 = alpha (80.0, fs);
        a7_5 = alpha (7.5, fs);
        a75 = alpha (75.0, fs);
        a40 = alpha (40.0, fs);

        // Trapezoidal state-variable filter, with g = tan(pi fc / fs) and damping k. a1 = 1 / (1 +
        // g (g + k)), a2 = g a1, a3 = g a2, and both integrator states start at zero.
        const double g = std::tan (juce::MathConstants<double>::pi * subCutoff / fs);
        split = {};
        split.a1 = 1.0 / ((g + subSplitDamping) * g + 1.0);
        split.a2 = split.a1 * g;
        split.a3 = split.a2 * g;

        // The meters restart with the 4410-sample window. meter98 gets window 0, so its reading
        // stays 0.
        for (auto& m : meters)
            m.reset (meterWindow);
        meter98.reset (0);

        // The flag is cleared before the recompute, so a change arriving during it still triggers
        // a later one.
        stale.store (false);
        recompute();
    }

    void processFrame (int, std::uint8_t*, float*, float*, float**) override {}
    void processEq (float*, float*) override {}

    void processVoice (int pitch, int mode, double* h, double* e) override
    {
        // Coefficients are refreshed before any of them is read, including for pitches out of
        // range.
        refresh();
        if (! juce::isPositiveAndBelow (pitch, 128))
            return;
        auto& state = pitches[(size_t) pitch];

        double level[numHarmonics];
        for (int j = 0; j < numHarmonics; ++j)
        {
            auto& follower = state.bands[(size_t) j];
            // Mode 1 starts a note: the followers jump to the new levels, the ramp becomes full
            // and the peak sum is taken afresh. Mode 3 lowers the ramp by one release step. Other
            // modes only follow the levels.
            if (mode == 1)
            {
                follower.peak = follower.smoothed = e[j];
                level[j] = e[j];
            }
            else
                level[j] = follower.update (e[j]);
        }
        if (mode == 1)
            state.ramp = 1.0;
        else if (mode == 3)
            state.ramp = std::max (0.0, state.ramp - releaseStep);

        double sum = 0.0;
        for (double l : level)
            sum += l;
        const double s = state.sum.update (sum);
        // The normaliser is 1.1 over the largest sum since the note began: a new peak sum of 0.5
        // gives 2.2, so a smoothed sum equal to it reads 1.1 at full ramp.
        if (mode == 1 || sum > state.peakSum)
        {
            state.peakSum = sum;
            state.norm = 1.1 / sum;
        }

        const double relative = s * state.ramp * state.norm;
        // The exponent is 1 - 2 sustain: sustain 0.5 gives 0 and sustain 1 gives -1, so lower
        // relative levels get larger factors, capped at 20. A NaN counts as the cap.
        const double sustainFactor = atMost (20.0, DeepSustainerEffect::fastPow (relative, sustainExponent));
        const double dynamicsFactor = atMost (10.0, DeepSustainerEffect::fastPow (state.peakSum, dynamicsExponent));
        double g = 0.0;
        for (int j = 0; j < numHarmonics; ++j)
        {
            // Each harmonic's amount h[j] is weighted by its knob and both factors. h is then
            // cleared, and the voice's sample is left in h[0] below.
            g += dynamicsFactor * parameter (harmonic1 + j) * sustainFactor * h[j];
            h[j] = 0.0;
            // bandPeak collects the loudest level per harmonic over all voice calls until the next
            // transient call reads and clears it.
            bandPeak[(size_t) j] = std::max (bandPeak[(size_t) j], level[j]);
        }

        const double edgeAmount = parameter (edge);
        double out;
        if (edgeAmount > 0.0)
        {
            // With edge on, the sum is driven up to 8 times, held to 1.1 times the note's peak
            // sum, and low-passed at twelve times the pitch. With edge 0, both steps are skipped.
            const double limit = 1.1 * state.peakSum;
            const double drive = juce::jlimit (-limit, limit, (7.0 * edgeAmount + 1.0) * dynamicsNorm * g);
            out = state.edge.process (drive) * voiceGain * state.ramp * outputLevel;
        }
        else
            out = voiceGain * state.ramp * dynamicsNorm * outputLevel * g;
        // A NaN or infinite result is written as silence.
        h[0] = std::isfinite (out) ? out : 0.0;
    }

    double processTransient (double x, double) override
    {
        refresh();

        // One step of the state-variable filter: b is the band-pass output, l the low-pass output,
        // and ic1 and ic2 advance by the trapezoidal rule.
        const double d = x - split.ic2;
        const double b = split.a1 * split.ic1 + split.a2 * d;
        const double l = split.ic2 + split.a2 * split.ic1 + split.a3 * d;
        split.ic1 = 2.0 * b - split.ic1;
        split.ic2 = 2.0 * l - split.ic2;
        const double k = subSplitDamping;
        // u is the low-pass plus half the band, and r is the input minus the rest. Their sum is
        // always exactly x.
        double u = l + k * b / 2.0;
        double r = x - k * b - l + k * b / 2.0;

        const double edgeAmount = parameter (edge);
        const double drive = 7.0 * edgeAmount + 1.0;

        // Sub band.
        const double au = std::abs (u);
        // The sub envelope is a peak that releases at 7.5 Hz, smoothed at 75 Hz, then peaked and
        // smoothed again at 100 Hz.
        subPeak1 = au > subPeak1 ? au : subPeak1 - (subPeak1 - au) * a7_5;
        subEnv += (subPeak1 - subEnv) * a75;
        subPeak2 = subEnv > subPeak2 ? subEnv : subPeak2 - (subPeak2 - subEnv) * a100;
        subEnv2 += (subPeak2 - subEnv2) * a100;
        // The gate opens at once while the envelope is above the threshold, closes at the 7.5 Hz
        // rate, and is smoothed at 40 Hz.
        const double subInput = subEnv2 > gateThreshold ? 1.0 : 0.0;
        subGate = subInput > subGate ? subInput : subGate - (subGate - subInput) * a7_5;
        subGateSmooth += (subGate - subGateSmooth) * a40;
        if (edgeAmount > 0.0)
            u = juce::jlimit (-1.1 * subEnv, 1.1 * subEnv, drive * u);
        // The sub band is gated, shaped by the dynamics exponent with a cap of 10, and low-passed
        // at the pluck tone.
        const double subOut = subPluck.process (subGateSmooth * atMost (10.0, DeepSustainerEffect::fastPow (subEnv, dynamicsExponent)) * u);

        // Transient (the residual above the sub band).
        const double ar = std::abs (r);
        // The residual's envelope peaks and smooths at 100 Hz. Its gate closes at 10 Hz and is
        // smoothed at 80 Hz.
        peak = ar > peak ? ar : peak - (peak - ar) * a100;
        envelope += (peak - envelope) * a100;
        const double gateInput = envelope > gateThreshold ? 1.0 : 0.0;
        gate = gateInput > gate ? gateInput : gate - (gate - gateInput) * a10;
        gateSmooth += (gate - gateSmooth) * a80;
        // Parameters are held to 0..1, so this test matches the sub band's edgeAmount > 0.
        if (edgeAmount != 0.0)
            r = juce::jlimit (-1.1 * envelope, 1.1 * envelope, drive * r);
        const double transientOut = transientPluck.process (outputLevel * dynamicsNorm * gateSmooth * transientGain * r
                                                            * atMost (10.0, DeepSustainerEffect::fastPow (envelope, dynamicsExponent)));

        double bandTotal = 0.0;
        for (int j = 0; j < numHarmonics; ++j)
        {
            // Meters 1..8 get four times each band peak, and meter 0 gets the transient plus all
            // band peaks. Clearing bandPeak here makes the voice calls between two transient calls
            // share one reading.
            meters[(size_t) j + 1].add (4.0 * bandPeak[(size_t) j]);
            bandTotal += bandPeak[(size_t) j];
            bandPeak[(size_t) j] = 0.0;
        }
        meters[0].add (std::abs (transientOut) + bandTotal);

        // Subs 0.5 gives 10^((50 - 90) / 20) = 0.01 of the sub band.
        const double result = transientOut + subsGain * outputLevel * subOut;
        return std::isfinite (result) ? result : 0.0;
    }

    const char* getParameterName (int i) override
    {
        static const char* const names[numParameters] = { "Sustain", "Attack", "Dynamics", "Edge", "Plucktone", "1", "2", "3",
                                                          "4", "5", "6", "7", "8", "Subs", "Noisegate" };
        return juce::isPositiveAndBelow (i, numParameters) ? names[i] : nullptr;
    }

    double getParameterValue (int i) override
    {
        if (juce::isPositiveAndBelow (i, numParameters))
            return parameter (i);
        // Index 99 reads the total meter and 100..107 the band meters; 98 reads meter98, which
        // stays 0. Every reading is capped at 0.99.
        if (i >= 99 && i <= 107)
            return std::min (0.99, meters[(size_t) (i - 99)].output.load (std::memory_order_relaxed));
        if (i == 98)
            return std::min (0.99, meter98.output.load (std::memory_order_relaxed));
        return 0.0;
    }

    void getParameterText (int i, char*, int* value, char* suffix) override
    {
        if (! juce::isPositiveAndBelow (i, numParameters))
            return;
        const double x = parameter (i);
        auto write = [&] (double v, const char* text) {
            *value = (int) std::round (v);
            std::strcpy (suffix, text);
        };
        switch (i)
        {
            // Sustain 0.25 shows 50 % shorter, Plucktone 0.5 shows 50 * 2^4 = 800 Hz, and
            // Noisegate 0.5 shows -50 dB.
            case sustain: write (std::abs (200.0 * x - 100.0), x < 0.5 ? "% shorter" : "% longer"); break;
            case attack: write (x > 0.5 ? 100.0 * x : 100.0 * (1.0 - x), x > 0.5 ? "% sustain" : "% pluck"); break;
            case dynamics: write (std::abs (200.0 * x - 100.0), x < 0.5 ? "% expand" : "% compress"); break;
            case plucktone: write (50.0 * std::pow (2.0, 8.0 * x), "Hz"); break;
            case subs: write (100.0 * x - 90.0, " dB"); break;
            case noisegate: write (-100.0 * (1.0 - x), "dB"); break;
            default: write (100.0 * x, "%"); break;
        }
    }

    void setParameterValue (int i, double x) override
    {
        // Out-of-range indexes and NaN or infinite values are ignored; other values are clamped to
        // 0..1.
        if (! juce::isPositiveAndBelow (i, numParameters) || ! std::isfinite (x))
            return;
        parameters[(size_t) i].store (juce::jlimit (0.0, 1.0, x), std::memory_order_relaxed);
        markStale();
    }

    int getNumPrograms() override { return 16; }

    const char* getProgramName (int i) override
    {
        static const char* const names[16] = { "-- Select preset --", "Flat / dry", "Odd dynamic short", "Even compressed long",
                                               "Thin compressed long", "Fat and edgy", "Odd and edgy", "Oboey", "Clarinety",
                                               "fluty bass", "fluty alt", "fluty soprano", "dark organ", "medium organ",
                                               "bright organ", "rock organ/guitar" };
        return juce::isPositiveAndBelow (i, 16) ? names[i] : nullptr;
    }

    void setCurrentProgram (int i) override
    {
        if (i <= 0 || i > 15) // program 0 only names the list; there are fifteen presets
            return;
        loadPreset (i);
        markStale();
    }

    int getEditorWidth (int) override { return 60; }

    void createEditor (int panel, ScriptedEditorStream& stream) override
    {
        if (panel != 0)
            return;
        // Knobs take their parameter index.
        stream.addKnob (sustain, 7, 3);
        stream.addKnob (dynamics, 14, 3);
        stream.addKnob (attack, 21, 3);
        stream.addKnob (plucktone, 3, 11);
        stream.addKnob (edge, 10, 11);
        stream.addKnob (subs, 17, 11);
        stream.addKnob (noisegate, 24, 11);
        stream.addLabel ("-------------- Z U V E  D E V U D O V I Z  V 1.0 -------------- ", 5, 18, 30);
        stream.addLabel ("----------- S T R I N G    H A R M O N I C S ----------", 33, 3, 28);
        static const int labelX[8] = { 33, 36, 39, 42, 46, 49, 52, 55 };
        static const int sliderX[8] = { 32, 35, 38, 41, 45, 48, 51, 54 };
        static const char* const intervals[8] = { "root", "oct", "5th", "oct", "3rd", "5th", "b7th", "oct" };
        for (int k = 0; k < 8; ++k)
            stream.addLabel (juce::String (k + 1), labelX[k], 4, 14);
        for (int k = 0; k < 8; ++k)
            stream.addSlider (harmonic1 + k, 100 + k, sliderX[k], 6, 11);
        for (int k = 0; k < 8; ++k)
            stream.addLabel (intervals[k], sliderX[k], 17, 10);
    }

    void paint (int, ScriptedEditorStream&) override {}

private:
    double parameter (int i) const noexcept { return parameters[(size_t) i].load (std::memory_order_relaxed); }

    void loadPreset (int k)
    {
        for (int i = 0; i < numParameters; ++i)
            parameters[(size_t) i].store (presets[k][i], std::memory_order_relaxed);
    }

    void markStale() noexcept
    {
        // Before prepare, changes only sit in the atomics until prepare's recompute reads them.
        if (prepared)
            stale.store (true, std::memory_order_release);
    }

    void refresh() noexcept
    {
        // A cheap relaxed check comes first. The exchange then claims the flag, so one recompute
        // covers any number of changes, and its acquire pairs with markStale's release.
        if (stale.load (std::memory_order_relaxed) && stale.exchange (false, std::memory_order_acquire))
            recompute();
    }

    void recompute() noexcept
    {
        const double fs = sampleRate;
        const int releaseMs = std::atomic_ref<int> (prepareOutputs.second).load (std::memory_order_relaxed);
        // The per-call ramp step that empties the ramp in releaseMs milliseconds.
        releaseStep = 1.0 / (releaseMs * 0.0010000000474974513 * fs);
        sustainExponent = 1.0 - 2.0 * parameter (sustain);
        dynamicsExponent = 1.0 - 2.0 * parameter (dynamics);
        // A level of 0.4 comes out at unity after the dynamics curve, as long as the cap of 10 is
        // not reached.
        dynamicsNorm = 1.0 / atMost (10.0, DeepSustainerEffect::fastPow (0.4, dynamicsExponent));
        const double cutoff = 50.0 * std::pow (2.0, 8.0 * parameter (plucktone));
        transientPluck.designLowPass (cutoff, fs);
        subPluck.designLowPass (cutoff, fs);
        // Noisegate 1 gives a threshold of 1 (0 dB); Noisegate 0 gives 10^-5 (-100 dB).
        gateThreshold = std::pow (10.0, -100.0 * (1.0 - parameter (noisegate)) / 20.0);
        subsGain = std::pow (10.0, (100.0 * parameter (subs) - 90.0) / 20.0);
        // Attack trades the voice against the transient: 0.5 gives both a gain of 1, and 1 gives
        // the voice 2 and the transient 0.
        voiceGain = 2.0 * parameter (attack);
        transientGain = 2.0 - 2.0 * parameter (attack);
        std::atomic_ref<int> (prepareOutputs.first).store (10, std::memory_order_relaxed);
    }

    ScriptedPrepareOutputs prepareOutputs;
    std::array<std::atomic<double>, numParameters> parameters {};
    std::atomic<bool> stale { false };
    std::atomic<bool> prepared { false };
    // Every preset sets the output level to 0.5 and nothing else changes it.
    static constexpr double outputLevel = 0.5;
    int sampleRate = 44100;
    int harmonicCount = 8;
    int productKind = 0;

    double releaseStep = 0.0, sustainExponent = 0.0, dynamicsExponent = 0.0, dynamicsNorm = 1.0;
    double gateThreshold = 0.0, subsGain = 0.0, voiceGain = 1.0, transientGain = 1.0;
    double a100 = 0.0, a10 = 0.0, a80 = 0.0, a7_5 = 0.0, a75 = 0.0, a40 = 0.0;

    struct { double ic1 = 0.0, ic2 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0; } split;
    std::array<PitchState, 128> pitches {};
    Biquad transientPluck, subPluck;
    double peak = 0.0, envelope = 0.0, gate = 0.0, gateSmooth = 0.0;
    double subPeak1 = 0.0, subEnv = 0.0, subPeak2 = 0.0, subEnv2 = 0.0, subGate = 0.0, subGateSmooth = 0.0;
    std::array<double, numHarmonics> bandPeak {};
    std::array<Averager, 9> meters; // 99: total, 100..107: bands
    Averager meter98;
};
} // namespace

// Approximates x to the power e through x's high 32 bits: they are moved by a fixed offset, scaled
// by e, moved back, and become the high word of a double whose low word is zero. So e = 1 returns
// x with its low 32 bits cleared.
double DeepSustainerEffect::fastPow (double x, double e) noexcept
{
    constexpr double magic = 1072632447.0;
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto high = (double) (std::int32_t) (std::uint32_t) (bits >> 32);
    double h = (high - magic) * e + magic;
    // Out of the int range (or NaN) has no meaning here: the callers limit the result anyway.
    if (! (h > (double) std::numeric_limits<std::int32_t>::min()))
        h = (double) std::numeric_limits<std::int32_t>::min();
    if (h > (double) std::numeric_limits<std::int32_t>::max())
        h = (double) std::numeric_limits<std::int32_t>::max();
    // The low word stays zero, so the result only has the precision of the high word.
    const auto result = (std::uint64_t) (std::uint32_t) (std::int32_t) std::trunc (h) << 32;
    double y;
    std::memcpy (&y, &result, sizeof (y));
    return y;
}

DeepSustainerEffect::DeepSustainerEffect (std::uint8_t kind)
    : ScriptedNHXEffect (kind, moduleName, std::make_unique<DeepSustainerModule>(), {})
{
    initialise();
}
} // namespace corvane
