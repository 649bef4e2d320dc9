/*
 * Lays out and drives the audio interface rows. It reads device state from the AudioSystemManager
 * into the lists and gain knob, sends list, button and knob changes back, and reads everything
 * again afterwards. Each device action passes the error text it received into `refresh`, which
 * rebuilds the lists, re-reads the latency row and logs the outcome. `update` runs once per tick:
 * it re-reads the latency row on every tenth call and feeds the input meter on each one. The gain
 * knob works in whole decibels, converted to and from linear gain by the static helpers.
 */
#include "Gui/Panels/CompactDeviceSelectorComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/PanelGrid.h"
#include "Gui/Panels/InputMeterComponent.h"
#include "Gui/TWButton.h"

#include <cmath>

namespace corvane
{
namespace
{
const juce::Colour labelColour (0xffaaaaaa);
// The floor of the dB scale: values at or below it count as silence in both conversions.
constexpr double silenceDecibels = -100.0;
constexpr const char* bufferSizeTip = "Use a buffersize of 2.9 or 5.8 Ms (128 or 256 samples at 44.1 or 48 Khz).";
} // namespace

// Each id doubles as the item id in the latency list, and `listChanged` finds the preset by that
// id, so ids must differ.
const std::array<CompactDeviceSelectorComponent::LatencyPreset, 6> CompactDeviceSelectorComponent::latencyPresets { {
    { 1, "1 millisec/64 samples @ 44.1Khz", 44100, 64 },
    { 3, "3 millisec/128 samples @ 44.1Khz", 44100, 128 },
    { 4, "6 millisec/256 samples @ 44.1Khz", 44100, 256 },
    { 11, "1 millisec/64 samples @ 48Khz", 48000, 64 },
    { 13, "3 millisec/128 samples @ 48Khz", 48000, 128 },
    { 14, "6 millisec/256 samples @ 48Khz", 48000, 256 },
} };

juce::String CompactDeviceSelectorComponent::formatLatency (int bufferSize, int sampleRate)
{
    // For (256, 44100) this builds "256 @ 44", then appends "." and 100 / 100 = 1, giving "256 @
    // 44.1 KHz". A 48000 rate gives "256 @ 48 KHz".
    auto text = juce::String (bufferSize) + " @ " + juce::String (sampleRate / 1000);
    if (sampleRate % 1000 != 0)
        text << "." << (sampleRate % 1000) / 100;
    return text + " KHz";
}

int CompactDeviceSelectorComponent::gainToDecibels (float gain)
{
    // Gain 1 gives 0 dB. Gain 0.5 gives -6.02, and floor(-5.52) = -6, so halves round upward. Zero
    // or negative gain gives -100.
    const double decibels = gain > 0.0f ? juce::jmax (silenceDecibels, 20.0 * std::log10 ((double) gain)) : silenceDecibels;
    return (int) std::floor (decibels + 0.5);
}

float CompactDeviceSelectorComponent::decibelsToGain (double decibels)
{
    // -6 dB gives 10^-0.3 ≈ 0.501; -100 or lower gives exactly 0.
    return decibels > silenceDecibels ? (float) std::pow (10.0, decibels * 0.05) : 0.0f;
}

//==============================================================================
CompactDeviceSelectorComponent::CompactDeviceSelectorComponent (MainComponentBase& main, TarnwickInterface& c)
    : TWComponent (c.getResources()), controller (c), audioSystem (c.getAudioSystemManager())
{
    // Clicks between the rows reach the panel behind; the rows take their own.
    setInterceptsMouseClicks (false, true);

    gainLabel = addRowLabel ("Input gain / dB");
    gainKnob = addKnob (this, "Input gain / dB");
    // Whole-dB steps between -12 and +12. The knob never goes below -12, so it never reaches the
    // -100 silence value.
    gainKnob->setRange (-12.0, 12.0, 1.0);
    inputMeter = std::make_unique<InputMeterComponent> (controller);
    addOnTop (*inputMeter);

    driverLabel = addRowLabel ("Audio Driver");
    deviceLabel = addRowLabel ("Device");
    deviceList = addList (main, this, "Select Audio Device", false, false, "Select Audio Device");
    channelLabel = addRowLabel ("Channel");
    inputList = addList (main, this, "Select input channel", false, false,
                         "Which channel is your " + getInstrumentTypeName() + " connected to?");
    outputList = addList (main, this, "Select output channels", false, false,
                          "Which channels are your Speakers/Headphones connected to?");
    latencyLabel = addRowLabel ("Latency");
    latencyList = addList (main, this, "Select buffer size / sample rate", false, false,
                           "Select buffer size / sample rate");
    // The preset text is the item text and the preset id is the item id.
    for (const auto& preset : latencyPresets)
        latencyList->addItem (preset.text, preset.id);

    // The driver and reset buttons exist only with an audio system. `resized` checks for them, and
    // `refresh` and `buttonClicked` return early without one.
    if (audioSystem != nullptr)
    {
        driverButton = addButton (this, "Driver",
                                  "Some ASIO drivers insist that you set the samplerate and buffersize in the driver in here.");
        resetButton = addButton (this, "Reset", {});
    }
    warningImage = addImage (resources->getImage ("Warning"), bufferSizeTip);

    refresh();
    // The first `update`, with the count at 0, re-reads the latency row.
    updateCount = 0;
}

CompactDeviceSelectorComponent::~CompactDeviceSelectorComponent() = default;

std::unique_ptr<juce::Label> CompactDeviceSelectorComponent::addRowLabel (const juce::String& text)
{
    // Every row label uses the theme font and the grey label colour.
    auto label = addLabelWithFont (text, getThemeFont (resources->modernStyle));
    label->setColour (juce::Label::textColourId, labelColour);
    return label;
}

//==============================================================================
void CompactDeviceSelectorComponent::refresh (const juce::String& actionError)
{
    // The gain row is read even without an audio system; everything below this needs one.
    gainKnob->setValue (gainToDecibels (controller.getInputGain()), juce::dontSendNotification);

    if (audioSystem == nullptr)
        return;

    const auto typeName = audioSystem->getDeviceTypeName();
    // An empty device type name falls back to the plain "Audio Driver" label.
    driverLabel->setText (typeName.isNotEmpty() ? typeName + " Driver" : juce::String ("Audio Driver"),
                          juce::dontSendNotification);
    // The driver button is hidden when the driver offers no control panel.
    driverButton->setVisible (audioSystem->hasControlPanel());

    // Cleared and refilled on each refresh, so devices that are gone disappear; the current device
    // is then selected by name.
    deviceList->clear();
    deviceList->addItems (audioSystem->getDeviceNames (true));
    deviceList->selectItemByName (audioSystem->getCurrentDeviceName (true));

    inputList->clear();
    const int numInputs = audioSystem->getInputChannelNames().size();
    // Item ids are 1-based: 0-based input channel 0 becomes "In 1" with id 1, and `listChanged`
    // subtracts 1 again.
    for (int i = 1; i <= numInputs; ++i)
        inputList->addItem ("In " + juce::String (i), i);
    inputList->setSelectedId (audioSystem->getInputChannel() + 1, false);

    outputList->clear();
    const int numOutputs = audioSystem->getOutputChannelNames().size();
    // Outputs go in pairs. With 4 channels the items are "Out 1/2" (id 1) and "Out 3/4" (id 3),
    // and an odd last channel gets no item. The pair starting at 0-based channel 2 selects id 3.
    for (int i = 1; i < numOutputs; i += 2)
        outputList->addItem ("Out " + juce::String (i) + "/" + juce::String (i + 1), i);
    outputList->setSelectedId (audioSystem->getOutputChannelPair() + 1, false);

    refreshLatency();

    // The screen shows what the device runs; the log is where a failure is kept.
    controller.log (actionError.isEmpty() ? juce::String ("- No errors") : "- Error: " + actionError, false);
}

void CompactDeviceSelectorComponent::refreshLatency()
{
    if (audioSystem == nullptr)
        return;
    // Shows the running buffer and rate, for example "128 @ 48 KHz", in place of any preset's
    // text.
    latencyList->setText (formatLatency (audioSystem->getBufferSize(), audioSystem->getSampleRate()));
    latencyList->setSelectedIndex (-1, false);

    // A device that runs but delivers nothing (or a JACK server without an
    // input) gets the same warning as no device, with the reason as its tip.
    const auto problem = audioSystem->getDeviceProblem();
    // The warning shows for a zero buffer size or any reported problem. Its tip is the problem
    // when there is one, otherwise the buffer advice.
    warningImage->setVisible (audioSystem->getBufferSize() == 0 || problem.isNotEmpty());
    warningImage->setTooltip (problem.isNotEmpty() ? problem : juce::String (bufferSizeTip));
}

void CompactDeviceSelectorComponent::update()
{
    // True on calls 0, 10, 20 and so on, so the device is polled for latency at a tenth of the
    // tick rate.
    if (updateCount % 10 == 0)
        refreshLatency();
    ++updateCount;
    inputMeter->update();
}

//==============================================================================
void CompactDeviceSelectorComponent::listChanged (TWList* list)
{
    if (audioSystem == nullptr)
        return;

    juce::String error;
    if (list == deviceList.get())
    {
        const auto name = list->getSelectedItemName();
        controller.log ("Selected input device: " + name, false);
        error = audioSystem->setDevices (name, {});
    }
    else if (list == inputList.get())
    {
        controller.log ("Selected input channel: " + list->getSelectedItemName(), false);
        // Turns the 1-based item id back into the 0-based channel.
        error = audioSystem->setInputChannel (list->getSelectedId() - 1);
    }
    else if (list == outputList.get())
    {
        controller.log ("Selected output channels: " + list->getSelectedItemName(), false);
        error = audioSystem->setOutputChannelPair (list->getSelectedId() - 1);
    }
    else if (list == latencyList.get())
    {
        // With no matching id, for example with the selection at -1, `error` stays empty and the
        // refresh logs "- No errors".
        for (const auto& preset : latencyPresets)
            if (preset.id == list->getSelectedId())
                error = audioSystem->setSampleRate (preset.sampleRate, preset.bufferSize);
    }
    // Every branch, including a list that matches none of the four, ends in a full refresh and a
    // log line.
    refresh (error);
}

void CompactDeviceSelectorComponent::buttonClicked (juce::Button* button)
{
    if (audioSystem == nullptr)
        return;

    if (button == driverButton.get())
    {
        openDriverPanel();
    }
    else if (button == resetButton.get())
    {
        // The reset gives no answer of its own: what still keeps the input
        // from the engine (no device, a fallback in place of the chosen one)
        // is told by its problem, not logged as "- No errors".
        audioSystem->restartAudio();
        refresh (audioSystem->getDeviceProblem());
    }
}

void CompactDeviceSelectorComponent::openDriverPanel()
{
    // The driver's panel is modal to the program's window: without one on the
    // desktop there is nothing to put it over.
    auto* peer = getPeer();
    // Returns without refreshing or logging, so the click leaves no trace in the log.
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return;

    const auto error = audioSystem->showControlPanel();
    // On success, the top-level window is brought to the front with focus.
    if (error.isEmpty())
        if (auto* top = getTopLevelComponent())
            top->toFront (true);
    refresh (error);
}

void CompactDeviceSelectorComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == gainKnob.get())
        controller.setInputGain (decibelsToGain (gainKnob->getValue()));
}

//==============================================================================
void CompactDeviceSelectorComponent::resized()
{
    const int row = getRowHeight(), gap = getGap();
    const auto grid = computePanelGrid (getWidth(), row);
    const int labelX = grid.label.getX(), labelW = grid.label.getWidth();
    const int valueX = grid.controls.getX(), valueW = grid.controls.getWidth();
    // Two half-width controls share the value column. For example, valueW = 201 and gap = 4 give
    // halfW = 98 and rightX = valueX + 103, so the right control ends flush with the column.
    const int halfW = (valueW - gap) / 2, rightX = valueX + valueW - halfW;
    const int step = row + gap;
    // With gap = 4, top = 4 + 2 = 6. The labels start there, while the driver and reset buttons
    // sit at y = gap.
    const int top = gap + (int) std::round (0.6 * gap);

    driverLabel->setBounds (labelX, top, labelW, row);
    if (driverButton != nullptr)
    {
        driverButton->setBounds (valueX, gap, halfW, row);
        resetButton->setBounds (rightX, gap, halfW, row);
    }

    const int deviceY = top + step;
    deviceLabel->setBounds (labelX, deviceY, labelW, row);
    deviceList->setBounds (valueX, deviceY, valueW, row);

    const int channelY = deviceY + step;
    channelLabel->setBounds (labelX, channelY, labelW, row);
    inputList->setBounds (valueX, channelY, halfW, row);
    outputList->setBounds (rightX, channelY, halfW, row);

    const int latencyY = channelY + step;
    latencyLabel->setBounds (labelX, latencyY, labelW, row);
    latencyList->setBounds (valueX, latencyY, valueW, row);
    // A fixed 20×20 icon over the left end of the latency chooser.
    warningImage->setBounds (valueX, latencyY, 20, 20);

    const int gainY = latencyY + step;
    gainLabel->setBounds (labelX, gainY, labelW, row);
    gainKnob->setBounds (valueX, gainY, valueW, (int) (1.5f * (float) row));
    // Placed from the panel width, not the value column. With row = 25 and width 300, the meter is
    // at x = 225, 12 wide and 35 high.
    inputMeter->setBounds (3 * row + getWidth() / 2, gainY, row / 2, (int) (1.4f * (float) row));
}
} // namespace corvane
