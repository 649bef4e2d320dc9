#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/Synth.h"
#include "Instruments/Sfz/Sound.h"
#include "Instruments/Sfz/Synth.h"

namespace corvane
{
/** The instrument that plays one SFZ instrument file.

    Two constructors: the catalogue's, which only records the path so that the
    module can describe itself, and the factory's, which loads the instrument
    (regions and samples) on the calling thread before the module reaches a
    slot. The notes of each block's frame become MIDI for the framework
    synthesiser with its 128 voices.

    Threads: constructors, names and the description on the message thread;
    prepare off the audio thread while no block runs; process on the audio
    thread, where it allocates nothing. The sound never changes once loaded.
*/
class SFZSamplerSynth : public Synth
{
public:
    static constexpr int numVoices = 128;
    /** The sampler's output level: the voices' gains leave headroom that the module makes up. */
    static constexpr float outputGain = 5.0f;

    /** Catalogue constructor: loads nothing. */
    explicit SFZSamplerSynth (const juce::String& path);
    /** Factory constructor: reads the ".sfz" file and loads its samples with the formats given. */
    SFZSamplerSynth (const juce::File& file, juce::AudioFormatManager& formats);
    ~SFZSamplerSynth() override;

    int getNumPrograms() override { return 1; }
    juce::String getProgramName (int) override { return "No programs"; }
    void setCurrentProgram (int) override {}
    int getNumParameters() override { return 0; }
    juce::String getParameterName (int) override { return {}; }
    float getParameter (int) override { return 0.0f; }
    void setParameter (int, float) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;
    void prepare (int sampleRate, int blockSize) override;
    void fillInPluginDescription (juce::PluginDescription& description) override;

    const juce::String& getFilePath() const noexcept { return filePath; }
    /** The loaded instrument; null for a catalogue module. */
    const sfzero::Sound* getSound() const noexcept { return sound.get(); }
    sfzero::Synth& getSynth() noexcept { return synth; }

    /** The module's name for a path: the file name without extension, or for
        a web address the text after its last "/". */
    static juce::String nameForPath (const juce::String& path);

private:
    const juce::String filePath;
    sfzero::Synth synth;
    sfzero::Sound::Ptr sound;
    VorlanFrame::NoteKeyList noteList;
    juce::MidiBuffer midi;
};
} // namespace corvane
