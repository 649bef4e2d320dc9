#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
/** The hosting tests' plug-in: stereo in and out, a "Gain" parameter, four
    programs, the gain as its state and a generic editor. A block without MIDI
    is the input times the gain; a block that brings MIDI is answered with the
    events written into the left channel for the test to decode: the count at
    sample 0, then status, first data byte, second data byte and sample
    position of each event. */
class GainFixture : public juce::AudioProcessor
{
public:
    GainFixture()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (gain = new juce::AudioParameterFloat ({ "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override { return "GainFixture"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
               && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        if (midi.isEmpty())
        {
            buffer.applyGain (gain->get());
            return;
        }
        buffer.clear();
        int index = 1;
        float* left = buffer.getWritePointer (0);
        for (const auto event : midi)
        {
            if (index + 4 > buffer.getNumSamples())
                break;
            const auto message = event.getMessage();
            const auto* raw = message.getRawData();
            left[index++] = (float) raw[0];
            left[index++] = message.getRawDataSize() > 1 ? (float) raw[1] : 0.0f;
            left[index++] = message.getRawDataSize() > 2 ? (float) raw[2] : 0.0f;
            left[index++] = (float) event.samplePosition;
        }
        left[0] = (float) ((index - 1) / 4);
    }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }

    int getNumPrograms() override { return 4; }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override { program = juce::jlimit (0, 3, index); }
    const juce::String getProgramName (int index) override { return "Program " + juce::String (index + 1); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& out) override
    {
        const float value = gain->get();
        out.replaceAll (&value, sizeof (value));
    }

    void setStateInformation (const void* data, int size) override
    {
        if (size == (int) sizeof (float))
            *gain = *static_cast<const float*> (data);
    }

private:
    juce::AudioParameterFloat* gain = nullptr;
    int program = 0;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new GainFixture(); }
