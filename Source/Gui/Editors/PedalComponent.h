#pragma once

#include "Engine/Processors/VSTHostProcessor.h"
#include "Gui/TWComponent.h"

#include <optional>

namespace corvane
{
class TarnwickInterface;

/** The picture of a foot pedal that drives a MIDI machine: a flat dark block
    while the module's pedal is down, a lighter pedal, wider at the top, while
    it is up. A click presses or releases it by sending the module's pedal
    controller (127 down, 0 up, MIDI channel 1) through the controller's MIDI
    queue, exactly as a real pedal would arrive; the picture never writes the
    module and follows it by polling every 100 ms.

    It looks the slot's module up at every poll, paint and click: when the
    slot no longer holds the module class a subclass expects, it draws the
    released pedal and a click sends nothing.

    Subclasses only say where the module keeps its pedal. Message thread only.
*/
class PedalPicture : public TWComponent,
                     public juce::Timer
{
public:
    static constexpr int pollMilliseconds = 100;
    static constexpr juce::uint32 downColour = 0xff555555, upTopColour = 0xff808080;

    PedalPicture (UIResources* resources, TarnwickInterface& controller, int slot);
    ~PedalPicture() override;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    /** Repaints when the module's pedal differs from the picture. */
    void timerCallback() override;

    /** The state the last paint drew. */
    bool isDrawnDown() const noexcept { return drawnDown; }

protected:
    struct Pedal
    {
        bool down = false;
        int controller = 0;
    };

    /** The pedal of `module`, or nothing when it is not the expected class. */
    virtual std::optional<Pedal> readPedal (VSTHostProcessor& module) const = 0;

private:
    std::optional<Pedal> lookUp() const;

    TarnwickInterface& controller;
    const int slot;
    bool drawnDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalPicture)
};

/** The pedal of the sustain machine (its sustain controller). */
class PedalComponent : public PedalPicture
{
public:
    using PedalPicture::PedalPicture;

protected:
    std::optional<Pedal> readPedal (VSTHostProcessor& module) const override;
};

/** The pedal of the transposer (its pedal controller). */
class TransposePedalComponent : public PedalPicture
{
public:
    using PedalPicture::PedalPicture;

protected:
    std::optional<Pedal> readPedal (VSTHostProcessor& module) const override;
};

/** The pedal of the bassline (its pedal controller). */
class BasslinePedalComponent : public PedalPicture
{
public:
    using PedalPicture::PedalPicture;

protected:
    std::optional<Pedal> readPedal (VSTHostProcessor& module) const override;
};
} // namespace corvane
