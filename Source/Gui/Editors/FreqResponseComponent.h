#pragma once

#include "Gui/TWComponent.h"

#include <array>

namespace corvane
{
class TarnwickInterface;

/** The measured frequency response of the player's chain: the first 512
    bins of the capture's latest spectrum as dots, a magnitude of 10 at the
    top, with grey lines at magnitudes 0 and 1 and ticks at 100 to 1000 Hz.
    Plain black while there is no capture or no spectrum yet. Repainted every
    66 ms.

    Message thread only.
*/
class FreqResponseComponent : public TWComponent,
                              public juce::Timer
{
public:
    static constexpr int numBins = 512;
    static constexpr int timerMilliseconds = 66;
    /** The capture's transform length, which sets the bins' width in Hz. */
    static constexpr int transformLength = 4096;

    explicit FreqResponseComponent (TarnwickInterface& controller);
    ~FreqResponseComponent() override;

    void timerCallback() override { repaint(); }
    void paint (juce::Graphics& g) override;

    /** The row of a magnitude at this height: a non-finite magnitude draws
        on the bottom row, and rows far above the display are held just
        outside it. */
    static int magnitudeRow (float magnitude, int height) noexcept;
    /** The column of the bin of this frequency at this sample rate (0: 44.1 kHz). */
    static int frequencyColumn (int hertz, int sampleRate) noexcept;

private:
    TarnwickInterface& controller;
    std::array<float, numBins> spectrum {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreqResponseComponent)
};
} // namespace corvane
