#pragma once

#include "Engine/Processors/MidiProcessor.h"

#include <atomic>
#include <span>

namespace corvane
{
/** What the built-in MIDI machines and analysis tools share: named parameters
    normalised to 0..1, a state of one float per parameter, the request to
    clear the output notes, and the small steps of a block that several
    machines take alike.

    Parameters: setParameter ignores an unknown index and a value that is not
    finite, and hands every other value to writeParameter, which stores it in a
    member (clamped to that member's range before any conversion, so no value
    reaches an undefined float-to-int conversion or a table out of bounds).
    getParameter answers 0 for an unknown index, getParameterName an empty text.

    State: getParameter of every index in order, each as a little-endian 32-bit
    float. setStateInformation applies a block of exactly that size through
    setParameter (with its side effects) and ignores every other size and null.

    Clear request: a machine whose settings change what its held notes mean
    calls requestClear (from any thread); the audio thread ends the output notes
    at the start of its next block (consumeClearRequest).

    Threads: parameters and state on the message thread, process and the
    callbacks on the audio thread. Members behind parameters are atomics, so
    the editors may read and set them directly.
*/
class BuiltInMidiProcessor : public MidiProcessor
{
public:
    /** names: the parameters in index order; the texts must outlive the processor. */
    BuiltInMidiProcessor (int editorKind, std::span<const char* const> names);

    int getNumParameters() override { return (int) parameterNames.size(); }
    juce::String getParameterName (int index) override;
    float getParameter (int index) final;
    void setParameter (int index, float value) final;

    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** floor(value + 0.5), limited to lowest..highest before the conversion;
        value must not be NaN. */
    static int roundedSetting (double value, int lowest, int highest) noexcept;

    /** A switch parameter: on above one half. */
    static bool switchSetting (float value) noexcept { return value > 0.5f; }

protected:
    bool isParameterIndex (int index) const noexcept { return index >= 0 && index < (int) parameterNames.size(); }

    /** A valid index's value, 0..1. */
    virtual float readParameter (int index) = 0;
    /** Stores a finite value of a valid index. */
    virtual void writeParameter (int index, float value) = 0;

    /** Any thread: the output notes end at the start of the next block. */
    void requestClear() noexcept { clearRequested.store (true, std::memory_order_release); }

    /** Audio thread, at block start: clears the output notes when asked;
        answers whether it did. */
    bool consumeClearRequest() noexcept;

    /** Applies the block's floats to parameters 0..count-1 (data holds at least
        count floats). */
    void applyState (const void* data, int count);

    /** Adds a note the machine creates to output and gives it the counter 0,
        so that the block's follow step makes it 1 (new). */
    static bool addCreatedNote (VorlanFrame& output, int channel, int pitch, float amplitude, bool replace);

    /** One block of an output note after the input note it follows: the note
        takes source's string, brightness and loudness and records pitch and
        source's latest amplitude. */
    static void followNote (VorlanFrame::Note& note, const VorlanFrame::Note& source, float pitch, float frameDurationMs) noexcept;

    /** One block of an output note that follows nothing: it repeats its own
        latest pitch and amplitude. */
    static void sustainNote (VorlanFrame::Note& note, float frameDurationMs) noexcept;

    /** The follow step: every output note follows the first input note of its
        pitch and channel (channel 0 matches any), recording pitchOf (input
        note) as its pitch, or sustains when there is none. */
    template <typename PitchOf>
    static void followInputNotes (VorlanFrame& output, const VorlanFrame& input, PitchOf&& pitchOf)
    {
        for (auto& note : output.notes)
        {
            if (const auto* source = input.findNote (note.channel, note.pitch))
                followNote (note, *source, pitchOf (*source), input.frameDuration);
            else
                sustainNote (note, input.frameDuration);
        }
    }

    /** The plain follow step: the input's latest pitch. */
    static void followInputNotes (VorlanFrame& output, const VorlanFrame& input)
    {
        followInputNotes (output, input, [] (const VorlanFrame::Note& source) { return source.currentPitch(); });
    }

    /** Appends a message to the output's MIDI (at sample position 0). Audio thread. */
    void passOn (const juce::MidiMessage& message) { output.addMidiEvent (message); }

private:
    std::span<const char* const> parameterNames;
    std::atomic<bool> clearRequested { false };
};
} // namespace corvane
