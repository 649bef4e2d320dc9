#pragma once

#include "Engine/Music/Sampler.h"
#include "Song/MidiSchedule.h"
#include "Song/TrackRenderer.h"

#include <atomic>
#include <vector>

namespace corvane
{
/** Plays a track's notes through a sampler of 10 voices loaded with a sample
    bank.

    Walking the track schedules each due note: a note-off at its event (which
    ends the key's earlier strike), the note-on (5 ms later per chord note
    while strumming), the note-off 30 ms before the note's length runs out and
    the pitch wheels of its bend curve. Rendering hands the due messages to
    the sampler and renders it at the track's volume and pan. With a bank
    that has a sound for a particular channel, each string plays on its own
    channel (string + 1), else everything on channel 1.

    Notes that have no pitch (a string above the seventh, a pitch above 127)
    are not scheduled, wheels stay inside 0..16383 and a note-off never comes
    before its note-on.

    Threads: render on the audio thread (no allocation, lock or wait); the
    bank changes on the message thread (the sampler's hand-over); seek and
    stop from any thread, carried out by the next render: every voice stops
    with its release and the schedule is emptied.
*/
class SamplerTrackRenderer : public TrackRenderer
{
public:
    static constexpr int numVoices = 10;
    static constexpr int strumStepMs = 5;
    static constexpr int noteOffLeadMs = 30;

    SamplerTrackRenderer (Track::Ptr track, SampleBank::Ptr bank);
    ~SamplerTrackRenderer() override;

    /** Message thread: the bank's gain, sounds and channel use. */
    void setSampleBank (SampleBank::Ptr bank);

    void onEventNote (const TabNote& note, const TrackEvent& event, int eventIndex, int noteIndex) override;

    bool render (juce::AudioBuffer<float>& buffer, int positionMs, bool playing, bool strum, float gain) noexcept override;

    /** The pitch wheel value for a bend of value units (12 = the wheel's top). */
    static int wheelValueFor (float bendUnits) noexcept;

    const MidiSchedule& getSchedule() const noexcept { return schedule; }
    Sampler& getSampler() noexcept { return sampler; }
    bool isPerChannel() const noexcept { return perChannel.load (std::memory_order_relaxed); }

private:
    void scheduleBends (const TabNote& note, int channel, int eventPosition, int length) noexcept;
    void play (const juce::MidiMessage& message) noexcept;

    Sampler sampler;
    MidiSchedule schedule;
    std::vector<MidiSchedule::Entry> due;
    const juce::MidiBuffer noMidi;
    std::atomic<float> bankGain { 1.0f };
    std::atomic<bool> perChannel { false };
    bool strumming = true;
};
} // namespace corvane
