/*
 * Generates arpeggiated chord tones from held notes. Tonic, mode, steps and tempo live in atomics,
 * which the parameter setters clamp and write. process reads each of them once per block, builds
 * the triad qualities of the mode, ends every chord tone whose played note was released, and
 * places each held note's figure on a grid of whole blocks from timingFor. A figure follows either
 * the note's own age or the shared stepCounter. fire maps a played pitch to a scale degree and
 * adds the chord tone for the step, recording in generatorOf which played pitch owns it.
 */
#include "MidiProcessors/ArpeggiatorProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    constexpr const char* names[] = { "Tonic/Root", "Mode", "Steps", "BPM", "Repeat", "Master clock" };

    /** A first chord tone sounds at once when the note starts this early in its cycle. */
    constexpr double immediateStartMs = 50.0;
    // State of exactly four floats marks a patch saved before Repeat and Master clock existed.
    constexpr int oldStateFloats = 4;

    /** floor(x + 0.5) for a finite, non-negative x of any size, kept in int range. */
    int roundedBlocks (double x) noexcept { return (int) std::min (std::floor (x + 0.5), (double) (1 << 30)); }
} // namespace

ArpeggiatorProcessor::ArpeggiatorProcessor() : BuiltInMidiProcessor (genericParameterEditor, names) {}

void ArpeggiatorProcessor::setTonic (int value) noexcept { tonic.store (std::clamp (value, 0, 11), std::memory_order_relaxed); }
void ArpeggiatorProcessor::setMode (int value) noexcept
{
    mode.store (std::clamp (value, 0, ScaleModeTable::numModes - 1), std::memory_order_relaxed);
}
void ArpeggiatorProcessor::setSteps (int value) noexcept { steps.store (std::clamp (value, 1, maxSteps), std::memory_order_relaxed); }
void ArpeggiatorProcessor::setBpm (int value) noexcept { bpm.store (std::clamp (value, 0, 200), std::memory_order_relaxed); }

//==============================================================================
float ArpeggiatorProcessor::readParameter (int index)
{
    switch (index)
    {
        // Normalised values are the inverse of writeParameter's scaling. For example, 4 steps read
        // as 0.6.
        case tonicParameter:       return (float) getTonic() / 11.0f;
        case modeParameter:        return (float) getMode() * 0.125f;
        case stepsParameter:       return (float) (getSteps() - 1) / 5.0f;
        case bpmParameter:         return (float) getBpm() / 200.0f;
        case repeatParameter:      return getRepeat() ? 1.0f : 0.0f;
        case masterClockParameter: return getMasterClock() ? 1.0f : 0.0f;
        default:                   return 0.0f;
    }
}

void ArpeggiatorProcessor::writeParameter (int index, float value)
{
    const double x = value;
    switch (index)
    {
        case tonicParameter:       setTonic (roundedSetting (x * 11.0, 0, 11)); break;
        case modeParameter:        setMode (roundedSetting (x * 8.0, 0, ScaleModeTable::numModes - 1)); break;
        // For example, 0.6 gives 4 steps.
        case stepsParameter:       setSteps (roundedSetting (x * 5.0 + 1.0, 1, maxSteps)); break;
        case bpmParameter:         setBpm (roundedSetting (x * 200.0, 0, 200)); break;
        case repeatParameter:      setRepeat (switchSetting (value)); break;
        case masterClockParameter: setMasterClock (switchSetting (value)); break;
        default:                   break;
    }
}

void ArpeggiatorProcessor::getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped)
{
    BuiltInMidiProcessor::getParameterRange (index, minimum, maximum, step, stepped);
    if (! isParameterIndex (index))
        return;
    // Each entry matches the normalised spacing of readParameter.
    constexpr double stepSizes[] = { 1.0 / 11.0, 0.125, 0.2, 1.0 / 200.0, 1.0, 1.0 };
    step = stepSizes[index];
    // Tempo alone is continuous.
    stepped = index != bpmParameter;
}

juce::String ArpeggiatorProcessor::getParameterText (int index)
{
    switch (index)
    {
        case tonicParameter:       return ScaleModeTable::pitchClassName (getTonic());
        case modeParameter:        return ScaleModeTable::modeName (getMode());
        case stepsParameter:       return juce::String (getSteps());
        case bpmParameter:         return juce::String (getBpm());
        case repeatParameter:      return getRepeat() ? "Yes" : "No";
        case masterClockParameter: return getMasterClock() ? "Sync" : "Don't Sync";
        default:                   return BuiltInMidiProcessor::getParameterText (index);
    }
}

void ArpeggiatorProcessor::getParameterLayout (int, std::vector<int>& out)
{
    out.insert (out.end(), { tonicParameter, modeParameter, layoutNewRow, stepsParameter, bpmParameter, layoutNewRow,
                             repeatParameter, masterClockParameter });
}

void ArpeggiatorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data != nullptr && sizeInBytes == oldStateFloats * (int) sizeof (float))
    {
        // Patches from before Repeat and Master clock played each figure once, from the note.
        applyState (data, oldStateFloats);
        setRepeat (false);
        setMasterClock (false);
        return;
    }
    BuiltInMidiProcessor::setStateInformation (data, sizeInBytes);
}

//==============================================================================
ArpeggiatorProcessor::Timing ArpeggiatorProcessor::timingFor (int tempo, int stepCount, float frameDurationMs) noexcept
{
    Timing timing;
    if (tempo <= 0 || ! (std::isfinite (frameDurationMs) && frameDurationMs > 0.0f))
        return timing;

    // At 120 BPM a sixteenth lasts 125 ms.
    const double sixteenthMs = 15000.0 / tempo;
    const double perBlock = sixteenthMs / frameDurationMs;
    const int count = std::clamp (stepCount, 1, maxSteps);
    timing.running = true;
    // A figure shorter than half a block still takes one block.
    timing.cycle = std::max (1, roundedBlocks (perBlock * count));
    // With 10 ms blocks at 120 BPM and 4 steps, the cycle is 50 blocks and the steps fall at 0,
    // 13, 25 and 38.
    for (int i = 0; i < count; ++i)
        timing.stepTimes[(size_t) i] = roundedBlocks (perBlock * i);
    return timing;
}

int ArpeggiatorProcessor::degreeOfPitchClass (int pitch) const noexcept
{
    return ScaleModeTable::degreeOfPitchClass (pitch, blockTonic, blockMode);
}

void ArpeggiatorProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    // Settings are read once so that one block never mixes two values.
    blockTonic = getTonic();
    blockMode = getMode();
    triadQualities = ScaleModeTable::buildTriadQualities (blockMode);
    const int stepCount = getSteps();
    const bool repeats = getRepeat();
    const bool clocked = getMasterClock();
    const float frameMs = frame.frameDuration;

    beginMidiStageSteps (frame, heldNotes, released, output, StageMidi::kept);

    // A played note's end ends every chord tone it generated.
    for (const auto& key : released)
    {
        for (int p = 0; p < (int) generatorOf.size(); ++p)
        {
            if (generatorOf[(size_t) p] == key.pitch)
            {
                output.removeNote (outputChannel, p, nullptr);
                generatorOf[(size_t) p] = 0;
            }
        }
    }

    const auto timing = timingFor (getBpm(), stepCount, frameMs);
    if (timing.running)
    {
        for (const auto& note : frame.notes)
        {
            // A note in its first block has age 0.
            const int age = note.frames - 1;
            int position;
            if (clocked)
                position = repeats || age < timing.cycle ? stepCounter : age;
            else
                position = repeats ? age % timing.cycle : age;

            for (int i = 0; i < stepCount; ++i)
            {
                const bool onStep = position == timing.stepTimes[(size_t) i];
                // Under the master clock a new note may arrive mid-cycle. Step 0 still sounds at
                // once if the cycle is under 50 ms old, for example counter 3 with 10 ms blocks.
                const bool startsAtOnce = note.frames == 1 && i == 0 && (double) position * frameMs < immediateStartMs;
                if (onStep || startsAtOnce)
                    fire (note, i);
            }
        }
    }

    for (auto& note : output.notes)
        sustainNote (note, frameMs);

    // The counter advances only while the timing runs, and the greater-or-equal comparison also
    // wraps it after the cycle shrinks.
    if (timing.running && ++stepCounter >= timing.cycle)
        stepCounter = 0;
}

void ArpeggiatorProcessor::fire (const VorlanFrame::Note& played, int step)
{
    const int degree = degreeOfPitchClass (played.pitch);
    // Pitches outside the current scale start no chord tone.
    if (degree < 0)
        return;

    // Chord tones sound two octaves above the played note plus the step's interval within its
    // triad.
    const int tone = played.pitch + 24 + ScaleModeTable::chordInterval (triadQualities[(size_t) degree], step);
    // A tone above the keyboard is dropped: folded down it could land on another tone of the figure.
    if (tone < 0 || tone >= (int) generatorOf.size())
        return;

    // A tone already sounding is ended first, so it restarts with the new owner and velocity.
    output.removeNote (outputChannel, tone, nullptr);
    generatorOf[(size_t) tone] = played.pitch;
    addCreatedNote (output, outputChannel, tone, (float) played.velocity(), false);
}
} // namespace corvane
