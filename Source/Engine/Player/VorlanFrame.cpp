/*
 * Implements the frame value: note records with fixed-size histories, a note list capped at
 * maxNotes, and a MIDI buffer capped at midiCapacityBytes. Incoming MIDI enters through
 * addMidiMessage, which turns note-ons and note-offs into notes and keeps other short messages in
 * midi. followFrame mirrors another frame by comparing it with the key list saved from the
 * previous call. writeMidi compares the notes with a caller-kept key list to emit note-offs,
 * note-ons and bends. previousNotes, releasedNotes and pendingNoteOffs persist inside the frame
 * between these calls.
 */
#include "Engine/Player/VorlanFrame.h"

#include "Engine/Realtime/MidiBlockCapacity.h"
#include "Engine/Voices/VorlanFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane
{
namespace
{
    // How many copies of the start pitch and amplitude init writes into each history ring.
    constexpr int initialHistoryPushes = 16;
    // findNearestNote accepts only distances strictly below this, so a note exactly 48 semitones
    // away is not returned.
    constexpr float nearestNoteLimit = 48.0f;
    // The 14-bit wheel centre; writeMidi sends it as low byte 8192 & 0x7f = 0 and high byte 8192
    // >> 7 = 64.
    constexpr int pitchWheelCentre = 8192;

    // Whole frames in a span of milliseconds, nearest; limited so that tiny
    // durations still convert to int.
    int framesIn (float spanMs, float frameDurationMs) noexcept
    {
        // Example: 50 ms at 2.9 ms frames gives floor (17.24 + 0.5) = 17.
        return (int) std::min (std::floor (spanMs / frameDurationMs + 0.5f), 1.0e6f);
    }

    bool keyMatches (const VorlanFrame::Note& note, int channel, int pitch) noexcept
    {
        // Channel 0 matches every channel, but the pitch must always match exactly.
        return note.pitch == pitch && (channel == 0 || note.channel == channel);
    }
} // namespace

//==============================================================================
VorlanFrame::NoteKeyList::NoteKeyList (std::initializer_list<NoteKey> initial)
{
    // Keys beyond maxNoteKeys are refused by add and silently left out.
    for (auto key : initial)
        add (key);
}

bool VorlanFrame::NoteKeyList::add (NoteKey key) noexcept
{
    // count never exceeds maxNoteKeys, so the write below stays inside keys.
    if (count >= maxNoteKeys)
        return false;

    keys[(size_t) count++] = key;
    return true;
}

bool VorlanFrame::NoteKeyList::operator== (const NoteKeyList& other) const noexcept
{
    // Only the first count entries of each list are compared; lists of different length are
    // unequal, and stale entries past count are ignored.
    return std::equal (begin(), end(), other.begin(), other.end());
}

//==============================================================================
VorlanFrame::Note::Note (const Note& other) noexcept
{
    // The fields start from their defaults, then take the other's values; the voice reference is
    // shared, which raises its count.
    copyFrom (other);
}

VorlanFrame::Note& VorlanFrame::Note::operator= (const Note& other) noexcept
{
    if (this != &other)
        copyFrom (other);
    return *this;
}

// Assigning a fresh Note drops this note's voice reference and resets every history.
void VorlanFrame::Note::clear() noexcept
{
    *this = Note {};
}

void VorlanFrame::Note::copyFrom (const Note& other) noexcept
{
    frames = other.frames;
    pitchMoved = other.pitchMoved;
    referencePitch = other.referencePitch;
    channel = other.channel;
    pitch = other.pitch;
    string = other.string;
    brightness = other.brightness;
    loudness = other.loudness;
    pitchHistory = other.pitchHistory;
    amplitudeHistory = other.amplitudeHistory;
    scoreHistory = other.scoreHistory;
    harmonics = other.harmonics;
    voice = other.voice;
}

// Age 1 marks the note new in this frame; callers that age the frame afterwards set frames to 0
// themselves.
void VorlanFrame::Note::init (int newChannel, int newPitch, float amplitude, float startPitch) noexcept
{
    frames = 1;
    pitchMoved = false;
    referencePitch = startPitch;
    channel = newChannel;
    pitch = newPitch;
    string = 0;
    brightness = 0.0f;
    loudness = 0.0f;
    harmonics = {};
    // Drops any renderer of a reused record, so a new note never inherits a voice.
    voice = nullptr;

    // Cleared first so that a reused record keeps no entries from its previous note.
    pitchHistory.clear();
    amplitudeHistory.clear();
    scoreHistory.clear();

    for (int i = 0; i < initialHistoryPushes; ++i)
    {
        pitchHistory.write (startPitch);
        amplitudeHistory.write (amplitude);
        scoreHistory.write (0.0f);
    }
}

int VorlanFrame::Note::velocity() const noexcept
{
    // Limit before converting: a float far outside int range (or NaN) has no
    // defined conversion.
    const auto rounded = std::floor (currentAmplitude() + 0.5f);
    // NaN fails this comparison too, so it gives 1; example: amplitude 0.4 rounds to 0 and also
    // gives 1, 126.6 gives 127.
    if (! (rounded >= 1.0f))
        return 1;
    if (rounded >= 127.0f)
        return 127;
    return (int) rounded;
}

void VorlanFrame::Note::pushPitch (float newPitch) noexcept
{
    pitchHistory.write (newPitch);

    // Example: key 60 with pitch 60.6 is marked moved, 60.5 is not; nothing here ever clears the
    // flag.
    if (std::abs (newPitch - (float) pitch) > 0.5f)
        pitchMoved = true;
}

float VorlanFrame::Note::sumRecent (const FloatRing<historySize>& ring, int n) noexcept
{
    // An n of zero or below gives 0, since the loop does not run.
    n = std::min (n, historySize);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += ring.ago (i);
    return sum;
}

// Example with 10 ms frames: settleFrames 5 and driftFrames 2, so for ages up to 5 the reference
// is the mean of the last 5 pitches, and afterwards the mean of the last 2 is tested against it.
void VorlanFrame::Note::updateHistory (float newPitch, float amplitude, float frameDurationMs) noexcept
{
    pitchHistory.write (newPitch);
    amplitudeHistory.write (amplitude);

    // A zero, negative or non-finite duration (a frame that never went through
    // recognition) gives no window to average over; the note still ages.
    if (frameDurationMs > 0.0f && std::isfinite (frameDurationMs))
    {
        // Frames in 50 ms and in 20 ms. Short blocks give more frames than the
        // ring holds: the means then cover the whole ring, never wrap round it.
        // Very long frames give at least the latest entry.
        const auto settleFrames = framesIn (50.0f, frameDurationMs);
        const auto driftFrames = framesIn (20.0f, frameDurationMs);
        const auto settleCount = std::clamp (settleFrames, 1, historySize);
        const auto driftCount = std::clamp (driftFrames, 1, historySize);

        // The age is compared with the unclamped frame count, so with 1 ms frames the reference
        // keeps following for 50 frames while each mean covers at most 20 entries.
        if (frames <= settleFrames)
        {
            referencePitch = sumRecent (pitchHistory, settleCount) / (float) settleCount;
        }
        else if (pitch > 45)
        {
            const auto drift = sumRecent (pitchHistory, driftCount) / (float) driftCount - referencePitch;
            if (std::abs (drift) > 0.33f)
                pitchMoved = true;
        }
    }

    // Aging happens whether or not the duration allowed the averages.
    frames += 1;
}

float VorlanFrame::Note::computeBrightness() const noexcept
{
    float weighted = 0.0f;
    float total = 0.0f;

    for (int k = 1; k <= harmonicCount; ++k)
    {
        const auto a = harmonics[(size_t) (k - 1)].amplitude;
        const auto position = (float) k / (float) harmonicCount;
        // Harmonic k weighs (k/11) squared: harmonic 11 counts fully, harmonic 1 about 0.008;
        // example: only harmonic 11 at amplitude 2 gives 2 / 5 - 0.2 = 0.2.
        weighted += position * position * a;
        total += a;
    }

    // The total only decides this case: all-zero amplitudes, a non-positive sum or NaN give 0.
    if (! (total > 0.0f))
        return 0.0f;

    return std::max (0.0f, weighted / 5.0f - 0.2f);
}

//==============================================================================
VorlanFrame::VorlanFrame()
{
    // Reserved once so that appendNote's push_back never reallocates.
    notes.reserve ((size_t) maxNotes);
    midi.ensureSize ((size_t) midiCapacityBytes);
}

// Delegates so that the copy owns its own reserved storage before the element-wise assignment
// fills it.
VorlanFrame::VorlanFrame (const VorlanFrame& other)
    : VorlanFrame()
{
    *this = other;
}

VorlanFrame& VorlanFrame::operator= (const VorlanFrame& other)
{
    if (this == &other)
        return *this;

    // Element-wise so that this frame's reserved storage is reused; a frame can
    // hold no more than maxNotes, so this never grows the array.
    notes.clear();
    for (const auto& note : other.notes)
        appendNote (note);

    // The drop counters are left untouched, so they stay per object.
    copyHeaderFrom (other, true);
    pendingNoteOffs = other.pendingNoteOffs;
    previousNotes = other.previousNotes;
    releasedNotes = other.releasedNotes;
    return *this;
}

void VorlanFrame::copyHeaderFrom (const VorlanFrame& other, bool withMidi)
{
    legato = other.legato;
    aftertouch = other.aftertouch;
    bendRange = other.bendRange;
    frameDuration = other.frameDuration;
    inputLevel = other.inputLevel;
    bassLow = other.bassLow;
    bassHigh = other.bassHigh;
    summary = other.summary;

    // copyMidiInto clears its target first, so copying a frame's MIDI onto itself would empty it.
    if (withMidi && this != &other)
        copyMidiInto (midi, other.midi);
}

//==============================================================================
int VorlanFrame::indexOfNote (int channel, int pitch) const noexcept
{
    // Linear scan in insertion order; the first match wins, -1 when none.
    for (size_t i = 0; i < notes.size(); ++i)
        if (keyMatches (notes[i], channel, pitch))
            return (int) i;
    return -1;
}

VorlanFrame::Note* VorlanFrame::findNote (int channel, int pitch) noexcept
{
    const auto i = indexOfNote (channel, pitch);
    // The pointer may refer to a different note once a note before it is removed.
    return i < 0 ? nullptr : &notes[(size_t) i];
}

const VorlanFrame::Note* VorlanFrame::findNote (int channel, int pitch) const noexcept
{
    const auto i = indexOfNote (channel, pitch);
    return i < 0 ? nullptr : &notes[(size_t) i];
}

bool VorlanFrame::containsNote (int channel, int pitch) const noexcept
{
    return indexOfNote (channel, pitch) >= 0;
}

VorlanFrame::Note* VorlanFrame::findLowestNote() noexcept
{
    Note* lowest = nullptr;
    auto lowestPitch = std::numeric_limits<float>::max();

    for (auto& note : notes)
    {
        // Ties keep the earlier note; an empty frame gives null.
        if (note.currentPitch() < lowestPitch)
        {
            lowestPitch = note.currentPitch();
            lowest = &note;
        }
    }
    return lowest;
}

VorlanFrame::Note* VorlanFrame::findNearestNote (float pitch) noexcept
{
    Note* nearest = nullptr;
    auto nearestDistance = nearestNoteLimit;

    for (auto& note : notes)
    {
        const auto distance = std::abs (pitch - note.currentPitch());
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = &note;
        }
    }
    return nearest;
}

int VorlanFrame::chooseStealPitch (int newPitch) const noexcept
{
    // A held key is its own victim, so the caller frees exactly that pitch.
    for (const auto& note : notes)
        if (note.pitch == newPitch)
            return newPitch;

    // A note of age 0 has an infinite ratio: it is only stolen when every note
    // is that young, and then the first one goes.
    const Note* victim = nullptr;
    auto victimRatio = 0.0;

    for (const auto& note : notes)
    {
        // Example: velocity 100 at age 50 gives 2.0 and velocity 20 at age 2 gives 10, so the
        // first goes.
        const auto ratio = (double) note.velocity() / (double) note.frames;
        if (victim == nullptr || ratio < victimRatio)
        {
            victim = &note;
            victimRatio = ratio;
        }
    }
    // An empty frame has no victim and gives newPitch back.
    return victim != nullptr ? victim->pitch : newPitch;
}

bool VorlanFrame::appendNote (const Note& note)
{
    // The cap keeps the vector within its reserved capacity; the refused note is counted here.
    if ((int) notes.size() >= maxNotes)
    {
        ++droppedNotes;
        return false;
    }

    notes.push_back (note);
    return true;
}

bool VorlanFrame::addNote (int channel, int pitch, float amplitude, bool replace)
{
    // The negated test also refuses NaN.
    if (! (amplitude > 0.0f))
        return false;

    if (containsNote (channel, pitch))
    {
        if (! replace || ! removeNote (channel, pitch, nullptr))
            return false;
    }

    if ((int) notes.size() >= maxNotes)
    {
        if (! replace)
            return false;

        // Channel 0 removes the first note with the victim's pitch on any channel, which may be
        // another channel's note when two share that pitch.
        if (! removeNote (0, chooseStealPitch (pitch), nullptr))
            return false;
    }

    Note note;
    // The start pitch is the integer key, so the history begins exactly on the key.
    note.init (channel, pitch, amplitude, (float) pitch);
    return appendNote (note);
}

bool VorlanFrame::removeNote (int channel, int pitch, VorlanFrame* copyInto)
{
    const auto i = indexOfNote (channel, pitch);
    if (i < 0)
        return false;

    if (copyInto != nullptr)
        copyInto->appendNote (notes[(size_t) i]);

    // erase keeps the remaining notes in their order.
    notes.erase (notes.begin() + i);
    return true;
}

//==============================================================================
void VorlanFrame::collectReleasedNotes (const NoteKeyList& previous, NoteKeyList& out) const noexcept
{
    for (const auto& key : previous)
    {
        const auto* note = findNote (key.channel, key.pitch);
        // A note of age 1 was struck again in this frame, so the old instance counts as released.
        if (note == nullptr || note->frames == 1)
            out.add (key);
    }
}

void VorlanFrame::listNotes (NoteKeyList& out) const noexcept
{
    // maxNotes (32) is below maxNoteKeys (64), so every note's key fits.
    out.clear();
    for (const auto& note : notes)
        out.add (note.channel, note.pitch);
}

void VorlanFrame::ageNotes() noexcept
{
    for (auto& note : notes)
        note.frames += 1;
}

void VorlanFrame::clearNotes() noexcept
{
    notes.clear();
}

void VorlanFrame::clearMidi() noexcept
{
    midi.clear();
}

//==============================================================================
bool VorlanFrame::appendToMidiBuffer (juce::MidiBuffer& buffer, const std::uint8_t* data, int numBytes)
{
    if (data == nullptr || numBytes <= 0)
        return false;

    // Counts the bytes already stored, the per-event overhead from MidiBlockCapacity and the new
    // message against the cap.
    if (buffer.data.size() + MidiBlockCapacity::eventOverheadBytes + numBytes > midiCapacityBytes)
        return false;

    return buffer.addEvent (data, numBytes, 0);
}

bool VorlanFrame::appendMidi (juce::MidiBuffer& buffer, const std::uint8_t* data, int numBytes)
{
    if (appendToMidiBuffer (buffer, data, numBytes))
        return true;

    // Counted on this frame even when the buffer belongs to someone else, as writeMidi's out does.
    ++droppedMidiMessages;
    return false;
}

bool VorlanFrame::addMidiEvent (const juce::MidiMessage& message)
{
    return appendMidi (midi, message.getRawData(), message.getRawDataSize());
}

void VorlanFrame::copyMidiInto (juce::MidiBuffer& target, const juce::MidiBuffer& source)
{
    // Events that no longer fit are dropped one by one and counted.
    target.clear();
    for (const auto event : source)
        appendMidi (target, event.data, event.numBytes);
}

void VorlanFrame::addChannelMessage (juce::MidiBuffer& out, int status, int channel, int data1, int data2)
{
    // Channel 1..16 becomes the low nibble 0..15, so note-on on channel 10 is 0x99; data bytes are
    // masked to 7 bits.
    const std::uint8_t bytes[] = { (std::uint8_t) (status | ((channel - 1) & 0x0f)),
                                   (std::uint8_t) (data1 & 0x7f),
                                   (std::uint8_t) (data2 & 0x7f) };
    appendMidi (out, bytes, 3);
}

void VorlanFrame::addMidiMessage (const std::uint8_t* data, int numBytes)
{
    // Longer messages (system exclusive) stay out: the stages, instruments and
    // output port after the frame take messages as framework messages, which
    // keep only a few bytes without the heap.
    if (data == nullptr || numBytes < 1 || numBytes > maxIncomingMessageBytes)
        return;

    const int kind = data[0] & 0xf0;
    // A note status with fewer than 3 bytes is not treated as a note and falls through to midi.
    const bool noteOnOrOff = (kind == 0x90 || kind == 0x80) && numBytes >= 3;
    const int channel = (data[0] & 0x0f) + 1;

    // Velocity 0 goes to the note-off branch below.
    if (noteOnOrOff && kind == 0x90 && data[2] != 0)
    {
        const int pitch = data[1];
        const auto amplitude = (float) data[2];

        // Fails when the key is held or the frame is full, since replace is false.
        if (! addNote (channel, pitch, amplitude, false))
        {
            // A held key struck again starts over; a full frame without the key drops it.
            if (! removeNote (channel, pitch, nullptr))
                return;
            if (! addNote (channel, pitch, amplitude, false))
                return;
        }

        // The new note is always last; age 0 becomes 1 when the producer ages the frame.
        notes.back().frames = 0;
        return;
    }

    if (noteOnOrOff)
    {
        removeNote (channel, data[1], nullptr);
        return;
    }

    // Dropped because writeMidi produces its own wheel messages from the notes.
    if (kind == 0xe0)
        return; // pitch wheel

    appendMidi (midi, data, numBytes);
}

void VorlanFrame::addMidiMessage (const juce::MidiMessage& message)
{
    addMidiMessage (message.getRawData(), message.getRawDataSize());
}

void VorlanFrame::writeMidi (const NoteKeyList& previous, juce::MidiBuffer& out)
{
    copyMidiInto (out, midi);

    // In legato the list is rebuilt on every call.
    if (legato)
        pendingNoteOffs.clear();

    for (const auto& key : previous)
    {
        const auto* note = findNote (key.channel, key.pitch);
        const bool struckAgain = note != nullptr && note->frames == 1;

        // Outside legato a released note is ended at once; a struck-again note always gets its
        // note-off before the new note-on below.
        if (struckAgain || (note == nullptr && ! legato))
            addChannelMessage (out, 0x80, key.channel, key.pitch, 0);
        else if (note == nullptr)
            pendingNoteOffs.add (key);
    }

    for (const auto& note : notes)
    {
        if (note.frames == 1)
        {
            // Re-centres the wheel so the new note does not inherit a bend left by an earlier note
            // on its channel.
            addChannelMessage (out, 0xe0, note.channel, pitchWheelCentre & 0x7f, pitchWheelCentre >> 7);
            addChannelMessage (out, 0x90, note.channel, note.pitch, note.velocity());
        }

        if (aftertouch)
            addChannelMessage (out, 0xa0, note.channel, note.pitch, note.velocity());

        // Pitch bend applies to a whole channel, so it is sent only when a single note sounds.
        if (bendRange > 0 && notes.size() == 1)
        {
            auto bend = (double) (note.currentPitch() - (float) note.pitch) / (double) bendRange;
            if (! std::isfinite (bend))
                bend = 0.0;
            bend = std::clamp (bend, -0.9999, 0.9999);
            // Example: range 2, pitch 60.5 on key 60 gives bend 0.25 and value 10240 (bytes 0 and
            // 80); the clamp keeps the top at 16383.
            const auto value = (int) std::floor ((bend + 1.0) * 0.5 * 16384.0 + 0.5);
            addChannelMessage (out, 0xe0, note.channel, value & 0x7f, value >> 7);
        }
    }

    // Sent after the note-ons so that in legato the new notes overlap the released ones.
    if (legato)
        for (const auto& key : pendingNoteOffs)
            if (! containsNote (key.channel, key.pitch))
                addChannelMessage (out, 0x80, key.channel, key.pitch, 0);
}

void VorlanFrame::followFrame (const VorlanFrame& input, VorlanFrame* removedInto)
{
    releasedNotes.clear();
    // Must run before listNotes overwrites previousNotes, which holds the keys from the last call.
    input.collectReleasedNotes (previousNotes, releasedNotes);
    input.listNotes (previousNotes);

    copyHeaderFrom (input, true);

    // A released key that input struck again is removed here and started anew by the loop below.
    for (const auto& key : releasedNotes)
        removeNote (key.channel, key.pitch, removedInto);

    for (const auto& incoming : input.notes)
    {
        if (incoming.frames != 1 || containsNote (incoming.channel, incoming.pitch))
            continue;

        // Skipped without counting, since appendNote is never called.
        if ((int) notes.size() >= maxNotes)
            continue;

        Note note;
        // The amplitude is input's rounded velocity (1..127), not its raw amplitude.
        note.init (incoming.channel, incoming.pitch, (float) incoming.velocity(), (float) incoming.pitch);
        // Age 0 here; the history loop below finds the note in input and raises it to 1.
        note.frames = 0;
        appendNote (note);
    }

    // Notes that input no longer holds keep their history and age unchanged.
    for (auto& note : notes)
    {
        const auto* twin = input.findNote (note.channel, note.pitch);
        if (twin == nullptr)
            continue;

        note.loudness = twin->loudness;
        note.brightness = twin->brightness;
        note.string = twin->string;
        note.updateHistory (twin->currentPitch(), twin->currentAmplitude(), input.frameDuration);
    }
}
//==============================================================================
VorlanFrame::VoiceRenderer::VoiceRenderer (float notePitch) noexcept
    : pitch (notePitch)
{
}

VorlanFrame::VoiceRenderer::~VoiceRenderer() = default;

void VorlanFrame::VoiceRenderer::updateNote (Note&) {}

bool VorlanFrame::VoiceRenderer::renderSample (Note&, int, float, double&, double&)
{
    // The default renders nothing.
    return false;
}

bool VorlanFrame::VoiceRenderer::render (Note&, VorlanAudio&)
{
    return false;
}

void VorlanFrame::VoiceRenderer::setSamplePosition (double) {}
void VorlanFrame::VoiceRenderer::reassignPitch (double) {}
void VorlanFrame::VoiceRenderer::release() {}

bool VorlanFrame::VoiceRenderer::isFinished()
{
    // A base renderer reports finished at once, so its owner may drop it immediately.
    return true;
}

void VorlanFrame::VoiceRenderer::reset (float notePitch) noexcept
{
    pitch = notePitch;

    // Nodes are reset in place and kept, so pooled renderers allocate nothing on reuse.
    for (auto& node : nodes)
        if (node != nullptr)
            node->reset();
}

VorlanFilter* VorlanFrame::VoiceRenderer::getNode (int index) const noexcept
{
    // An out-of-range index gives null.
    return index >= 0 && index < maxNodes ? nodes[(size_t) index].get() : nullptr;
}

void VorlanFrame::VoiceRenderer::setNode (int index, std::unique_ptr<VorlanFilter> node)
{
    // An out-of-range index stores nothing; the passed node is then destroyed when the function
    // returns.
    if (index >= 0 && index < maxNodes)
        nodes[(size_t) index] = std::move (node);
}
} // namespace corvane
