/*
 * Splits a bass line from the played notes: each block picks at most one bass note from the lowest
 * played note, sounds it on the bass channel shifted by the octave, lets other new notes through
 * as Only Bass allows, and makes every output note follow its input note. The bass note's identity
 * lives in three audio-thread fields (source channel, source pitch, sounding pitch) that process,
 * findCandidate, startBassNote and rawMidi share, with pitch 0 meaning none. Pedal controller
 * messages arrive through rawMidi and set pedalDown, which the candidate search and the
 * pass-through filter read. Parameter writes request a clear, while the editor's reset, handled
 * first in process, also forgets the bass note.
 */
#include "MidiProcessors/BasslineMidiProcessor.h"

#include "Engine/Music/Tuning.h"

#include <algorithm>

namespace corvane
{
namespace
{
    // These must stay in Parameter order: the base class looks names up by parameter index and
    // takes the parameter count and the state size from how many there are.
    constexpr const char* names[] = { "Highest Bass Pitch", "Velocity Threshold", "Octave", "Only Bass",
                                      "Auto Bass", "Bass MIDI Channel", "Pedal MIDI CC" };
} // namespace

// The highestPitch initializer reads lowestPitch, which works because lowestPitch is declared
// first; the bass edition starts at 28..38, any other at 38..48.
BasslineMidiProcessor::BasslineMidiProcessor (int productKind)
    : BuiltInMidiProcessor (bassLineEditor, names),
      lowestPitch (productKind == ProductKinds::bass ? 28 : 38),
      highestPitch (lowestPitch + 10)
{
}

float BasslineMidiProcessor::readParameter (int index)
{
    // Each value maps back to the 0..1 that writeParameter expects: the octave -2, -1, 0 becomes
    // 0, 0.5, 1, and the channel 0..16 is divided by 16.
    switch (index)
    {
        case highestPitchParameter: return (float) getHighestPitch() / 127.0f;
        case thresholdParameter:    return (float) getVelocityThreshold() / 127.0f;
        case octaveParameter:       return (float) (getOctave() + 2) * 0.5f;
        case onlyBassParameter:     return getOnlyBass() ? 1.0f : 0.0f;
        case autoBassParameter:     return getAutoBass() ? 1.0f : 0.0f;
        case channelParameter:      return (float) getBassChannel() / 16.0f;
        case pedalParameter:        return (float) getPedalController() / 127.0f;
        default:                    return 0.0f;
    }
}

void BasslineMidiProcessor::writeParameter (int index, float value)
{
    const double x = value;
    // Each case scales 0..1 back to its member's range and rounds to nearest; for example Octave
    // 0.5 gives 2*0.5-2 = -1, and channel 0.97 gives 15.52, which rounds to 16.
    switch (index)
    {
        case highestPitchParameter: highestPitch.store (roundedSetting (x * 127.0, 0, 127), std::memory_order_relaxed); break;
        case thresholdParameter:    velocityThreshold.store (roundedSetting (x * 127.0, 0, 127), std::memory_order_relaxed); break;
        // An octave up could push the bass note above the keyboard.
        case octaveParameter:       octave.store (roundedSetting (2.0 * x - 2.0, -2, 0), std::memory_order_relaxed); break;
        case onlyBassParameter:     setOnlyBass (switchSetting (value)); break;
        case autoBassParameter:     setAutoBass (switchSetting (value)); break;
        // The MIDI writer keeps four bits of the channel.
        case channelParameter:      bassChannel.store (roundedSetting (x * 16.0, 0, 16), std::memory_order_relaxed); break;
        case pedalParameter:        pedalController.store (roundedSetting (x * 127.0, 0, 127), std::memory_order_relaxed); break;
        // Returns without requesting a clear.
        default:                    return;
    }
    // Every stored change ends the output notes at the next block; the bass note's identity is
    // kept.
    requestClear();
}

void BasslineMidiProcessor::setHighestPitch (int pitch) noexcept
{
    highestPitch.store (std::clamp (pitch, 0, 127), std::memory_order_relaxed);
}

void BasslineMidiProcessor::setVelocityThreshold (int velocity) noexcept
{
    velocityThreshold.store (std::clamp (velocity, 0, 127), std::memory_order_relaxed);
}

void BasslineMidiProcessor::setOctave (int octaves) noexcept { octave.store (std::clamp (octaves, -2, 0), std::memory_order_relaxed); }

void BasslineMidiProcessor::setBassChannel (int channel) noexcept
{
    bassChannel.store (std::clamp (channel, 0, 16), std::memory_order_relaxed);
}

void BasslineMidiProcessor::setPedalController (int number) noexcept
{
    pedalController.store (std::clamp (number, 0, 127), std::memory_order_relaxed);
}

//==============================================================================
void BasslineMidiProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    // resetRequested starts true, so the first block also starts with an empty output and no bass
    // note; exchange clears the flag in the same step that reads it.
    if (resetRequested.exchange (false, std::memory_order_acquire))
    {
        output.clearNotes();
        forgetBassNote();
    }
    // A pending parameter clear ends the notes but keeps bassNotePitch, so the old source is still
    // spared by the release step and kept out of the pass-through loop.
    consumeClearRequest();

    beginMidiStageSteps (frame, heldNotes, released, output, StageMidi::emptied);

    // The settings are read once, so the whole block uses one set even if the message thread
    // changes them in the meantime.
    const int highest = getHighestPitch();
    const int threshold = getVelocityThreshold();
    const int shift = 12 * getOctave();
    const int channel = getBassChannel();
    output.bassLow = (std::uint8_t) lowestPitch;
    output.bassHigh = (std::uint8_t) highest;

    // Played notes end with their release, except the one the bass note holds.
    for (const auto& key : released)
        if (! (key.channel == bassNoteChannel && key.pitch == bassNotePitch))
            output.removeNote (key.channel, key.pitch, nullptr);

    // The bass note is chosen before the pass-through loop, so that loop already skips its source
    // pitch.
    if (const auto* candidate = findCandidate (frame, highest, threshold, shift))
        startBassNote (*candidate, channel, shift);

    const bool only = getOnlyBass();
    const bool bassActive = getAutoBass() || isPedalDown();
    for (const auto& note : frame.notes)
    {
        // Only notes that are new in this block are passed, and the bass note's source pitch never
        // passes as an ordinary note, on any channel.
        if (note.frames != 1 || note.pitch == bassNotePitch)
            continue;
        // With Only Bass on and auto bass or the pedal active, no other note passes; with it on
        // but neither active, notes up to the highest bass pitch still pass.
        if (only && (note.pitch > highest || bassActive))
            continue;
        // Silent notes, notes already in the output and any note once the output holds maxNotes
        // are skipped.
        if (! (note.currentAmplitude() > 0.0f) || output.containsNote (note.channel, note.pitch)
            || (int) output.notes.size() >= VorlanFrame::maxNotes)
            continue;
        addCreatedNote (output, note.channel, note.pitch, note.currentAmplitude(), false);
    }

    processFrame (frame, released);

    // The bass note holds its whole pitch while its played note bends.
    followInputNotes (output, frame, [this] (const VorlanFrame::Note& source) {
        return source.pitch == bassNotePitch ? (float) bassNotePitch : source.currentPitch();
    });
}

const VorlanFrame::Note* BasslineMidiProcessor::findCandidate (VorlanFrame& frame, int highest, int threshold, int shift)
{
    const auto* lowest = frame.findLowestNote();
    // Only the single lowest played note is considered; with highest 48 and threshold 40, a lowest
    // note 45 at amplitude 38 yields no candidate.
    if (lowest == nullptr || lowest->pitch > highest || lowest->currentAmplitude() < (float) threshold)
        return nullptr;
    // Shifted below note 0 it would sound as some high note once written as MIDI.
    if (lowest->pitch + shift < 0)
        return nullptr;

    if (getAutoBass())
    {
        // Auto Bass takes only a note that starts in this block, so a held lowest note does not
        // retrigger every block.
        if (lowest->frames != 1)
            return nullptr;
        // When an output note is found on the bass channel at the source pitch, it must be
        // strictly quieter than the candidate, so an equally loud new note is refused.
        const auto* held = output.findNote (getBassChannel(), bassNotePitch);
        if (held != nullptr && ! (lowest->currentAmplitude() > held->currentAmplitude()))
            return nullptr;
        return lowest;
    }

    // Without Auto Bass the pedal decides: while it is down and no bass note is held, the lowest
    // qualifying note, new or not, becomes the bass note.
    return isPedalDown() && ! hasBassNote() ? lowest : nullptr;
}

void BasslineMidiProcessor::startBassNote (const VorlanFrame::Note& candidate, int channel, int shift)
{
    if (hasBassNote())
        output.removeNote (channel, bassNoteSounding, nullptr);

    bassNoteChannel = candidate.channel;
    bassNotePitch = candidate.pitch;
    // For example, source 40 with Octave -1 gives shift -12 and sounding pitch 28.
    bassNoteSounding = bassNotePitch + shift;
    // Both pitches are cleared on the bass channel so the new note is added fresh rather than
    // meeting an existing note at either pitch.
    output.removeNote (channel, bassNotePitch, nullptr);
    output.removeNote (channel, bassNoteSounding, nullptr);
    // The bass note takes the played velocity; counter 0 lets the follow step at the end of
    // process mark it new.
    addCreatedNote (output, channel, bassNoteSounding, (float) candidate.velocity(), false);
}

void BasslineMidiProcessor::forgetBassNote() noexcept
{
    bassNoteChannel = 0;
    bassNotePitch = 0;
    bassNoteSounding = 0;
}

void BasslineMidiProcessor::rawMidi (juce::MidiMessage message)
{
    // Every message other than the pedal controller goes to the output unchanged; the pedal
    // controller itself is consumed in both branches below.
    if (! message.isController() || message.getControllerNumber() != getPedalController())
    {
        passOn (message);
        return;
    }

    // Values 64..127 count as down and 0..63 as up; a repeated down message runs the adoption
    // again.
    const bool down = message.getControllerValue() > pedalThreshold;
    pedalDown.store (down, std::memory_order_relaxed);
    const int channel = getBassChannel();

    if (down)
    {
        // The pedal keeps the lowest note already sounding on the bass channel.
        const auto* lowest = output.findLowestNote();
        // The limit is the highest bass pitch shifted by the octave, because output notes already
        // sound shifted; for example 48 with Octave -1 gives 36. The channel test here is exact.
        if (lowest != nullptr && lowest->pitch <= getHighestPitch() + 12 * getOctave() && lowest->channel == channel
            && lowest->currentAmplitude() >= (float) getVelocityThreshold())
        {
            bassNoteChannel = channel;
            bassNotePitch = lowest->pitch;
            // Source and sounding pitch are equal here, since the adopted note already sounds at
            // that pitch.
            bassNoteSounding = lowest->pitch;
        }
        return;
    }

    // Pedal up ends and forgets the bass note in Auto Bass mode as well.
    if (hasBassNote())
        output.removeNote (channel, bassNoteSounding, nullptr);
    forgetBassNote();
}
} // namespace corvane
