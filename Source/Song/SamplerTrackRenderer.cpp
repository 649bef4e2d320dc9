/*
 * Turns a track's notes into timed MIDI messages in a schedule and plays them through a fixed set
 * of sampler voices. onEventNote fills the schedule while the track is walked. render first
 * honours a pending seek or stop, walks up to the block's position, then hands every due message
 * to the sampler and renders it. setSampleBank writes the bank's gain and channel mode into
 * atomics that rendering reads.
 */
#include "Song/SamplerTrackRenderer.h"

#include "Engine/Music/SamplerVoice.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
SamplerTrackRenderer::SamplerTrackRenderer (Track::Ptr t, SampleBank::Ptr bank)
    : TrackRenderer (std::move (t))
{
    for (int i = 0; i < numVoices; ++i)
        sampler.addVoice (std::make_unique<Sampler::Voice> (renderRate));

    sampler.setCurrentPlaybackSampleRate (renderRate);
    // Reserved to the schedule's capacity so that filling it in render need not allocate.
    due.reserve ((size_t) schedule.getCapacity());
    setSampleBank (std::move (bank));
}

SamplerTrackRenderer::~SamplerTrackRenderer() = default;

void SamplerTrackRenderer::setSampleBank (SampleBank::Ptr bank)
{
    Sampler::SoundList list;
    bool anyChannel = false;

    if (bank != nullptr)
    {
        bank->addSoundsTo (list);
        // One sound with a channel above 0 moves every string to its own channel.
        anyChannel = std::any_of (list.begin(), list.end(), [] (const auto& s) { return s != nullptr && s->channel > 0; });
    }

    bankGain.store (bank != nullptr ? bank->level : 1.0f, std::memory_order_relaxed);
    perChannel.store (anyChannel, std::memory_order_relaxed);
    sampler.setSounds (std::move (list));
}

int SamplerTrackRenderer::wheelValueFor (float bendUnits) noexcept
{
    // Twelve units reach the top: 8192 + floor (8191 + 0.5) = 16383. Six give 8192 + floor (4095.5
    // + 0.5) = 12288, and zero gives the centre, 8192.
    const float value = 8192.0f + std::floor (bendUnits * 8191.0f / 12.0f + 0.5f);
    return (int) std::clamp (value, 0.0f, 16383.0f);
}

void SamplerTrackRenderer::onEventNote (const TabNote& note, const TrackEvent& event, int eventIndex, int noteIndex)
{
    // Strings 1..7 have open notes; anything past them, or a sum past the
    // MIDI range, has no pitch to play.
    if (note.string > 6)
        return;

    const int pitch = (int) event.tuning.getRawOpenNote (note.string) + (int) note.fret + (int) event.tuning.getTranspose();
    if (pitch > 127)
        return;

    const int channel = perChannel.load (std::memory_order_relaxed) ? note.string + 1 : 1;
    const int position = event.position;

    schedule.add (position, juce::MidiMessage::noteOff (channel, pitch));

    // While strumming, the third chord note (noteIndex 2) starts 10 ms after the event.
    const int start = position + (strumming ? strumStepMs * noteIndex : 0);
    schedule.add (start, juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) note.velocity));

    const auto& track = getTrack();
    const int length = track != nullptr ? track->noteLength (note, eventIndex) : 0;
    // The max keeps the note-off at or after the note-on: a 20 ms note would end 10 ms before its
    // start, so it ends at it; a 500 ms note starting at 1000 ends at 1470.
    schedule.add (std::max (start, start + length - noteOffLeadMs), juce::MidiMessage::noteOff (channel, pitch));

    if (note.bends.has_value() && ! note.bends->empty())
        scheduleBends (note, channel, position, length);
}

void SamplerTrackRenderer::scheduleBends (const TabNote& note, int channel, int position, int length) noexcept
{
    const auto& points = *note.bends;
    const auto wheel = [&] (int time, float units) {
        schedule.addPitchWheel (time, juce::MidiMessage::pitchWheel (channel, wheelValueFor (units)));
    };

    // Keys 0..12 are twelfths of the note's length, and keys missing between two points are
    // interpolated. With points {0: 0, 6: 4} and length 1200, key 3 gets 2 at +300 and key 6 gets
    // 4 at +600; no wheel follows the last point.
    float c = 0.0f;
    if (const auto first = points.find (0); first != points.end())
        c = (float) first->second;

    wheel (position, c);
    int previousKey = 0;

    for (int i = 1; i <= 12; ++i)
    {
        const auto point = points.find (i);
        if (point == points.end())
            continue;

        const auto d = (float) point->second;

        for (int k = previousKey + 1; k < i; ++k)
            wheel (position + length * k / 12, c + (d - c) * (float) (k - previousKey) / (float) (i - previousKey));

        wheel (position + length * i / 12, d);
        c = d;
        previousKey = i;
    }
}

void SamplerTrackRenderer::play (const juce::MidiMessage& message) noexcept
{
    const int channel = message.getChannel();

    if (message.isPitchWheel())
        sampler.handlePitchWheel (channel, message.getPitchWheelValue());
    else if (message.isNoteOn())
        sampler.noteOn (channel, message.getNoteNumber(), (float) message.getVelocity() / 127.0f);
    else if (message.isNoteOff())
        sampler.noteOff (channel, message.getNoteNumber(), true);
}

bool SamplerTrackRenderer::render (juce::AudioBuffer<float>& buffer, int positionMs, bool playing, bool strum, float gain) noexcept
{
    strumming = strum;

    if (int ignored = 0; takeRequest (ignored))
    {
        // A seek or stop releases sounding voices and drops every scheduled message before the
        // walk refills the schedule from the new position.
        sampler.allNotesOff (true);
        schedule.clear();
    }

    if (playing)
        while (advanceTo (positionMs))
        {
        }

    due.clear();
    schedule.takeDue (positionMs, due);
    for (const auto& entry : due)
        play (entry.message);

    const auto& track = getTrack();
    // A muted track still plays its due messages, so voices and schedule stay current, but it
    // renders nothing and returns false.
    if (track == nullptr || track->muted)
        return false;

    auto [left, right] = panGains (*track, gain);
    const float bank = bankGain.load (std::memory_order_relaxed);
    sampler.renderNextBlock (buffer, noMidi, buffer.getNumSamples(), left * bank, right * bank);
    return true;
}
} // namespace corvane
