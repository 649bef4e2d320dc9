/*
 * Provides the shared plumbing of the built-in MIDI processors: index-checked parameter access
 * that hands valid calls to the subclass's readParameter and writeParameter, and a state of one
 * float per parameter that is written and read through those same calls. It also holds the clear
 * request that the audio thread consumes at block start, and helpers that advance an output note's
 * history from an input note or from the note itself.
 */
#include "MidiProcessors/BuiltInMidiProcessor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace corvane
{
BuiltInMidiProcessor::BuiltInMidiProcessor (int kind, std::span<const char* const> names)
    : MidiProcessor (kind), parameterNames (names)
{
}

juce::String BuiltInMidiProcessor::getParameterName (int index)
{
    return isParameterIndex (index) ? juce::String (parameterNames[(size_t) index]) : juce::String();
}

float BuiltInMidiProcessor::getParameter (int index) { return isParameterIndex (index) ? readParameter (index) : 0.0f; }

void BuiltInMidiProcessor::setParameter (int index, float value)
{
    // isfinite rejects NaN and infinities, so writeParameter never sees them and roundedSetting's
    // no-NaN rule holds.
    if (isParameterIndex (index) && std::isfinite (value))
        writeParameter (index, value);
}

int BuiltInMidiProcessor::roundedSetting (double value, int lowest, int highest) noexcept
{
    // Clamping in double before the cast keeps out-of-range values away from an undefined
    // conversion; halves round up, so -1.5 gives -1 and 2.5 gives 3.
    return (int) std::clamp (std::floor (value + 0.5), (double) lowest, (double) highest);
}

//==============================================================================
void BuiltInMidiProcessor::getStateInformation (juce::MemoryBlock& out)
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        // bit_cast keeps the float's exact bits, and the swap writes them little-endian on any
        // host.
        const auto bits = juce::ByteOrder::swapIfBigEndian (std::bit_cast<juce::uint32> (getParameter (i)));
        out.append (&bits, sizeof (bits));
    }
}

void BuiltInMidiProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Only the exact size is accepted, for example 28 bytes for seven parameters.
    if (data != nullptr && sizeInBytes == getNumParameters() * (int) sizeof (float))
        applyState (data, getNumParameters());
}

void BuiltInMidiProcessor::applyState (const void* data, int count)
{
    const auto* bytes = static_cast<const char*> (data);
    for (int i = 0; i < count; ++i)
    {
        juce::uint32 bits;
        // memcpy reads each float without assuming the block is aligned.
        std::memcpy (&bits, bytes + i * (int) sizeof (bits), sizeof (bits));
        // Going through setParameter drops non-finite values and keeps each writeParameter side
        // effect, such as a clear request.
        setParameter (i, std::bit_cast<float> (juce::ByteOrder::swapIfBigEndian (bits)));
    }
}

//==============================================================================
bool BuiltInMidiProcessor::consumeClearRequest() noexcept
{
    // exchange reads and resets the flag in one step; acquire pairs with the release in
    // requestClear.
    if (! clearRequested.exchange (false, std::memory_order_acquire))
        return false;
    output.clearNotes();
    return true;
}

bool BuiltInMidiProcessor::addCreatedNote (VorlanFrame& frame, int channel, int pitch, float amplitude, bool replace)
{
    if (! frame.addNote (channel, pitch, amplitude, replace))
        return false;
    // Counter 0 is set only when addNote accepted the note; otherwise false is returned and no
    // counter is touched.
    frame.notes.back().frames = 0;
    return true;
}

void BuiltInMidiProcessor::followNote (VorlanFrame::Note& note, const VorlanFrame::Note& source, float pitch,
                                       float frameDurationMs) noexcept
{
    note.string = source.string;
    note.brightness = source.brightness;
    note.loudness = source.loudness;
    // The pitch comes from the caller, which lets followInputNotes record a whole pitch in place
    // of a bent one.
    note.updateHistory (pitch, source.currentAmplitude(), frameDurationMs);
}

void BuiltInMidiProcessor::sustainNote (VorlanFrame::Note& note, float frameDurationMs) noexcept
{
    // The note records its own latest pitch and amplitude, so it holds steady for another block.
    note.updateHistory (note.currentPitch(), note.currentAmplitude(), frameDurationMs);
}
} // namespace corvane
