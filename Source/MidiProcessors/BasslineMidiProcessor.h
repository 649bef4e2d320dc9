#pragma once

#include "MidiProcessors/BuiltInMidiProcessor.h"

#include <atomic>

namespace corvane
{
/** "Bassline": splits a bass line out of what is played and holds it on its
    own MIDI channel.

    A bass note starts automatically ("Auto Bass": each new lowest note up to
    the highest bass pitch played at least the velocity threshold hard; a held
    bass note gives way only to a louder one) or by a pedal (the lowest note
    when the pedal goes down). It sounds, shifted by the octave, on the bass
    channel until it is replaced or the pedal goes up, even after its played
    note ended. "Only Bass" keeps the other notes from passing. The output
    announces the bass range (lowest pitch by edition, highest bass pitch) in
    the frame's range bytes every block.

    The bass note is remembered by the played note it came from (channel,
    pitch; pitch 0 = none) and by the pitch it sounds at, which release and
    replacement remove. A bass channel of 0 is kept as it is: searches and
    removals on it match any channel.

    Parameters: "Highest Bass Pitch", "Velocity Threshold" (0..127),
    "Octave" (-2..0), "Only Bass", "Auto Bass", "Bass MIDI Channel" (0..16),
    "Pedal MIDI CC" (0..127). A parameter change ends the output notes at the
    next block and keeps the bass note's identity; the editor's reset also
    forgets the bass note.

    Threads: process and the callbacks on the audio thread; parameters, state
    and the editor's accessors on the message thread.
*/
class BasslineMidiProcessor : public BuiltInMidiProcessor
{
public:
    enum Parameter
    {
        highestPitchParameter,
        thresholdParameter,
        octaveParameter,
        onlyBassParameter,
        autoBassParameter,
        channelParameter,
        pedalParameter,
        numParameters
    };

    /** Controller values above this are "pedal down". */
    static constexpr int pedalThreshold = 63;

    /** productKind: ProductKinds::bass gives the lowest pitch 28, any other 38. */
    explicit BasslineMidiProcessor (int productKind);

    juce::String getName() override { return "Bassline"; }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;
    void rawMidi (juce::MidiMessage message) override;

    int getLowestPitch() const noexcept { return lowestPitch; }

    //==========================================================================
    // The editor's direct access (message thread); values are clamped to their ranges.
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }
    void setOnlyBass (bool on) noexcept { onlyBass.store (on, std::memory_order_relaxed); }
    void setAutoBass (bool on) noexcept { autoBass.store (on, std::memory_order_relaxed); }
    bool getOnlyBass() const noexcept { return onlyBass.load (std::memory_order_relaxed); }
    bool getAutoBass() const noexcept { return autoBass.load (std::memory_order_relaxed); }
    int getHighestPitch() const noexcept { return highestPitch.load (std::memory_order_relaxed); }
    int getVelocityThreshold() const noexcept { return velocityThreshold.load (std::memory_order_relaxed); }
    int getOctave() const noexcept { return octave.load (std::memory_order_relaxed); }
    int getBassChannel() const noexcept { return bassChannel.load (std::memory_order_relaxed); }
    int getPedalController() const noexcept { return pedalController.load (std::memory_order_relaxed); }
    bool isPedalDown() const noexcept { return pedalDown.load (std::memory_order_relaxed); }
    /** Whether a reset waits for the next block. */
    bool isResetRequested() const noexcept { return resetRequested.load (std::memory_order_acquire); }
    /** Unlike the parameters these end no notes: the editor asks for a reset itself where it needs one. */
    void setHighestPitch (int pitch) noexcept;
    void setVelocityThreshold (int velocity) noexcept;
    void setOctave (int octaves) noexcept;
    void setBassChannel (int channel) noexcept;
    void setPedalController (int number) noexcept;

    /** The played note the bass note came from; pitch 0 = none. Audio thread
        (or a test between blocks). */
    int getBassNoteChannel() const noexcept { return bassNoteChannel; }
    int getBassNotePitch() const noexcept { return bassNotePitch; }

protected:
    float readParameter (int index) override;
    void writeParameter (int index, float value) override;

private:
    bool hasBassNote() const noexcept { return bassNotePitch != 0; }
    const VorlanFrame::Note* findCandidate (VorlanFrame& frame, int highest, int threshold, int shift);
    void startBassNote (const VorlanFrame::Note& candidate, int channel, int shift);
    void forgetBassNote() noexcept;

    const int lowestPitch;
    std::atomic<bool> resetRequested { true };
    std::atomic<int> highestPitch;
    std::atomic<int> velocityThreshold { 40 };
    std::atomic<int> octave { 0 };
    std::atomic<bool> onlyBass { true };
    std::atomic<bool> autoBass { true };
    std::atomic<int> bassChannel { 1 };
    std::atomic<int> pedalController { 64 };
    std::atomic<bool> pedalDown { false };

    // Audio thread only.
    int bassNoteChannel = 0;
    int bassNotePitch = 0;
    int bassNoteSounding = 0; // the output pitch of the bass note
};
} // namespace corvane
