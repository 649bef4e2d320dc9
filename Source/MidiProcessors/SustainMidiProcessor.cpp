/*
 * Turns one chosen controller into a sustain pedal on the audio thread. rawMidi tracks the pedal,
 * and for the forward type it re-sends the pedal as controller 64. noteOnOff adds notes to the
 * output, or lists their releases in deferredNoteOffs while a piano or hold pedal is down. When
 * such a pedal goes up, every listed note ends. process runs the shared stage steps, then makes
 * each output note follow its source's pitch, rounded to whole semitones when notes cannot bend
 * apart.
 */
#include "MidiProcessors/SustainMidiProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    constexpr const char* names[] = { "Sustain Type", "Sustain CC" };
} // namespace

SustainMidiProcessor::SustainMidiProcessor() : BuiltInMidiProcessor (sustainEditor, names) {}

void SustainMidiProcessor::setSustainType (int type) noexcept
{
    sustainType.store (std::clamp (type, (int) noSustain, (int) forwardToInstrument), std::memory_order_relaxed);
}

void SustainMidiProcessor::setSustainController (int number) noexcept
{
    sustainController.store (std::clamp (number, 0, 127), std::memory_order_relaxed);
}

float SustainMidiProcessor::readParameter (int index)
{
    // Scaled so that writeParameter inverts it: type 2 reads 0.02 and writes back as 0.02 × 100 =
    // 2, and controller 64 reads 0.5 and writes back as 0.5 × 128 = 64.
    return index == typeParameter ? (float) getSustainType() / 100.0f : (float) getSustainController() / 128.0f;
}

void SustainMidiProcessor::writeParameter (int index, float value)
{
    if (index == typeParameter)
        setSustainType (roundedSetting ((double) value * 100.0, noSustain, forwardToInstrument));
    else
        // 128 steps for 128 numbers would make 1.0 the controller 128, which does not exist.
        setSustainController (roundedSetting ((double) value * 128.0, 0, 127));
}

//==============================================================================
void SustainMidiProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    consumeClearRequest();
    runMidiStageSteps (*this, frame, heldNotes, released, output, StageMidi::emptied);

    // Several notes through one instrument, or notes held under a hold pedal,
    // cannot share one pitch wheel: they sound at whole semitones.
    const int type = getSustainType();
    // A single note under the piano pedal keeps its bend. The same note under the hold pedal, or
    // two notes under any type, is rounded: 60.4 becomes 60 and 60.5 becomes 61.
    const bool whole = type != noSustain && (output.notes.size() > 1 || (type != pianoSustain && isPedalDown()));
    followInputNotes (output, frame, [whole] (const VorlanFrame::Note& source) {
        return whole ? std::floor (source.currentPitch() + 0.5f) : source.currentPitch();
    });
}

void SustainMidiProcessor::noteOnOff (int channel, int pitch, int velocity)
{
    const int type = getSustainType();
    const bool down = isPedalDown();

    if (velocity > 0)
    {
        // While the hold pedal is down a new note is dropped entirely, so no output note is
        // created for it.
        if (type == holdInstrument && down)
            return;
        if (addCreatedNote (output, channel, pitch, (float) velocity, true))
            forget ({ channel, pitch });
        return;
    }

    if (down && defersReleases (type))
    {
        const VorlanFrame::NoteKey key { channel, pitch };
        // Only notes the output holds and that are not yet listed are added, which keeps the list
        // no longer than the output's notes.
        if (output.containsNote (channel, pitch) && std::find (deferredNoteOffs.begin(), deferredNoteOffs.end(), key) == deferredNoteOffs.end())
            deferredNoteOffs.add (key);
        return;
    }
    output.removeNote (channel, pitch, nullptr);
}

void SustainMidiProcessor::rawMidi (juce::MidiMessage message)
{
    const int type = getSustainType();
    if (type == noSustain || ! message.isController() || message.getControllerNumber() != getSustainController())
    {
        passOn (message);
        return;
    }

    const bool down = message.getControllerValue() > pedalThreshold;
    if (down != isPedalDown())
    {
        pedalDown.store (down, std::memory_order_relaxed);
        // Only a change of state acts, so a repeated down message leaves the list alone. Going up
        // ends every deferred note, and the list is cleared on either change.
        if (! down && defersReleases (type))
            for (const auto& key : deferredNoteOffs)
                output.removeNote (key.channel, key.pitch, nullptr);
        deferredNoteOffs.clear();
    }

    if (type == forwardToInstrument)
        passOn (juce::MidiMessage::controllerEvent (message.getChannel(), forwardedController, message.getControllerValue()));
}

void SustainMidiProcessor::forget (VorlanFrame::NoteKey key) noexcept
{
    // Rebuilds the list without the key, keeping the others in their order.
    VorlanFrame::NoteKeyList kept;
    for (const auto& listed : deferredNoteOffs)
        if (! (listed == key))
            kept.add (listed);
    deferredNoteOffs = kept;
}
} // namespace corvane
