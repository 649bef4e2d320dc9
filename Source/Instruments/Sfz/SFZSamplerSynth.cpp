/*
 * Wraps the SFZ synthesiser as a playable module. The catalogue constructor only keeps the path.
 * The factory constructor adds the voices, reads and loads the sound, and reserves the MIDI
 * buffer. prepare passes the sample rate on to the voices before any block runs. Each process call
 * then turns the frame's notes into MIDI, renders into a cleared buffer and applies the output
 * gain.
 */
#include "Instruments/Sfz/SFZSamplerSynth.h"

#include "Instruments/Sfz/Voice.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{
juce::String SFZSamplerSynth::nameForPath (const juce::String& path)
{
    // A web address keeps its extension, since only the text after the last "/" is taken. A file
    // path loses its extension.
    if (path.startsWith ("http://") || path.startsWith ("https://"))
        return path.fromLastOccurrenceOf ("/", false, false);
    return juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();
}

SFZSamplerSynth::SFZSamplerSynth (const juce::String& path)
    : Synth (nameForPath (path), "SFZ Sampler", EditorKind::samplerEditor), filePath (path)
{
}

SFZSamplerSynth::SFZSamplerSynth (const juce::File& file, juce::AudioFormatManager& formats)
    : Synth (file.getFileNameWithoutExtension(), "SFZ Sampler", EditorKind::samplerEditor), filePath (file.getFullPathName())
{
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new sfzero::Voice());

    // The sound is read and its samples are loaded before the synthesiser holds it, so rendering
    // never meets a half-filled sound.
    sound = new sfzero::Sound (file);
    sound->readDefinition();
    sound->loadSampleFiles (formats);
    synth.clearSounds();
    synth.addSound (sound.get());

    // The buffer is reserved here so that filling it in process does not allocate on the audio
    // thread.
    midi.ensureSize (VorlanFrame::midiCapacityBytes);
}

SFZSamplerSynth::~SFZSamplerSynth() = default;

void SFZSamplerSynth::prepare (int sampleRate, int blockSize)
{
    Synth::prepare (sampleRate, blockSize);
    synth.setCurrentPlaybackSampleRate (sampleRate);
}

void SFZSamplerSynth::process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame)
{
    midi.clear();
    // writeMidi gets noteList as the previous block left it. Only afterwards does listNotes
    // refresh the list from this frame, so these two calls must stay in this order.
    frame.writeMidi (noteList, midi);
    frame.listNotes (noteList);

    // Voices add into the buffer, so it must start at zero.
    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
    buffer.applyGain (outputGain);
}

void SFZSamplerSynth::fillInPluginDescription (juce::PluginDescription& description)
{
    Synth::fillInPluginDescription (description);
    description.fileOrIdentifier = filePath;
    description.pluginFormatName = "SFZ";
}
} // namespace corvane
