#pragma once

#include "Engine/Dsp/FloatRing.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace corvane
{
class VorlanAudio;
class VorlanFilter;

/** One block's musical state as it travels through the chain.

    Holds the notes that sound in the block (each with its recent pitch and
    amplitude history), the block's own MIDI messages (controllers, program
    changes: everything that is not a note), the note-to-MIDI settings and the
    recogniser's summary of the block. The recogniser fills a frame, the player
    applies incoming MIDI to it, the MIDI stages and module slots receive it,
    and writeMidi turns it back into MIDI.

    A frame is a value: stages keep a frame of their own for their whole life
    and copy the incoming one into it, so that the storage is reused from block
    to block. Everything is sized at construction (room for maxNotes notes and
    midiCapacityBytes of MIDI); no operation allocates afterwards. A message
    that does not fit is dropped and counted in droppedMidiMessages, a note that
    does not fit in droppedNotes.

    Notes carry an age in frames: 1 means new in this frame (the note-on
    frame). Producers add a note, set it back to 0 and then age the whole frame
    once per step, so that a note is exactly 1 in the frame it was added to.

    Searches take channel 0 as "any channel" and return the first match in list
    order. Every MIDI message a frame produces sits at sample position 0.

    Threads: used by one thread at a time (normally the audio thread); copies
    go to the interface. The only state shared between copies is each note's
    voice renderer, whose reference count is atomic.
*/
class VorlanFrame
{
public:
    static constexpr int maxNotes = 32;
    static constexpr int midiCapacityBytes = 4096;
    /** The longest incoming message that joins a frame, in bytes: as much as a
        juce::MidiMessage keeps inside itself (a pointer's size), so that a stage
        can take any of them as a framework message without allocating. */
    static constexpr int maxIncomingMessageBytes = (int) sizeof (std::uint8_t*);
    static constexpr int historySize = 20;
    static constexpr int harmonicCount = 11;
    static constexpr int maxNoteKeys = 64;

    /** A (channel, pitch) pair; channel 1..16, or 0 meaning any channel in a search. */
    struct NoteKey
    {
        std::int32_t channel = 0;
        std::int32_t pitch = 0;

        bool operator== (const NoteKey&) const = default;
    };

    /** A list of NoteKeys with fixed room for maxNoteKeys entries.

        Lives inside frames and stages and is passed between them every block,
        so it never allocates: add() refuses (false) when the list is full.
    */
    class NoteKeyList
    {
    public:
        NoteKeyList() = default;
        NoteKeyList (std::initializer_list<NoteKey> keys);

        bool add (NoteKey key) noexcept;
        bool add (int channel, int pitch) noexcept { return add (NoteKey { channel, pitch }); }
        void clear() noexcept { count = 0; }

        int size() const noexcept { return count; }
        bool isEmpty() const noexcept { return count == 0; }
        static constexpr int capacity() noexcept { return maxNoteKeys; }

        const NoteKey& operator[] (int i) const noexcept { return keys[(size_t) i]; }
        const NoteKey* begin() const noexcept { return keys.data(); }
        const NoteKey* end() const noexcept { return keys.data() + count; }

        bool operator== (const NoteKeyList& other) const noexcept;

    private:
        std::array<NoteKey, maxNoteKeys> keys {};
        int count = 0;
    };

    /** What the recogniser decided for the block; written whole and copied whole. */
    struct RecognitionSummary
    {
        std::uint64_t pitchMask = 0; // bit k = MIDI note 28 + k
        float rms = 0.0f;            // RMS of the frame's input samples
        double durationMs = 0.0;     // time the frame covers, in milliseconds
        bool maskChanged = false;    // the decided mask differs from the previous frame's
        float extra1 = 0.0f;         // two further values of the polyphonic guitar recogniser
        float extra2 = 0.0f;
    };

    struct Note;

    /** The renderer that plays one note; shared by counted reference between the
        note record (and every copy of it) and the renderer's owner.

        It owns up to maxNodes filter-graph nodes, which live exactly as long as
        it does; upstream and mixer-input pointers always refer to nodes of the
        same renderer. Per block the owner calls updateNote for every note, then
        render (or renderSample per sample), release once the note has ended,
        and drops the renderer once isFinished.

        Threads: rendering on the audio thread; reset allocates nothing, so an
        owner may pool renderers and reuse them there. Whoever drops the last
        reference runs the destructor: owners keep one so that never happens on
        the audio thread.
    */
    class VoiceRenderer : public juce::ReferenceCountedObject
    {
    public:
        static constexpr int maxNodes = 64;

        explicit VoiceRenderer (float notePitch = 0.0f) noexcept;
        ~VoiceRenderer() override;

        /** Before rendering, once per block. */
        virtual void updateNote (Note& note);

        /** One sample of a voice rendered sample by sample: mode 1 for the first
            sample of a new note's first block, 2 otherwise; out is summed over
            the voices, next becomes the input of the following voice. */
        virtual bool renderSample (Note& note, int mode, float input, double& out, double& next);

        /** Renders the note's next block into audio. */
        virtual bool render (Note& note, VorlanAudio& audio);

        /** Where playback should continue, in seconds. */
        virtual void setSamplePosition (double seconds);

        virtual void reassignPitch (double newPitch);

        /** The note has ended. */
        virtual void release();

        /** True when the voice may be removed. */
        virtual bool isFinished();

        /** Back to the constructed state with a new pitch: every node reset
            (kept, not freed). No allocation. */
        virtual void reset (float notePitch) noexcept;

        VorlanFilter* getNode (int index) const noexcept;

        /** Stores node at index (taking ownership; the node there before is
            deleted). Off the audio thread. */
        void setNode (int index, std::unique_ptr<VorlanFilter> node);

        float pitch = 0.0f; // fractional MIDI pitch given at construction

    protected:
        std::array<std::unique_ptr<VorlanFilter>, maxNodes> nodes;
    };

    using VoiceRendererPtr = juce::ReferenceCountedObjectPtr<VoiceRenderer>;

    /** One sounding note of a frame. */
    struct Note
    {
        struct HarmonicEntry
        {
            double frequency = 0.0; // Hz of harmonic k
            float amplitude = 0.0f;
        };

        std::int32_t frames = 0;        // age in frames; 1 = new in this frame
        bool pitchMoved = false;        // the pitch has left its key
        float referencePitch = 0.0f;    // settled fractional pitch (mean over the first 50 ms)
        std::int32_t channel = 1;       // MIDI channel 1..16
        std::int32_t pitch = 0;         // MIDI key number
        std::int32_t string = 0;        // string index 0..5 from string assignment
        float brightness = 0.0f;
        float loudness = 0.0f;
        FloatRing<historySize> pitchHistory;     // fractional MIDI pitch per frame
        FloatRing<historySize> amplitudeHistory; // amplitude per frame, MIDI velocity scale
        FloatRing<historySize> scoreHistory;     // per-frame score of the note builder
        std::array<HarmonicEntry, harmonicCount> harmonics {};
        VoiceRendererPtr voice;

        Note() noexcept = default;
        Note (const Note& other) noexcept;
        Note& operator= (const Note& other) noexcept;
        ~Note() = default;

        /** Back to the default state; releases the voice. */
        void clear() noexcept;

        /** Starts a note: age 1, histories filled with 16 entries of startPitch
            and amplitude (indices end at 16; entries 0, 17, 18 and 19 stay 0). */
        void init (int channel, int pitch, float amplitude, float startPitch) noexcept;

        /** Copies every field; the voice is shared. */
        void copyFrom (const Note& other) noexcept;

        float currentPitch() const noexcept { return pitchHistory.newest(); }
        float currentAmplitude() const noexcept { return amplitudeHistory.newest(); }

        /** The current amplitude rounded to the nearest integer, limited to 1..127. */
        int velocity() const noexcept;

        /** Records a new pitch; marks the note moved when it is more than half a
            semitone from its key. */
        void pushPitch (float newPitch) noexcept;

        /** Records one frame of pitch and amplitude and ages the note by one.
            While the note is younger than 50 ms its reference pitch follows the
            mean of the latest entries; later, a key above 45 whose mean pitch of
            the last 20 ms drifts more than 0.33 semitone from the reference is
            marked moved. frameDurationMs must be positive and finite for the
            reference and drift updates; otherwise only the push and aging happen. */
        void updateHistory (float newPitch, float amplitude, float frameDurationMs) noexcept;

        /** Spectral brightness from the harmonic amplitudes: 0 for a dull or
            silent note, rising as energy sits in higher harmonics. */
        float computeBrightness() const noexcept;

        /** Sum of the n latest entries of a ring, newest first; n is limited to the ring size. */
        static float sumRecent (const FloatRing<historySize>& ring, int n) noexcept;
    };

    //==============================================================================
    std::vector<Note> notes;              // insertion order; capacity maxNotes, never grown
    RecognitionSummary summary;
    juce::MidiBuffer midi;                // the frame's own messages, all at sample position 0
    bool legato = false;                  // note-offs of released notes go after the note-ons
    bool aftertouch = false;              // writeMidi sends polyphonic aftertouch for every note
    std::int32_t bendRange = 0;           // semitones; 0 = no bend messages
    std::uint8_t bassLow = 20;            // range announced by a bass-line MIDI processor
    std::uint8_t bassHigh = 127;
    float frameDuration = 0.0f;           // milliseconds
    float inputLevel = 0.0f;              // envelope level of the input over the block
    NoteKeyList pendingNoteOffs;          // writeMidi's legato work list
    NoteKeyList previousNotes;            // followFrame: the followed frame's notes last time
    NoteKeyList releasedNotes;            // followFrame's work list

    // Drop counters of this frame object; not part of its value (not copied).
    std::uint32_t droppedMidiMessages = 0;
    std::uint32_t droppedNotes = 0;

    //==============================================================================
    VorlanFrame();
    VorlanFrame (const VorlanFrame& other);
    VorlanFrame& operator= (const VorlanFrame& other);
    ~VorlanFrame() = default;

    /** Copies the settings, bass range, duration, input level and summary; with
        withMidi also replaces midi by the other's. */
    void copyHeaderFrom (const VorlanFrame& other, bool withMidi);

    /** Adds a new note (age 1) at the end. Refuses (false) an amplitude <= 0, a
        key already held (unless replace: then the old note goes first), and a
        full frame (unless replace: then a victim from chooseStealPitch goes). */
    bool addNote (int channel, int pitch, float amplitude, bool replace);

    /** Removes the first matching note; a copy goes to copyInto first when given
        (dropped and counted there when copyInto is full). */
    bool removeNote (int channel, int pitch, VorlanFrame* copyInto);

    Note* findNote (int channel, int pitch) noexcept;
    const Note* findNote (int channel, int pitch) const noexcept;
    bool containsNote (int channel, int pitch) const noexcept;

    /** The note with the lowest current pitch, or null. */
    Note* findLowestNote() noexcept;

    /** The note whose current pitch is nearest to pitch; null when none lies
        nearer than 48 semitones. */
    Note* findNearestNote (float pitch) noexcept;

    /** The pitch a full frame gives up for newPitch: newPitch itself when a note
        already has it, else the pitch of the note with the least velocity per
        frame of age (the first wins ties). */
    int chooseStealPitch (int newPitch) const noexcept;

    /** Appends to out (not cleared) every key of previous whose note is gone
        from this frame or is new here (struck again). */
    void collectReleasedNotes (const NoteKeyList& previous, NoteKeyList& out) const noexcept;

    /** Clears out, then lists (channel, pitch) of every note in order. */
    void listNotes (NoteKeyList& out) const noexcept;

    /** Applies one incoming message of numBytes raw bytes: note-ons add a note
        at age 0 (a held key is struck again), note-offs remove, pitch-wheel
        messages are dropped, every other message joins midi. A message longer
        than maxIncomingMessageBytes (system exclusive) is left out, uncounted:
        the frame has no use for it, and the stages, instruments and output
        port after it would each copy it to the heap on the audio thread. */
    void addMidiMessage (const std::uint8_t* data, int numBytes);
    /** The same for a framework message. */
    void addMidiMessage (const juce::MidiMessage& message);

    /** Turns the frame into MIDI in out (replacing its contents): the frame's own
        messages, note-offs of released notes, note-ons (after a centred pitch
        wheel) of new notes, aftertouch, pitch bend of a single note, and in
        legato mode the held-back note-offs last. previous is the list of notes
        the caller recorded with listNotes after the last call.
        out holds at most midiCapacityBytes; give it out.ensureSize
        (midiCapacityBytes) once so that this never allocates. */
    void writeMidi (const NoteKeyList& previous, juce::MidiBuffer& out);

    /** Makes this frame follow input: releases (into removedInto when given) the
        notes input released, starts input's new notes here, and updates the
        history of every note that input still holds. */
    void followFrame (const VorlanFrame& input, VorlanFrame* removedInto);

    void ageNotes() noexcept;
    void clearNotes() noexcept;
    void clearMidi() noexcept;

    /** Adds a message to midi at sample position 0; false (and counted) when it
        does not fit. */
    bool addMidiEvent (const juce::MidiMessage& message);

    /** Adds raw MIDI bytes at sample position 0 to a buffer that holds at most
        midiCapacityBytes; false when they do not fit. */
    static bool appendToMidiBuffer (juce::MidiBuffer& buffer, const std::uint8_t* data, int numBytes);

private:
    bool appendNote (const Note& note);
    bool appendMidi (juce::MidiBuffer& buffer, const std::uint8_t* data, int numBytes);
    void copyMidiInto (juce::MidiBuffer& target, const juce::MidiBuffer& source);
    void addChannelMessage (juce::MidiBuffer& out, int status, int channel, int data1, int data2);
    int indexOfNote (int channel, int pitch) const noexcept;
};
} // namespace corvane
