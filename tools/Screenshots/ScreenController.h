#pragma once

#include "Application/TarnwickInterface.h"
#include "Gui/MainComponentBase.h"

#include <memory>

namespace corvane::screenshots
{
/** A controller for screens that need one: its user folder in a temporary
    folder (removed again), no MIDI ports, this version's agreement accepted. */
class ScreenController
{
public:
    /** The bass edition without an audio device; its audio system reports the
        given CPU loads (shares of one core). */
    explicit ScreenController (UIResources& resources, float averageLoad = 0.0f, float peakLoad = 0.0f);
    /** The edition `kind` over a running ALSA interface, "USB Audio Interface"
        (two inputs, four outputs, 48 kHz, 128 samples, MIDI controller "Keys"),
        which opens nothing. */
    struct RunningDevice
    {
        int kind;
        juce::String problem {}; // what the device layer says keeps the input from the engine
    };
    ScreenController (UIResources& resources, RunningDevice device);
    ~ScreenController();

    TarnwickInterface& get() const noexcept { return *controller; }

private:
    ScreenController (UIResources& resources, int kind, TarnwickInterface::AudioSystemFactory systems);

    const juce::File home;
    std::unique_ptr<TarnwickInterface> controller;
};

/** A main component for widgets shown outside the main window: it opens
    nothing. */
class SilentMainComponent : public MainComponentBase
{
public:
    using MainComponentBase::MainComponentBase;
    void closeOverlays() override {}
    void showListPicker (TWSelectionSliderListener*, const juce::String&, TWList*) override {}
    void onListPicked (TWList*) override {}
    void showMessageBox (const juce::String&, const juce::String&, int, DialogListener2*) override {}
    bool openPluginsPage() override { return false; }
};
} // namespace corvane::screenshots
