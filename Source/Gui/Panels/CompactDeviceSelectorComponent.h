#pragma once

#include "Gui/TWList.h"

#include <array>
#include <memory>

namespace corvane
{
class AudioSystemManager;
class InputMeterComponent;
class TarnwickInterface;
class TWButton;

/** The five rows of the audio interface panel: driver panel and restart,
    device, input channel and output pair, a latency preset, and the input
    gain with its meter.

    It never shows a device error: every action ends by reading the device
    back, so the rows show what the device really runs, and the choice goes
    into the program's log followed by the outcome ("- No errors", or
    "- Error: " and the text the device layer returned; after the reset,
    which returns nothing, the device problem that remains, such as no
    device or a fallback playing in place of the chosen one). Without an
    AudioSystemManager only the gain row does anything.

    The latency chooser never keeps a selection, so the same preset can be
    picked twice in a row; its text is re-read from the device on every tenth
    `update` so that changes made outside the program show up.

    Message thread only.
*/
class CompactDeviceSelectorComponent : public TWComponent,
                                       public TWListListener,
                                       public juce::Button::Listener,
                                       public juce::Slider::Listener
{
public:
    struct LatencyPreset
    {
        int id;
        const char* text;
        int sampleRate; // Hz
        int bufferSize; // samples
    };
    static const std::array<LatencyPreset, 6> latencyPresets;

    /** "256 @ 44.1 KHz": buffer, whole kilohertz, and the hundreds digit of the
        remainder when the rate is not a whole number of kilohertz. */
    static juce::String formatLatency (int bufferSize, int sampleRate);

    /** The knob position (dB, before the knob's range clamps it) of a linear gain;
        silence reads as -100. */
    static int gainToDecibels (float gain);
    /** The linear gain of a knob position in dB; -100 and below is silence. */
    static float decibelsToGain (double decibels);

    CompactDeviceSelectorComponent (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~CompactDeviceSelectorComponent() override;

    /** Reads gain and device back into the rows; logs "- No errors". */
    void refresh() { refresh ({}); }

    /** Every tenth call re-reads the latency text; every call updates the meter. */
    void update() override;
    int getNumRows() override { return 5; }
    void resized() override;

    void listChanged (TWList* list) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    juce::Label& getDriverLabel() const noexcept { return *driverLabel; }
    TWList& getDeviceList() const noexcept { return *deviceList; }
    TWList& getInputList() const noexcept { return *inputList; }
    TWList& getOutputList() const noexcept { return *outputList; }
    TWList& getLatencyList() const noexcept { return *latencyList; }
    juce::Slider& getGainKnob() const noexcept { return *gainKnob; }
    InputMeterComponent& getInputMeter() const noexcept { return *inputMeter; }
    juce::ImageComponent& getWarningImage() const noexcept { return *warningImage; }
    /** Null without an AudioSystemManager. */
    TWButton* getDriverButton() const noexcept { return driverButton.get(); }
    TWButton* getResetButton() const noexcept { return resetButton.get(); }

private:
    /** `actionError`: what the action that ends with this refresh returned. */
    void refresh (const juce::String& actionError);
    void refreshLatency();
    void openDriverPanel();
    std::unique_ptr<juce::Label> addRowLabel (const juce::String& text);

    TarnwickInterface& controller;
    AudioSystemManager* const audioSystem;
    int updateCount = 0;

    // Deleted in reverse order: image, buttons, meter, knob, choosers, labels.
    std::unique_ptr<juce::Label> gainLabel, driverLabel, deviceLabel, channelLabel, latencyLabel;
    std::unique_ptr<TWList> deviceList, inputList, outputList, latencyList;
    std::unique_ptr<juce::Slider> gainKnob;
    std::unique_ptr<InputMeterComponent> inputMeter;
    std::unique_ptr<TWButton> driverButton, resetButton;
    std::unique_ptr<juce::ImageComponent> warningImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompactDeviceSelectorComponent)
};
} // namespace corvane
