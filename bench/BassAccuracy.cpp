// Feeds a WAV file through the engine and its player in a recognition mode
// (20 bass, the default; 10 guitar, with a polyphony: 1 the single-note
// recogniser, any other the polyphonic one, 6 by default) in blocks of a chosen
// size at the file's own rate, and writes every note the player emits as CSV:
// onset_s,offset_s,midi_pitch,velocity, where the times are the END of the
// block whose MIDI carried the note-on and the note-off (a note still sounding
// at the end gets the end of the file). The noise gate defaults to the
// edition's: 0.4 for the bass, 0.15 for the guitar.
//
// usage: bass_accuracy INPUT.wav OUTPUT.csv [--block N] [--gate G] [--mode 10|20] [--polyphony N]
//                      [--midi OUTPUT.mid]
//
// score_bass.py runs it over a folder of clips with truth CSVs.

#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Music/Tuning.h"
#include "Recognition/StandardRecognisers.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Times are sample positions at the end of a block. `offEnd` stays empty while the note is still
// sounding.
struct Note
{
    int pitch = 0;
    int velocity = 0;
    juce::int64 onEnd = 0;
    std::optional<juce::int64> offEnd;
};

// Exit status 2 marks bad arguments; 1 marks a file that could not be read or written.
int usage()
{
    std::fprintf (stderr, "usage: bass_accuracy INPUT.wav OUTPUT.csv [--block N] [--gate G] [--mode 10|20] [--polyphony N]"
                          " [--midi OUTPUT.mid]\n");
    return 2;
}

// With no tempo event the MIDI default of 120 bpm applies, so 960 ticks per quarter make 1920
// ticks per second. Example: onEnd 48000 at 48000 Hz is 1 s, which is tick 1920.
bool writeMidiFile (const std::vector<Note>& notes, double sampleRate, juce::int64 totalSamples, const juce::File& file)
{
    // 960 ticks per quarter at 120 bpm: one tick is 1/1920 s.
    constexpr double ticksPerSecond = 1920.0;
    juce::MidiMessageSequence track;
    for (const auto& n : notes)
    {
        const double on = (double) n.onEnd / sampleRate * ticksPerSecond;
        // A note never turned off ends at the last sample of the file.
        const double off = (double) n.offEnd.value_or (totalSamples) / sampleRate * ticksPerSecond;
        track.addEvent (juce::MidiMessage::noteOn (1, n.pitch, (juce::uint8) n.velocity), on);
        track.addEvent (juce::MidiMessage::noteOff (1, n.pitch), off);
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    // FileOutputStream appends to an existing file, so the old file is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midi.writeTo (out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();

    const juce::File inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::File outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    int blockSize = 256;
    std::optional<float> gate;
    int mode = corvane::ProductKinds::bass;
    int polyphony = 6;
    std::optional<juce::File> midiFile;
    // Options come in pairs: a last option with no value, or an unknown option, prints the usage.
    // A repeated option keeps its last value.
    for (int i = 3; i < argc; ++i)
    {
        const std::string option (argv[i]);
        if (i + 1 >= argc)
            return usage();
        const juce::String value (argv[++i]);
        // Text that is not a number reads as 0, so a bad --block or --polyphony fails the range
        // checks below.
        if (option == "--block")
            blockSize = value.getIntValue();
        else if (option == "--gate")
            gate = value.getFloatValue();
        else if (option == "--mode")
            mode = value.getIntValue();
        else if (option == "--polyphony")
            polyphony = value.getIntValue();
        else if (option == "--midi")
            midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            return usage();
    }
    if (blockSize < 1 || blockSize > 1024)
    {
        std::fprintf (stderr, "block size must be 1..1024\n");
        return 2;
    }
    if (mode != corvane::ProductKinds::bass && mode != corvane::ProductKinds::guitar)
    {
        std::fprintf (stderr, "mode must be 10 (guitar) or 20 (bass)\n");
        return 2;
    }
    if (polyphony < 1 || polyphony > 6)
    {
        std::fprintf (stderr, "polyphony must be 1..6\n");
        return 2;
    }
    const bool bass = mode == corvane::ProductKinds::bass;
    const float noiseGate = gate.value_or (bass ? 0.4f : 0.15f);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));
    if (reader == nullptr)
    {
        std::fprintf (stderr, "cannot read %s\n", inputFile.getFullPathName().toRawUTF8());
        return 1;
    }

    // Only the first one or two channels are read; a mono file stays at one channel.
    const int channels = (int) juce::jlimit (1u, 2u, reader->numChannels);
    const auto total = (juce::int64) reader->lengthInSamples;
    const int rate = (int) reader->sampleRate;
    // The whole file is loaded into memory before processing.
    juce::AudioBuffer<float> audio (channels, (int) total);
    reader->read (&audio, 0, (int) total, 0, true, channels > 1);

    // The engine is built with an empty file and no further arguments; only player 0 is driven.
    juce::ReferenceCountedObjectPtr<corvane::VorlanEngine> engine (new corvane::VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    corvane::StandardRecognisers::install (player);
    player.setNoiseGate (noiseGate);
    // Polyphony is set only in guitar mode; bass mode leaves the player's own setting.
    if (! bass)
        player.setPolyphony (polyphony);
    player.setRecognitionMode (mode);
    // The engine is prepared with the file's rate and the largest block size it will be given.
    engine->prepareToPlay (rate, blockSize);
    std::printf ("input %s: %d Hz, %d channel(s), %lld samples; block %d, mode %d%s, noise gate %.2f\n",
                 inputFile.getFileName().toRawUTF8(), rate, channels, (long long) total, blockSize, mode,
                 bass ? "" : (polyphony == 1 ? " single-note" : " polyphonic"), noiseGate);

    juce::AudioBuffer<float> blockIn (channels, blockSize), blockOut (2, blockSize);
    juce::MidiBuffer midiIn, midiOut;
    midiOut.ensureSize (corvane::VorlanFrame::midiCapacityBytes);
    std::vector<Note> notes;

    // The last block may be shorter: 1000 samples in blocks of 256 run 256, 256, 256 and 232, with
    // block ends at 256, 512, 768 and 1000.
    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        const int n = (int) std::min<juce::int64> (blockSize, total - position);
        // The buffers are resized to the block's length without reallocating, since blockSize is
        // already their largest size.
        blockIn.setSize (channels, n, false, false, true);
        blockOut.setSize (2, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            blockIn.copyFrom (ch, 0, audio, ch, (int) position, n);
        blockOut.clear();
        midiOut.clear();
        engine->processTop (blockIn, blockOut, midiIn, &midiOut);

        // Every event in a block is timed at the block's end; its position within the block is
        // ignored.
        const juce::int64 end = position + n;
        for (const auto event : midiOut)
        {
            const auto m = event.getMessage();
            if (m.isNoteOn())
                notes.push_back ({ m.getNoteNumber(), m.getVelocity(), end, std::nullopt });
            else if (m.isNoteOff())
                for (auto& note : notes)
                    if (note.pitch == m.getNoteNumber() && ! note.offEnd)
                    {
                        note.offEnd = end;
                        break;
                    }
        }
    }

    // Times are in seconds to four places: an onEnd of 24000 at 48000 Hz is written as 0.5000.
    juce::String csv ("onset_s,offset_s,midi_pitch,velocity\n");
    for (const auto& note : notes)
        csv << juce::String ((double) note.onEnd / rate, 4) << "," << juce::String ((double) note.offEnd.value_or (total) / rate, 4)
            << "," << note.pitch << "," << note.velocity << "\n";
    if (! outputFile.replaceWithText (csv))
    {
        std::fprintf (stderr, "cannot write %s\n", outputFile.getFullPathName().toRawUTF8());
        return 1;
    }
    // The MIDI file is written only when --midi was given, and only after the CSV succeeded.
    if (midiFile && ! writeMidiFile (notes, rate, total, *midiFile))
    {
        std::fprintf (stderr, "cannot write %s\n", midiFile->getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("%zu notes written to %s\n", notes.size(), outputFile.getFileName().toRawUTF8());
    engine->releaseResources();
    return 0;
}
